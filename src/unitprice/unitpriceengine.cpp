/*
 * Calculates unit prices against the project database and the shared database. A UnitPriceRunScope
 * registers a Run for its AppContext on a stack of scopes. The Run caches prepared statements and
 * looked-up rows for one calculation, and it collects scratch lines per table to write out later.
 * Free functions price quota lines, add percent items, merge lines by code, name and price into
 * analysis slots, and run the fee chain in single precision. saveResultRows writes the result row
 * and the analysis row together under a Savepoint. A Savepoint rolls back unless keep is called,
 * and a UnitPriceTransaction flushes scratch lines when its unit price ends.
 */
#include "unitprice/unitpriceengine.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "prices/machinecosts.h"

namespace zv {

namespace {

// Head of a stack linked through outer_. Scopes must end in the reverse order of their
// construction, because each destructor restores the head that was current when it was built.
UnitPriceRunScope* innermostScope = nullptr;

}  // namespace

UnitPriceRunScope::UnitPriceRunScope(AppContext& ctx)
    : ctx_(ctx), run_(std::make_unique<unitprice::Run>(ctx, true)), outer_(innermostScope) {
    innermostScope = this;
}

UnitPriceRunScope::~UnitPriceRunScope() {
    innermostScope = outer_;
}

void UnitPriceRunScope::finish() {
    run_->finish();
}

unitprice::Run* UnitPriceRunScope::active(AppContext& ctx) {
    // The search starts at the innermost scope and matches contexts by address, so the nearest
    // scope for this context wins. The result is nullptr when no scope has this context.
    for (UnitPriceRunScope* scope = innermostScope; scope; scope = scope->outer_)
        if (&scope->ctx_ == &ctx) return scope->run_.get();
    return nullptr;
}

namespace unitprice {

namespace {

QString percentName(int code) {
    switch (code) {
        case kOtherMaterials:
            return QStringLiteral("其他材料费(%)");
        case kOtherMachines:
            return QStringLiteral("其他机械使用费(%)");
        case kSundryMaterials:
            return QStringLiteral("零星材料费(%)");
        case kMaterialsOfLabour:
            return QStringLiteral("材料费(占人工费%)");
        default:
            // Every other code, kMachinesOfLabour included, gets the machine-of-labour name.
            return QStringLiteral("机械费(占人工费%)");
    }
}

}  // namespace

// k counts from 1. The names are built once per family and kept; for example, numberedField("day",
// 3) fills the list to day1, day2, day3 and returns "day3".
const QString& numberedField(const QString& family, int k) {
    static std::map<QString, std::vector<QString>> names;
    std::vector<QString>& numbered = names[family];
    while (static_cast<int>(numbered.size()) < k)
        numbered.push_back(family + QString::number(numbered.size() + 1));
    return numbered[k - 1];
}

QString slotField(const char* base, int slot, const char* suffix) {
    return QString::fromLatin1(base) + QString::number(slot) + QString::fromLatin1(suffix);
}

// A null value becomes an empty, non-null string rather than a null QString.
QString textOrEmpty(const QVariant& value) {
    return value.isNull() ? QStringLiteral("") : value.toString();
}

double need(const Num& value, const char* what) {
    // Turns an empty Num into a UnitPriceError that carries the label given by the caller.
    if (value.isEmpty()) throw UnitPriceError(std::string("empty value: ") + what);
    return value.value();
}

// ---- Run

Run::Run(AppContext& ctx, bool batched) : ctx_(ctx), batched_(batched) {}

Run::~Run() {
    try {
        // A run ended by a failure still leaves its last unit price's lines.
        if (!scratch_.empty()) writeScratch();
    } catch (const std::exception&) {
        // No one reads the scratch tables; the caller's commit reports the file's state.
    }
}

void Run::finish() {
    writeScratch();
}

Database& Run::project() {
    return ProjectDatabaseOf(ctx_);
}

QSqlQuery& Run::prepared(Database& db, const QString& sql) {
    // The key joins the connection name and the SQL, so the same text prepared on two databases
    // gets two statements.
    std::unique_ptr<QSqlQuery>& slot = statements_[db.handle().connectionName() + u'\n' + sql];
    if (!slot) {
        auto query = std::make_unique<QSqlQuery>(db.handle());
        query->setForwardOnly(true);
        // A statement that fails to prepare is not stored, so the next call with the same SQL
        // tries again.
        if (!query->prepare(sql)) db.raise(query->lastError());
        slot = std::move(query);
    }
    return *slot;
}

void Run::run(Database& db, QSqlQuery& query, const QVariantList& values) {
    // finish releases the previous result set before the new values are bound by position.
    db.checkTransaction();
    query.finish();
    for (int i = 0; i < values.size(); ++i) query.bindValue(i, values[i]);
    if (!query.exec()) db.raise(query.lastError());
}

QSqlQuery& Run::execute(Database& db, const QString& sql, const QVariantList& values) {
    // The returned query stands before its first row and stays cached, so the caller must finish
    // it before the same SQL is run again.
    QSqlQuery& query = prepared(db, sql);
    run(db, query, values);
    return query;
}

const std::array<float, 4>& Run::labourRates() {
    if (!labourRates_) {
        QSqlQuery& query =
            execute(project(), QStringLiteral("SELECT price2 FROM man ORDER BY rowid LIMIT 4"));
        std::array<float, 4> rates{};
        int grades = 0;
        while (grades < 4 && project().next(query))
            rates[grades++] = single(need(Num::fromVariant(query.value(0)), "labour rate"));
        query.finish();
        // A failure caches nothing, so the next call reads the table again.
        if (grades < 4) throw UnitPriceError("fewer than four labour grades");
        labourRates_ = rates;
    }
    return *labourRates_;
}

const FeeRow& Run::feeRow(int row) {
    if (!feeRowsRead_) {
        QSqlQuery& query = execute(project(), QStringLiteral("SELECT * FROM feilu ORDER BY id"));
        std::vector<FeeRow> rows;
        // At most three rows are kept, in id order. Row 1 carries the altitude band, and rows 2
        // and 3 hold the site and indirect rates that readCategoryFees reads.
        while (rows.size() < 3 && project().next(query)) {
            const QSqlRecord record = query.record();
            FeeRow fee;
            fee.hb = record.value(QStringLiteral("hb"));
            for (int k = 1; k <= 14; ++k) {
                fee.n[k] = Num::fromVariant(record.value(QStringLiteral("n%1").arg(k)));
                fee.m[k] = Num::fromVariant(record.value(QStringLiteral("m%1").arg(k)));
            }
            rows.push_back(fee);
        }
        query.finish();
        feeRows_ = std::move(rows);
        // The rows read are cached even when there are fewer than three. Each later request for a
        // missing row then throws; for example, with two rows, feeRow(3) throws on every call.
        feeRowsRead_ = true;
    }
    if (row < 1 || row > static_cast<int>(feeRows_.size())) throw UnitPriceError("fewer than three fee rows");
    return feeRows_[row - 1];
}

const Altitude& Run::altitude() {
    if (!altitudeSearched_) {
        const FeeRow& general = feeRow(1);
        if (general.hb.isNull()) throw UnitPriceError("no altitude band");
        if (!ctx_.SharedDatabase) throw UnitPriceError("no shared database");
        QSqlQuery& query =
            execute(*ctx_.SharedDatabase,
                    QStringLiteral("SELECT day, machine FROM highxs WHERE hb = ? COLLATE NOCASE "
                                   "ORDER BY rowid LIMIT 1"),
                    {vb::trim(general.hb.toString())});
        // A band that is not there stays so for the run: a long text is searched once, not once for
        // every unit price.
        if (ctx_.SharedDatabase->next(query))
            altitude_ = Altitude{Num::fromVariant(query.value(0)), Num::fromVariant(query.value(1))};
        query.finish();
        altitudeSearched_ = true;
    }
    // This throws on every call once the band has been searched and not found.
    if (!altitude_) throw UnitPriceError("altitude band not in highxs");
    return *altitude_;
}

const EstimateOptions& Run::options() {
    if (!options_) options_ = readEstimateOptions(project());
    return *options_;
}

const Quota& Run::quota(QuotaKind kind, const QString& ref) {
    const QuotaRef parsed = ParseQuotaRef(ref, true);
    // The cache key is the kind and book as digits followed by the case-folded number, so
    // references that differ only in case share one entry.
    if (parsed.book == QuotaBook::None) throw UnitPriceError("empty quota reference");
    const QString key = QString::number(static_cast<int>(kind)) +
                        QString::number(static_cast<int>(parsed.book)) + nocaseKey(parsed.number);
    if (const auto found = quotas_.find(key); found != quotas_.end()) return found->second;

    const QuotaTable where = quotaTable(ctx_, kind, parsed.book);
    if (!where.db) throw UnitPriceError("quota book not open");
    // A quota row is wide and uses few of its pairs: its head first, then the pairs in use, each
    // statement made once and its fields taken by position.
    const bool building = kind == QuotaKind::Building;
    const QString place = where.db->handle().connectionName() + u' ' + where.table;
    // shapes_ points at statements owned by statements_, one per quota table. The head row holds
    // rowid at position 0, then method or bj, unit, unitc, kindt and day1 to day4 at positions 1
    // to 8.
    QSqlQuery*& head = shapes_[QStringLiteral("quota ") + place];
    if (!head) {
        QStringList columns{building ? QStringLiteral("method") : QStringLiteral("bj"),
                            QStringLiteral("unit"), QStringLiteral("unitc"), QStringLiteral("kindt")};
        for (int g = 1; g <= 4; ++g) columns << numberedField(QStringLiteral("day"), g);
        for (QString& column : columns) column = Database::quoteName(column);
        head = &prepared(*where.db, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE number = ? COLLATE NOCASE "
                                                   "ORDER BY rowid LIMIT 1")
                                        .arg(columns.join(u','), Database::quoteName(where.table)));
    }
    run(*where.db, *head, {parsed.number});
    if (!where.db->next(*head)) throw UnitPriceError("quota not found");
    Quota quota;
    const QVariant rowid = head->value(0);
    (building ? quota.method : quota.bj) = head->value(1);
    quota.unit = head->value(2);
    quota.unitc = Num::fromVariant(head->value(3));
    // Lines 1 to kindt as quotaLines counts them: a fractional count runs to its whole part, and no
    // further than the table's pairs.
    const double kindt = vb::nz(head->value(4));
    const int count = vb::wholeWithin(kindt, 0, where.pairs);
    for (int g = 0; g < 4; ++g) quota.day[g] = Num::fromVariant(head->value(5 + g));
    head->finish();

    if (count > 0) {
        // One statement for each pair count and table. With count 3 it selects the code and
        // quantity fields of pairs 1 to 3. Pair j is read from positions 2(j−1) and 2j−1, so pair
        // 2 comes from positions 2 and 3.
        QSqlQuery*& pairs = shapes_[QStringLiteral("pairs %1 ").arg(count) + place];
        if (!pairs) {
            QStringList columns;
            for (int j = 1; j <= count; ++j)
                columns << Database::quoteName(pairCodeField(j)) << Database::quoteName(pairQuantityField(j));
            pairs = &prepared(*where.db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                             .arg(columns.join(u','), Database::quoteName(where.table)));
        }
        run(*where.db, *pairs, {rowid});
        if (!where.db->next(*pairs)) throw UnitPriceError("quota not found");
        for (int j = 1; j <= count; ++j)
            quota.lines.push_back({j, pairs->value(2 * (j - 1)), pairs->value(2 * j - 1)});
        pairs->finish();
    }
    // The caller receives a reference into the cache, which stays valid while the Run lives.
    return quotas_.emplace(key, std::move(quota)).first->second;
}

const Material* Run::material(int code) {
    auto found = materials_.find(code);
    if (found == materials_.end()) {
        QSqlQuery& query =
            execute(project(),
                    QStringLiteral("SELECT name, price4 FROM jcailiao1 WHERE nn = ? COLLATE NOCASE "
                                   "ORDER BY rowid LIMIT 1"),
                    {code});
        std::optional<Material> material;
        if (project().next(query))
            material = Material{textOrEmpty(query.value(0)), Num::fromVariant(query.value(1))};
        query.finish();
        // Missing codes are cached as empty too, so each material code is looked up at most once
        // per run.
        found = materials_.emplace(code, material).first;
    }
    // A code with no row gives nullptr, and callers then price the line at 0 with no name.
    return found->second ? &*found->second : nullptr;
}

const Mix* Run::mix(int code) {
    auto found = mixes_.find(code);
    if (found == mixes_.end()) {
        QSqlQuery& query =
            execute(project(),
                    QStringLiteral("SELECT name, price, sha1, shi1 FROM hnt WHERE nn = ? COLLATE NOCASE "
                                   "ORDER BY rowid LIMIT 1"),
                    {code});
        std::optional<Mix> mix;
        if (project().next(query))
            mix = Mix{textOrEmpty(query.value(0)), Num::fromVariant(query.value(1)),
                      Num::fromVariant(query.value(2)), Num::fromVariant(query.value(3))};
        query.finish();
        found = mixes_.emplace(code, mix).first;
    }
    return found->second ? &*found->second : nullptr;
}

const Machine* Run::machine(int code) {
    if (const auto found = machines_.find(code); found != machines_.end()) return &found->second;
    // Only rows found are kept: a machine missing now may be priced on demand later in the run.
    QSqlQuery& query =
        execute(project(),
                QStringLiteral("SELECT name, price FROM tdefeiyong WHERE nn = ? COLLATE NOCASE "
                               "ORDER BY rowid LIMIT 1"),
                {code});
    if (!project().next(query)) {
        query.finish();
        return nullptr;
    }
    const Machine machine{textOrEmpty(query.value(0)), Num::fromVariant(query.value(1))};
    query.finish();
    return &machines_.emplace(code, machine).first->second;
}

void Run::ensureMachine(int code) {
    // A machine already in tdefeiyong is left as it is; the on-demand pricing reports its own failure.
    if (!machine(code)) CalcMachineHourCost(ctx_, static_cast<qint16>(code));
}

std::optional<std::vector<QVariant>> Run::firstRowOf(const QString& table, const QStringList& columns,
                                                     qint16 nn) {
    // The statement is cached by table alone, so every call for a given table must pass the same
    // columns in the same order.
    QSqlQuery*& query = shapes_[QStringLiteral("select ") + table];
    if (!query) {
        QStringList names;
        for (const QString& column : columns) names << Database::quoteName(column);
        query = &prepared(
            project(), QStringLiteral("SELECT %1 FROM %2 WHERE nn = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                           .arg(names.join(u','), Database::quoteName(table)));
    }
    run(project(), *query, {nn});
    std::optional<std::vector<QVariant>> row;
    if (project().next(*query)) {
        row.emplace();
        row->reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) row->push_back(query->value(i));
    }
    query->finish();
    return row;
}

ResultRows Run::findResultRows(const QString& resultTable, const QString& analysisTable, qint16 nn) {
    const auto rowidOf = [&](const QString& table) {
        QSqlQuery& query =
            execute(project(),
                    QStringLiteral("SELECT rowid FROM %1 WHERE nn = ? COLLATE NOCASE ORDER BY rowid LIMIT 1")
                        .arg(Database::quoteName(table)),
                    {nn});
        std::optional<qint64> rowid;
        if (project().next(query)) rowid = query.value(0).toLongLong();
        query.finish();
        return rowid;
    };
    ResultRows rows{rowidOf(resultTable), rowidOf(analysisTable)};
    // A unit price must have both result rows or neither; an existing row without its partner is
    // an error.
    if (rows.result.has_value() != rows.analysis.has_value())
        throw UnitPriceError("unit price in only one of its result tables");
    return rows;
}

void Run::saveResultRows(const QString& resultTable, const QString& analysisTable, const ResultRows& rows,
                         const FieldValues& result, const FieldValues& analysis) {
    Database& db = project();
    const auto write = [&](const QString& table, const std::optional<qint64>& rowid,
                           const FieldValues& fields) {
        QVariantList values;
        values.reserve(static_cast<qsizetype>(fields.size()) + 1);
        // Bound values follow the field order, and the rowid comes last for an update.
        for (const auto& field : fields) values << field.second;
        if (rowid) values << *rowid;
        // Statements of the same table, kind and width are told apart by their field names.
        auto& candidates = writes_[table + (rowid ? QStringLiteral(" update ") : QStringLiteral(" insert ")) +
                                   QString::number(fields.size())];
        const auto sameNames = [&](const std::vector<QString>& names) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] != fields[i].first) return false;
            return true;
        };
        for (const auto& [names, query] : candidates) {
            if (!sameNames(names)) continue;
            run(db, *query, values);
            return;
        }
        QStringList quoted;
        std::vector<QString> names;
        for (const auto& field : fields) {
            quoted << Database::quoteName(field.first);
            names.push_back(field.first);
        }
        QSqlQuery* query =
            &prepared(db, rowid ? QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                      .arg(Database::quoteName(table), quoted.join(QStringLiteral(" = ?, ")))
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(Database::quoteName(table), quoted.join(u','),
                                           QStringList(quoted.size(), QStringLiteral("?")).join(u',')));
        candidates.emplace_back(std::move(names), query);
        run(db, *query, values);
    };
    // If either write throws, the savepoint's destructor rolls both back, so the two tables never
    // disagree.
    Savepoint both(*this, QStringLiteral("unitpriceresult"));
    write(resultTable, rows.result, result);
    write(analysisTable, rows.analysis, analysis);
    both.keep();
}

std::vector<ScratchLine>& Run::scratch(const QString& table) {
    // Asking for a table creates its empty list, and writeScratch then empties that table even if
    // no lines are added.
    return scratch_[table];
}

void Run::endUnitPrice() {
    if (!batched_) writeScratch();
}

void Run::writeScratch() {
    for (const auto& [table, lines] : scratch_) {
        // Each table is emptied and refilled, so it holds only the lines of this flush.
        execute(project(), QStringLiteral("DELETE FROM %1").arg(Database::quoteName(table)));
        const QString sql = QStringLiteral("INSERT INTO %1 (nn, name, dj, sl, hj) VALUES (?, ?, ?, ?, ?)")
                                .arg(Database::quoteName(table));
        for (const ScratchLine& line : lines)
            execute(project(), sql, {line.nn, line.name, line.dj.toVariant(), line.sl, line.hj.toVariant()});
    }
    // The map is cleared only after every table is written. After a failure the lines remain, and
    // the destructor tries once more.
    scratch_.clear();
}

void runUnitPrice(AppContext& ctx, const QString& title, const QString& failurePrefix, qint16 nn,
                  void (*calculate)(Run& run, qint16 nn)) {
    // The failure text names the unit price, and the calculation runs inside a Run provided by
    // withRun.
    RunCalculation(ctx, title, failureText(failurePrefix, nn),
                   [&] { withRun(ctx, [&](Run& run) { calculate(run, nn); }); });
}

// ---- Savepoint

Savepoint::Savepoint(Run& run, const QString& name) : run_(run), name_(name) {
    run_.execute(run_.project(), QStringLiteral("SAVEPOINT ") + Database::quoteName(name_));
}

Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        // Rolling back to the savepoint and then releasing it discards its changes but leaves any
        // outer transaction open.
        run_.execute(run_.project(), QStringLiteral("ROLLBACK TO ") + Database::quoteName(name_));
        run_.execute(run_.project(), QStringLiteral("RELEASE ") + Database::quoteName(name_));
    } catch (const std::exception&) {
        // Nothing sensible is left to do in a destructor; the next statement reports the state.
    }
}

void Savepoint::keep() {
    if (!open_) return;
    open_ = false;
    // Releasing without a rollback folds the changes into the enclosing transaction, and it clears
    // open_ so the destructor does nothing.
    run_.execute(run_.project(), QStringLiteral("RELEASE ") + Database::quoteName(name_));
}

UnitPriceTransaction::UnitPriceTransaction(Run& run) : run_(run) {}

UnitPriceTransaction::~UnitPriceTransaction() {
    try {
        // When the Run is not batched, this writes the scratch lines of the unit price just ended.
        run_.endUnitPrice();
    } catch (const std::exception&) {
        // No one reads the scratch tables; a unit price does not fail for them.
    }
}

// ---- Resource pricing

MaterialGroup materialGroup(int code) {
    switch (code) {
        case 10:
            return MaterialGroup::Sand;
        case 11:
        case 15:
        case 16:
        case 17:
        case 27:
        case 28:
        case 31:
            return MaterialGroup::Stone;
        case 12:
        case 21:
        case 22:
            return MaterialGroup::BlockStone;
        default:
            return MaterialGroup::Other;
    }
}

ScratchLine priceBuildingLine(Run& run, int code, double coefficient, double quantity,
                              const BasePrices& bases) {
    ScratchLine line;
    line.nn = code;
    line.sl = coefficient * quantity;
    float price = 0;  // a resource its table lacks is priced 0 with no name
    // Mix codes are priced from hnt, codes below kNeitherResourceCode from jcailiao1, and the rest
    // from tdefeiyong.
    if (isMixCode(code)) {
        if (const Mix* mix = run.mix(code)) {
            line.name = mix->name;
            price = single(need(mix->price, "mix price"));
        }
    } else if (code < kNeitherResourceCode) {
        if (const Material* material = run.material(code)) {
            line.name = material->name;
            // An empty budget price throws, whereas an empty machine price further down counts as
            // 0.
            double budget = need(material->price4, "budget price");
            // The base price replaces a greater budget price; the excess becomes the price difference.
            switch (materialGroup(code)) {
                case MaterialGroup::Sand:
                    // For example, a sand budget price of 80 with a base of 60 prices the line at
                    // 60.
                    budget = std::min(budget, bases.sand);
                    break;
                case MaterialGroup::Stone:
                    budget = std::min(budget, bases.stone);
                    break;
                case MaterialGroup::BlockStone:
                    budget = std::min(budget, static_cast<double>(bases.block));
                    break;
                case MaterialGroup::Other:
                    break;
            }
            price = single(budget);
        }
    } else if (const Machine* machine = run.machine(code)) {
        line.name = machine->name;
        price = single(vb::nz(machine->price));
    }
    line.dj = static_cast<double>(price);
    // With coefficient 1.2, quantity 2 and price 60, sl is 2.4 and hj is 144.
    line.hj = coefficient * (quantity * price);
    return line;
}

ScratchLine priceInstallLine(Run& run, int code, double coefficient, double quantity) {
    ScratchLine line;
    line.nn = code;
    line.sl = coefficient * quantity;
    Num price = 0;
    // Unlike building lines, installation lines have no mix branch and no cap by base price.
    if (code < kNeitherResourceCode) {
        if (const Material* material = run.material(code)) {
            line.name = material->name;
            price = material->price4;
        }
    } else if (const Machine* machine = run.machine(code)) {
        line.name = machine->name;
        price = machine->price;
    }
    // An empty price stays empty and so does the amount; the merge counts both as 0.
    line.dj = price;
    line.hj = Num(coefficient * quantity) * price;
    return line;
}

// ---- Percent items

int PercentSums::index(int code) {
    switch (code) {
        case kSundryMaterials:
            return 0;
        case kOtherMaterials:
            return 1;
        case kOtherMachines:
            return 2;
        case kMaterialsOfLabour:
            return 3;
        case kMachinesOfLabour:
            return 4;
        default:
            return -1;
    }
}

bool PercentSums::add(int code, double percent, QuotaKind kind) {
    const int i = index(code);
    // Codes at indexes 3 and 4, the labour-based percentages, are accepted only for installation
    // quotas. Otherwise, and for unknown codes, the result is false and nothing is summed.
    if (i < 0 || (i > 2 && kind != QuotaKind::Installation)) return false;
    sums_[i] += percent;
    present_[i] = true;
    return true;
}

bool PercentSums::present(int code) const {
    const int i = index(code);
    return i >= 0 && present_[i];
}

double PercentSums::sum(int code) const {
    const int i = index(code);
    return i >= 0 ? sums_[i] : 0;
}

void appendPercentItems(std::vector<ScratchLine>& lines, const PercentSums& sums, double labour,
                        QuotaKind kind) {
    // The sums of the amounts so far, as the lines stand when the item is formed.
    const auto amounts = [&](bool machines) {
        // Lines with an empty amount are skipped, and a code equal to kNeitherResourceCode counts
        // as neither material nor machine.
        double total = 0;
        for (const ScratchLine& line : lines)
            if (!line.hj.isEmpty() &&
                (machines ? line.nn > kNeitherResourceCode : line.nn < kNeitherResourceCode))
                total += line.hj.value();
        return total;
    };
    const auto add = [&](int code, double base) {
        const double percent = sums.sum(code);
        ScratchLine line;
        line.nn = code;
        line.name = percentName(code);
        // With a base of 200 and a summed percent of 5, hj is 10. An installation line then shows
        // dj 200 and sl 0.05, while a building line leaves dj empty.
        line.hj = base * percent / 100;
        if (kind == QuotaKind::Building) {
            // A token quantity, so that the line survives the merge and counts its quota lines.
            line.sl = 0.000001;
        } else {
            line.dj = base;
            line.sl = percent / 100;
        }
        lines.push_back(line);
    };
    if (sums.present(kOtherMaterials)) add(kOtherMaterials, amounts(false));
    if (sums.present(kOtherMachines)) add(kOtherMachines, amounts(true));
    if (sums.present(kSundryMaterials)) add(kSundryMaterials, labour + amounts(true));
    if (sums.present(kMaterialsOfLabour)) add(kMaterialsOfLabour, labour);
    if (sums.present(kMachinesOfLabour)) add(kMachinesOfLabour, labour);
}

// ---- Merge

namespace {

// Names group and sort as SQLite's NOCASE compares them: ASCII letters folded.
int compareNames(const QString& a, const QString& b) {
    return QString::compare(nocaseKey(a), nocaseKey(b), Qt::CaseSensitive);
}

// Unit prices group with empty apart and sort empty first, as SQL does with Null.
int comparePrices(const Num& a, const Num& b) {
    // When one price is empty, that one sorts first; when both are empty they compare equal.
    if (a.isEmpty() || b.isEmpty()) return int(b.isEmpty()) - int(a.isEmpty());
    return a.value() < b.value() ? -1 : (a.value() > b.value() ? 1 : 0);
}

}  // namespace

std::vector<MergedLine> mergeLines(const std::vector<ScratchLine>& lines, bool machines) {
    std::vector<MergedLine> groups;
    for (const ScratchLine& line : lines) {
        // Only machine codes above kNeitherResourceCode, or material codes below it, are taken.
        if (machines ? line.nn <= kNeitherResourceCode : line.nn >= kNeitherResourceCode) continue;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const MergedLine& g) {
            return g.nn == line.nn && compareNames(g.name, line.name) == 0 &&
                   comparePrices(g.dj, line.dj) == 0;
        });
        if (group == groups.end()) {
            // A group keeps the name and price of its first line. For example, "Cement" and
            // "cement" at code 5 and price 300, with quantities 1 and 2, merge into one "Cement"
            // line of quantity 3.
            groups.push_back(MergedLine{line.nn, line.name, line.dj, line.sl, line.hj});
            continue;
        }
        group->shuliang = group->shuliang.value() + line.sl;
        // An empty amount adds nothing, as sum() skips Null.
        if (!line.hj.isEmpty())
            group->hejia = group->hejia.isEmpty() ? line.hj : group->hejia.value() + line.hj.value();
    }
    // Groups whose quantities sum to exactly zero are dropped before sorting, so they take no
    // analysis slot.
    std::erase_if(groups, [](const MergedLine& g) { return g.shuliang.value() == 0; });
    std::sort(groups.begin(), groups.end(), [](const MergedLine& a, const MergedLine& b) {
        if (a.nn != b.nn) return a.nn < b.nn;
        if (const int names = compareNames(a.name, b.name)) return names < 0;
        return comparePrices(a.dj, b.dj) < 0;
    });
    return groups;
}

// ---- Analysis slots

void addSlotFields(FieldValues& fields, int k, const MergedLine& line, double factor) {
    static const QString n = QStringLiteral("n"), nm = QStringLiteral("nm"), nj = QStringLiteral("nj"),
                         m = QStringLiteral("m"), p = QStringLiteral("p");
    // Each slot k gets five fields. The factor scales the quantity and the amount but never the
    // unit price.
    fields.emplace_back(numberedField(n, k), line.nn);
    fields.emplace_back(numberedField(nm, k), line.name.isNull() ? QStringLiteral("") : line.name);
    fields.emplace_back(numberedField(nj, k), vb::nz(line.dj));
    fields.emplace_back(numberedField(m, k), factor * vb::nz(line.shuliang));
    fields.emplace_back(numberedField(p, k), factor * vb::nz(line.hejia));
}

MergedCosts mergeIntoAnalysis(Run& run, const std::vector<ScratchLine>& lines, FieldValues& analysis) {
    MergedCosts merged{mergeLines(lines, false), mergeLines(lines, true)};
    // Slots number the materials first and continue through the machines; with 3 materials and 2
    // machines, the machines take slots 4 and 5.
    int k = 0;
    for (const MergedLine& line : merged.materials) {
        merged.materialCost = single(merged.materialCost + vb::nz(line.hejia));
        addSlotFields(analysis, ++k, line);
    }
    if (!merged.machines.empty()) {
        // The altitude coefficient is read only when there are machine lines, so a unit price
        // without machines never needs a band.
        const double km = need(run.altitude().machine, "altitude machine coefficient");
        for (const MergedLine& line : merged.machines) {
            // The amount is scaled by the coefficient before it is added, and the running sum is
            // rounded to single at each step.
            merged.machineCost = single(merged.machineCost + km * vb::nz(line.hejia));
            addSlotFields(analysis, ++k, line, km);
        }
    }
    return merged;
}

void addLineCounts(FieldValues& analysis, const MergedCosts& merged) {
    analysis.emplace_back(QStringLiteral("kindt"),
                          static_cast<int>(merged.materials.size() + merged.machines.size()));
    analysis.emplace_back(QStringLiteral("kindm"), static_cast<int>(merged.materials.size()));
    analysis.emplace_back(QStringLiteral("kindc"), static_cast<int>(merged.machines.size()));
}

Labour labourAt(const std::array<float, 4>& rates, const std::array<double, 4>& hours) {
    Labour labour;
    labour.hours = hours;
    // Each grade's pay is worked out in double from a single rate, and only the total cost is
    // rounded to single.
    for (int g = 0; g < 4; ++g) labour.pay[g] = rates[g] * hours[g];
    labour.cost = single(labour.pay[0] + labour.pay[1] + labour.pay[2] + labour.pay[3]);
    return labour;
}

void addLabourFields(FieldValues& analysis, const Labour& labour) {
    for (int g = 0; g < 4; ++g) {
        analysis.emplace_back(numberedField(QStringLiteral("day"), g + 1), labour.hours[g]);
        analysis.emplace_back(numberedField(QStringLiteral("pay"), g + 1), labour.pay[g]);
    }
}

// ---- Fee chain

FeeChain runFeeChain(float labour, float materials, float machines, const FeeRates& rates,
                     float priceDifference, std::optional<double> deviceMaterials) {
    // Each value is computed in double from the singles before it and rounded to single.
    FeeChain c;
    // For example, labour 100, materials 200 and machines 50 give zhijie 350. An other-direct rate
    // of 0.02 gives 7, and a site rate of 0.05 on zhijie gives 17.5, so zhijiegongcheng is 374.5.
    c.zhijie = single(static_cast<double>(labour) + materials + machines);
    c.qitazhijie = single(static_cast<double>(c.zhijie) * rates.otherDirect);
    // A labour base for site or indirect costs replaces the running total and is saved in jsxc or
    // jsjj.
    c.siteBase = rates.siteOnLabour ? labour : c.zhijie;
    c.xianchang = single(static_cast<double>(c.siteBase) * rates.site);
    c.zhijiegongcheng = single(static_cast<double>(c.qitazhijie) + c.zhijie + c.xianchang);
    c.indirectBase = rates.indirectOnLabour ? labour : c.zhijiegongcheng;
    c.jianjie = single(static_cast<double>(c.indirectBase) * rates.indirect);
    c.jihualirun = single((static_cast<double>(c.jianjie) + c.zhijiegongcheng) * rates.profit);
    if (deviceMaterials) {
        // The device materials are taxed with the rest but stay outside every fee base.
        const float taxable = single(static_cast<double>(c.jianjie) + c.zhijiegongcheng + c.jihualirun);
        c.shuijin = single((*deviceMaterials + taxable) * rates.tax);
        // In this branch priceDifference does not enter price1.
        c.price1 = single(static_cast<double>(single(static_cast<double>(c.jianjie) + c.zhijiegongcheng +
                                                     c.jihualirun + c.shuijin)) +
                          *deviceMaterials);
    } else {
        c.shuijin = single((static_cast<double>(c.jianjie) + c.zhijiegongcheng + c.jihualirun) * rates.tax);
        c.price1 = single(static_cast<double>(c.jianjie) + c.zhijiegongcheng + c.jihualirun + c.shuijin +
                          priceDifference);
    }
    return c;
}

void addFeeChainFields(FieldValues& fields, const FeeChain& chain) {
    fields.emplace_back(QStringLiteral("pricezhijiegongcheng"), wide(chain.zhijiegongcheng));
    fields.emplace_back(QStringLiteral("pricezhijie"), wide(chain.zhijie));
    fields.emplace_back(QStringLiteral("priceqitazhijie"), wide(chain.qitazhijie));
    fields.emplace_back(QStringLiteral("pricexianchang"), wide(chain.xianchang));
    fields.emplace_back(QStringLiteral("pricejianjie"), wide(chain.jianjie));
    fields.emplace_back(QStringLiteral("pricejihualirun"), wide(chain.jihualirun));
    fields.emplace_back(QStringLiteral("priceshuijin"), wide(chain.shuijin));
    fields.emplace_back(QStringLiteral("price1"), wide(chain.price1));
    fields.emplace_back(QStringLiteral("jsxc"), wide(chain.siteBase));
    fields.emplace_back(QStringLiteral("jsjj"), wide(chain.indirectBase));
}

void readCategoryFees(Run& run, int category, FeeRates& fees) {
    const FeeRow& siteRow = run.feeRow(2);
    const FeeRow& indirectRow = run.feeRow(3);
    // Rates are stored as percentages, so an n of 8 gives 0.08. A non-zero m selects labour as the
    // base.
    fees.site = single(need(siteRow.n[category], "site-cost rate") / 100);
    fees.siteOnLabour = need(siteRow.m[category], "site-cost base") != 0;
    fees.indirect = single(need(indirectRow.n[category], "indirect-cost rate") / 100);
    fees.indirectOnLabour = need(indirectRow.m[category], "indirect-cost base") != 0;
}

void addFeeRateFields(FieldValues& result, float otherDirect, const FeeRates& fees) {
    result.emplace_back(QStringLiteral("feiluqtzjf"), wide(otherDirect));
    result.emplace_back(QStringLiteral("feiluxcjf"), wide(fees.site));
    result.emplace_back(QStringLiteral("feilujjf"), wide(fees.indirect));
    result.emplace_back(QStringLiteral("feilujhlr"), wide(fees.profit));
    result.emplace_back(QStringLiteral("feilusj"), wide(fees.tax));
}

void addCostFields(FieldValues& result, const FeeChain& chain, const MergedCosts& merged, float labourCost) {
    addFeeChainFields(result, chain);
    result.emplace_back(QStringLiteral("pricecailiao"), wide(merged.materialCost));
    result.emplace_back(QStringLiteral("pricejixie"), wide(merged.machineCost));
    result.emplace_back(QStringLiteral("pricerengong"), wide(labourCost));
}

QString failureText(const QString& prefix, qint16 nn) {
    // The unit-price number goes in brackets after the caller's prefix.
    return prefix + u'[' + vb::decimalText(nn) + QStringLiteral("]号有错误!");
}

}  // namespace unitprice
}  // namespace zv

/*
 * Computes the labour hours, fuel and power and main materials of each priced item row in a part's
 * per-item table from the item's unit price, and writes them back into that row. ResourceRun loads
 * its tables lazily on the first lookup, once per run, keyed by number: unit-price heads and
 * analysis lines, supplementary and standard machines, machine groups and mixes. Each pass goes
 * through walkPricedItems, which reads every row's hao and num, finds the unit price and hands it
 * to the pass's lambda. Machine lines are expanded by resolveMachineLine. CalcItemLabour must run
 * first on a part, since it empties the per-item table and copies it again from the part table,
 * while the other two passes only edit rows.
 */
#include "summary/itemresources.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <functional>

#include "common/unitpriceresults.h"

namespace zv {

namespace {

// The key a number is looked up by: -0 and 0 are one number.
double keyOf(double x) {
    // Folds -0.0 into 0.0 so a number read as negative zero finds the entry stored under zero;
    // every map insert and lookup in this file goes through it.
    return x == 0 ? 0.0 : x;
}

// How many numbered pairs (n1, m1), (n2, m2), ... the table has, counting up from 1 while both exist.
int pairFields(Database& db, const QString& table) {
    // Column names are compared lower-cased, so N1 and n1 count alike; counting stops at the first
    // gap, e.g. n1, m1, n2, m2, m3 gives 2 and n1 without m1 gives 0.
    QSet<QString> names;
    for (const auto& [name, type] : db.columns(table)) names.insert(name.toLower());
    int count = 0;
    while (names.contains(QStringLiteral("n%1").arg(count + 1)) &&
           names.contains(QStringLiteral("m%1").arg(count + 1)))
        ++count;
    return count;
}

QString pairList(int count) {
    QStringList fields;
    for (int i = 1; i <= count; ++i) fields << QStringLiteral("n%1, m%1").arg(i);
    // The leading comma lets the list follow a fixed column list directly, e.g. 2 gives ",n1,
    // m1,n2, m2"; zero pairs gives an empty string and the SELECT keeps only its fixed columns.
    return fields.isEmpty() ? QString() : u',' + fields.join(u',');
}

bool isMachineLine(double code) {
    // Machine lines are codes above 1000 with 9999 excluded; only these are resolved through the
    // machine tables.
    return code > 1000 && code != 9999;
}

// The order in which a group member's figure, its count in the group and the line's quantity are
// multiplied, as each pass has always done it.
enum class GroupProduct { FigureCountThenLine, LineTimesCountFigure, LineCountThenFigure };

// The three orders give one product in exact arithmetic, but floating-point multiplication is not
// associative, so the order can change the last bits of the result.
double groupTerm(GroupProduct order, double line, double count, double figure) {
    switch (order) {
        case GroupProduct::FigureCountThenLine:
            return figure * count * line;
        case GroupProduct::LineTimesCountFigure:
            return line * (count * figure);
        case GroupProduct::LineCountThenFigure:
            break;
    }
    // LineCountThenFigure, and any value outside the enum, computes (line * count) * figure here.
    return line * count * figure;
}

// Adds to each sum the figure of the machine, or of every member of the machine group, that the
// code names, times the line's quantity. A supplementary machine comes before a group of the same
// code, a group before a standard machine; members are machines only, never groups.
template <size_t N>
void resolveMachineLine(ResourceRun& run, double code, double quantity, GroupProduct order,
                        const std::array<MachineFigure, N>& figures, std::array<double, N>& sums) {
    // figures[i] picks which of the four machine figures feeds sums[i]; each is multiplied by the
    // line quantity.
    const auto addMachine = [&](const MachineFigures& m) {
        for (size_t i = 0; i < N; ++i) sums[i] += m.figure[figures[i]] * quantity;
    };
    if (const MachineFigures* machine = run.supplementaryMachine(code)) return addMachine(*machine);
    if (const MachineGroup* group = run.machineGroup(code)) {
        // kindt sets how many members are used, not how many member fields exist; an empty kindt
        // gives 0 members and the group adds nothing, while kindt 3 with two member fields throws
        // at k = 3.
        const int members = vb::cint(vb::nz(group->kindt));
        for (int k = 1; k <= members; ++k) {
            if (k > static_cast<int>(group->members.size()))
                throw DbError(("机械组时没有第" + QString::number(k) + "种机械的字段").toStdString());
            const auto [memberCode, count] = group->members[static_cast<size_t>(k - 1)];
            // A member code found in neither machine table adds nothing and the next member is
            // tried.
            const MachineFigures* member = run.supplementaryMachine(memberCode);
            if (!member) member = run.standardMachine(memberCode);
            if (!member) continue;
            // Example: line quantity 2, count 3 and operator hours 1.5 add 9 to the operator sum.
            for (size_t i = 0; i < N; ++i)
                sums[i] += groupTerm(order, quantity, count, member->figure[figures[i]]);
        }
        return;
    }
    // A code that names none of the three adds nothing to the sums.
    if (const MachineFigures* machine = run.standardMachine(code)) addMachine(*machine);
}

using ItemFigures = std::function<FieldValues(const UnitPriceResources& price, double num)>;

// Every priced item of the per-item table gets the pass's figures, in one edit of its row. Items
// priced by a formula, rows whose unit price is missing and, in the installation parts, unit prices
// in rate form are passed over.
void walkPricedItems(ResourceRun& run, const ConstructionPart& part, const ItemFigures& figures) {
    Database& db = run.project();
    struct Item {
        qint64 rowid;
        QVariant hao;
        double num;
    };
    // All rows are read and the query ends with the block before any row is edited, so no edit
    // runs while the SELECT over the same table is still open.
    std::vector<Item> items;
    {
        Query query = db.exec(QStringLiteral("SELECT rowid, hao, num FROM %1 ORDER BY rowid")
                                  .arg(Database::quoteName(part.itemTable)));
        while (query.next())
            items.push_back({query.value(0).toLongLong(), query.value(1), vb::nz(query.value(2))});
    }
    for (const Item& item : items) {
        const std::optional<qint16> number = itemUnitPriceNumber(item.hao);
        // Formulas and numbers no unit price can have leave the row as it is.
        if (!number) continue;
        const UnitPriceResources* price = run.unitPrice(part.kind, *number);
        // An unknown number or an unpriced installation price also leaves the row unchanged;
        // building prices are always priced.
        if (!price || !price->priced) continue;
        // Every pass divides by unit, so a 0 unit ends the walk instead of writing infinite or NaN
        // figures.
        if (price->unit == 0) throw vb::DivisionByZeroError();
        // kindt named more lines than the analysis row has field pairs, so the line list is
        // incomplete and the walk stops rather than write partial figures.
        if (price->linesMissing) throw DbError("单价分析行的资源数多于它的字段");
        db.editRow(part.itemTable, item.rowid, figures(*price, item.num));
    }
}

}  // namespace

std::optional<qint16> itemUnitPriceNumber(const QVariant& hao) {
    const QString text = vb::trim(vb::nzText(hao));
    // Text starting with '=' after trimming is a formula: " =12" yields none.
    if (text.startsWith(u'=')) return std::nullopt;
    try {
        // vb::val reads the leading number of the text; an overflow thrown while reading or
        // converting it gives none rather than an error.
        return unitPriceNumber(vb::val(text));
    } catch (const vb::OverflowError&) {
        return std::nullopt;
    }
}

ResourceRun::UnitPrices& ResourceRun::unitPrices(PartKind kind) {
    // Building and installation prices are cached apart and loaded once per run; the map is not
    // changed afterwards, so pointers unitPrice returns stay valid for the run.
    std::optional<UnitPrices>& cache = kind == PartKind::Building ? building_ : installation_;
    if (cache) return *cache;
    const bool building = kind == PartKind::Building;
    const QString analysis = building ? QStringLiteral("jdanjia2") : QStringLiteral("adanjia2");

    // Units and forms, the first row of a number counting.
    std::unordered_map<double, std::pair<double, bool>> heads;
    // Only the installation query selects bj; the priced test below reads value(2) only when
    // building is false, through the short-circuit ||.
    Query head = project_.exec(building ? QStringLiteral("SELECT nn, unit FROM jdanjia1 ORDER BY rowid")
                                        : QStringLiteral("SELECT nn, unit, bj FROM adanjia1 ORDER BY rowid"));
    while (head.next()) {
        if (head.value(0).isNull()) continue;
        const double nn = keyOf(vb::nz(head.value(0)));
        if (heads.count(nn)) continue;
        // A rate-form unit price has no resource lines; a form never written is taken as one.
        const bool priced =
            building || (!head.value(2).isNull() && vb::nzText(head.value(2)) != QStringLiteral("%"));
        // A unit of explicit 0 still reaches the division check in walkPricedItems.
        heads.emplace(nn, std::make_pair(vb::nz(head.value(1), 1), priced));
    }

    // The pair count comes from the analysis table's columns, so the SELECT asks only for n/m
    // fields that exist.
    const int pairs = pairFields(project_, analysis);
    UnitPrices prices;
    Query rows =
        project_.exec(QStringLiteral("SELECT nn, kindt, day1, day2, day3, day4%1 FROM %2 ORDER BY rowid")
                          .arg(pairList(pairs), Database::quoteName(analysis)));
    while (rows.next()) {
        if (rows.value(0).isNull()) continue;
        const double nn = keyOf(vb::nz(rows.value(0)));
        const auto found = heads.find(nn);
        // An analysis row needs a head row of the same number; of several analysis rows for one
        // number only the first is used.
        if (found == heads.end() || prices.count(nn)) continue;
        UnitPriceResources price;
        price.unit = found->second.first;
        price.priced = found->second.second;
        for (int g = 0; g < 4; ++g) price.labour[g] = vb::nz(rows.value(2 + g));
        const double kindt = vb::nz(rows.value(1));
        // i runs up to kindt, which may be fractional: kindt 2.5 reads two lines. A kindt beyond
        // the pair count marks the price incomplete instead of reading past the selected columns;
        // lines read so far stay.
        for (int i = 1; i <= kindt; ++i) {
            if (i > pairs) {
                price.linesMissing = true;
                break;
            }
            // After nn, kindt and day1 to day4 in columns 0 to 5, pair i sits at columns 4 + 2i
            // and 5 + 2i: n1 is column 6, m1 column 7.
            price.lines.emplace_back(vb::nz(rows.value(4 + 2 * i)), vb::nz(rows.value(5 + 2 * i)));
        }
        prices.emplace(nn, std::move(price));
    }
    cache = std::move(prices);
    return *cache;
}

const UnitPriceResources* ResourceRun::unitPrice(PartKind kind, double number) {
    UnitPrices& prices = unitPrices(kind);
    const auto found = prices.find(keyOf(number));
    return found == prices.end() ? nullptr : &found->second;
}

ResourceRun::Machines& ResourceRun::machines(std::optional<Machines>& cache, Database& db,
                                             const QString& table) {
    // The cache and database are passed in, so one loader serves both machine tables, each read at
    // most once per run.
    if (cache) return *cache;
    Machines machines;
    Query query = db.exec(
        QStringLiteral("SELECT nn, day1, m1, m2, m3 FROM %1 ORDER BY rowid").arg(Database::quoteName(table)));
    while (query.next()) {
        if (query.value(0).isNull()) continue;
        // An empty figure counts as 0: one machine without an operator or a fuel blanks nothing.
        MachineFigures figures;
        for (int f = 0; f < 4; ++f) figures.figure[f] = vb::nz(query.value(1 + f));
        // emplace keeps the first row of a code; a later row with the same nn is ignored.
        machines.emplace(keyOf(vb::nz(query.value(0))), figures);
    }
    cache = std::move(machines);
    return *cache;
}

const MachineFigures* ResourceRun::supplementaryMachine(double code) {
    // Supplementary machines are read from the project database's bujjixie.
    Machines& all = machines(supplementary_, project_, QStringLiteral("bujjixie"));
    const auto found = all.find(keyOf(code));
    return found == all.end() ? nullptr : &found->second;
}

const MachineFigures* ResourceRun::standardMachine(double code) {
    // Standard machines come from the shared database's tde, not from the project.
    Machines& all = machines(standard_, shared_, QStringLiteral("tde"));
    const auto found = all.find(keyOf(code));
    return found == all.end() ? nullptr : &found->second;
}

const MachineGroup* ResourceRun::machineGroup(double code) {
    // All groups are loaded on the first lookup of any code.
    if (!groups_) {
        groups_.emplace();
        const int pairs = pairFields(project_, QStringLiteral("bujjixiezushi"));
        Query query = project_.exec(
            QStringLiteral("SELECT nn, kindt%1 FROM bujjixiezushi ORDER BY rowid").arg(pairList(pairs)));
        while (query.next()) {
            if (query.value(0).isNull()) continue;
            MachineGroup group;
            group.kindt = vb::Num::fromVariant(query.value(1));
            // Every pair field is kept whatever kindt says; resolveMachineLine uses only the first
            // kindt of them and throws if kindt asks for more.
            for (int k = 1; k <= pairs; ++k)
                group.members.emplace_back(vb::nz(query.value(2 * k)), vb::nz(query.value(2 * k + 1)));
            groups_->emplace(keyOf(vb::nz(query.value(0))), std::move(group));
        }
    }
    const auto found = groups_->find(keyOf(code));
    return found == groups_->end() ? nullptr : &found->second;
}

const std::array<double, 3>* ResourceRun::mix(double number) {
    if (!mixes_) {
        mixes_.emplace();
        Query query = project_.exec(QStringLiteral("SELECT nn, shuini1, sha1, shi1 FROM hnt ORDER BY rowid"));
        while (query.next()) {
            if (query.value(0).isNull()) continue;
            // The first row of a mix number wins; empty proportions count as 0.
            mixes_->emplace(keyOf(vb::nz(query.value(0))),
                            std::array<double, 3>{vb::nz(query.value(1)), vb::nz(query.value(2)),
                                                  vb::nz(query.value(3))});
        }
    }
    const auto found = mixes_->find(keyOf(number));
    return found == mixes_->end() ? nullptr : &found->second;
}

void CalcItemLabour(ResourceRun& run, const ConstructionPart& part) {
    Database& db = run.project();
    const QString table = Database::quoteName(part.itemTable);
    // The table is emptied and refilled from the part table on every run, so the fuel and
    // materials passes, which only edit rows, must come after this one.
    db.exec(QStringLiteral("DELETE FROM ") + table);
    db.exec(QStringLiteral("INSERT INTO %1 (xu, name, number, father, bianhao, num, hao) "
                           "SELECT xu, name, number, father, bianhao, num, hao FROM %2 ORDER BY rowid")
                .arg(table, Database::quoteName(part.partTable)));
    const GroupProduct order = part.kind == PartKind::Building ? GroupProduct::FigureCountThenLine
                                                               : GroupProduct::LineTimesCountFigure;
    walkPricedItems(run, part, [&](const UnitPriceResources& price, double num) {
        std::array<double, 1> operators{0};
        for (const auto& [code, quantity] : price.lines) {
            // The line quantity has always entered the hours in single precision.
            const double q = vb::widenSingle(vb::toSingle(quantity));
            // Only the operator hours of machine lines are gathered here; they join the third
            // labour grade below.
            if (isMachineLine(code)) resolveMachineLine<1>(run, code, q, order, {OperatorHours}, operators);
        }
        const double u = price.unit;
        const double r1 = price.labour[0] / u, r2 = price.labour[1] / u;
        const double r3 = (price.labour[2] + operators[0]) / u, r4 = price.labour[3] / u;
        // Each grade's hours per quota unit are divided by unit, then multiplied by num; day sums
        // the four rates first. Example: labour 2, 3, 4, 5, operator hours 6, unit 10, num 20 give
        // day1 4, day2 6, day3 20, day4 10, day 40.
        return FieldValues{{QStringLiteral("day1"), num * r1},
                           {QStringLiteral("day2"), num * r2},
                           {QStringLiteral("day3"), num * r3},
                           {QStringLiteral("day4"), num * r4},
                           {QStringLiteral("day"), num * (((r1 + r2) + r3) + r4)}};
    });
}

void CalcItemFuelPower(ResourceRun& run, const ConstructionPart& part) {
    const bool installation = part.kind == PartKind::Installation;
    const GroupProduct order =
        installation ? GroupProduct::LineCountThenFigure : GroupProduct::FigureCountThenLine;
    walkPricedItems(run, part, [&](const UnitPriceResources& price, double num) {
        // fuel holds gasoline, diesel and electricity in that order, matching the figure selection
        // below and the qyou, cyou and dian columns.
        std::array<double, 3> fuel{0, 0, 0};
        for (const auto& [code, quantity] : price.lines) {
            if (isMachineLine(code))
                resolveMachineLine<3>(run, code, quantity, order, {Gasoline, Diesel, Electricity}, fuel);
            else if (installation && (code == 1 || code == 2 || code == 3))
                // Gasoline, diesel and electricity an installation quota lists as materials.
                fuel[static_cast<size_t>(code) - 1] += quantity;
        }
        const double u = price.unit;
        // Example: diesel 5, unit 10, num 4 writes cyou 2.
        return FieldValues{{QStringLiteral("qyou"), num * (fuel[0] / u)},
                           {QStringLiteral("cyou"), num * (fuel[1] / u)},
                           {QStringLiteral("dian"), num * (fuel[2] / u)}};
    });
}

void CalcItemMaterials(ResourceRun& run, const ConstructionPart& part) {
    walkPricedItems(run, part, [&](const UnitPriceResources& price, double num) {
        double timber = 0, steel = 0, sand = 0, stone = 0, block = 0, cement = 0, explosives = 0;
        for (const auto& [code, q] : price.lines) {
            // Codes strictly between 700 and 800 are mixes, fractional codes included; a code with
            // no mix row adds nothing and is not read as a material.
            if (code > 700 && code < 800) {
                if (const std::array<double, 3>* mix = run.mix(code)) {
                    // Example: quantity 2 with a mix of 0.3, 0.5 and 0.8 adds 0.6 cement, 1.0 sand
                    // and 1.6 stone.
                    cement += q * (*mix)[0];
                    sand += q * (*mix)[1];
                    stone += q * (*mix)[2];
                }
                continue;
            }
            // Any other code counts only as a whole number from 1 to 1000; machine codes and
            // fractional codes are skipped here.
            if (code < 1 || code > 1000 || code != std::floor(code)) continue;
            switch (static_cast<int>(code)) {
                case 8:
                    // Code 8 counts at 0.65 of its quantity: quantity 10 adds 6.5 timber.
                    timber += 0.65 * q;
                    break;
                case 9:
                    timber += q;
                    break;
                case 10:
                    sand += q;
                    break;
                case 11:
                case 15:
                case 16:
                case 17:
                case 27:
                case 28:
                case 31:
                    stone += q;
                    break;
                case 12:
                case 18:
                case 19:
                case 20:
                case 21:
                case 22:
                    block += q;
                    break;
                case 72:
                case 74:
                case 76:
                case 78:
                    cement += q;
                    break;
                case 73:
                case 75:
                case 77:
                case 79:
                    // Quantity 500 under one of these codes adds 0.5 cement.
                    cement += q / 1000;
                    break;
                case 44:
                    steel += q;
                    break;
                case 45:
                    steel += q / 1000;
                    break;
                case 80:
                case 83:
                case 84:
                case 85:
                case 87:
                    explosives += q;
                    break;
                // Kept in kg and divided once more at the end, as always.
                case 81:
                case 82:
                case 86:
                    explosives += q / 1000;
                    break;
                default:
                    break;
            }
        }
        const double u = price.unit;
        // Each sum is divided by unit, then multiplied by num: timber 6.5, unit 10, num 4 writes
        // mucai 2.6.
        return FieldValues{{QStringLiteral("mucai"), timber / u * num},
                           {QStringLiteral("gangjin"), steel / u * num},
                           {QStringLiteral("sha"), sand / u * num},
                           {QStringLiteral("shi"), stone / u * num},
                           {QStringLiteral("kshi"), block / u * num},
                           {QStringLiteral("shuini"), cement / u * num},
                           {QStringLiteral("zhayao"), explosives / u * num / 1000}};
    });
}

}  // namespace zv

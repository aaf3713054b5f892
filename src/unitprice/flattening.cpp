#include "unitprice/flattening.h"

#include <QSqlError>
#include <QSqlQuery>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
#include "common/unitpriceresults.h"
#include "common/vbnum.h"
#include "prices/machinecosts.h"
#include "unitprice/buildingunitprice.h"
#include "unitprice/installunitprice.h"
#include "unitprice/unitpriceengine.h"

namespace zv {

namespace {

using unitprice::slotField;

constexpr int kQuotaLineSlots = 5;
constexpr int kDeviceMaterialSlots = 9;

class FlattenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A coefficient is evaluated as typed; a number stored in the text field reads as its text.
double coefficientValue(AppContext& ctx, const QVariant& text) {
    return ctx.FormulaEvaluator.eval(vb::nzText(text));
}

// Runs one flattening inside a transaction that keeps what was written when it fails, so the rows
// flattened before a failure stay complete; the message comes once the transaction has ended. A
// refusal by the file ends the unit-price run the flattening is part of.
template <typename Work>
void flatten(AppContext& ctx, Work&& work) {
    try {
        Database& db = ProjectDatabaseOf(ctx);
        KeepingWrites(db, [&] { work(db); });
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (EndsTheRun(ctx, failure)) throw;
        ReportCalculationFailure(ctx, QStringLiteral("单价输入"),
                                 FailureText(failure, QStringLiteral("数据输入有错误，请改正！")), false);
    }
}

// A flat row with the lines that belong in its slots, in stored order.
struct FlatRow {
    qint64 rowid = 0;
    QVariant coefficient;  // the installation row's own
    std::vector<QVariantList> lines;
};

// Reads every flat row with its lines at once. The query gives the flat row's rowid and
// coefficient, the line's rowid (null when the row has no line) and the line's fields, ordered by
// flat row and line. The rows are written only after this, never under an open read of their table.
std::vector<FlatRow> readFlatRows(Database& db, const QString& sql, int lineFields) {
    std::vector<FlatRow> rows;
    Query query = db.exec(sql);
    while (query.next()) {
        const qint64 rowid = query.value(0).toLongLong();
        if (rows.empty() || rows.back().rowid != rowid) rows.push_back({rowid, query.value(1), {}});
        if (query.isNull(2)) continue;
        QVariantList line;
        for (int k = 0; k < lineFields; ++k) line << query.value(3 + k);
        rows.back().lines.push_back(line);
    }
    return rows;
}

// One UPDATE of a flat row's slot fields, prepared once for every row.
class SlotWriter {
  public:
    SlotWriter(Database& db, const QString& table, const QStringList& fields) : db_(db), query_(db.handle()) {
        QStringList sets;
        for (const QString& field : fields) sets << Database::quoteName(field) + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                .arg(Database::quoteName(table), sets.join(QStringLiteral(", ")));
        if (!query_.prepare(sql)) db_.raise(query_.lastError());
    }
    void write(qint64 rowid, const QVariantList& values) {
        db_.checkTransaction();
        for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values[i]);
        query_.bindValue(static_cast<int>(values.size()), rowid);
        if (!query_.exec()) db_.raise(query_.lastError());
    }

  private:
    Database& db_;
    QSqlQuery query_;
};

QStringList slotFields(const std::vector<std::pair<const char*, const char*>>& families, int count) {
    QStringList fields;
    for (int slot = 1; slot <= count; ++slot)
        for (const auto& [base, suffix] : families) fields << slotField(base, slot, suffix);
    return fields;
}

void flattenBuilding(AppContext& ctx, Database& db) {
    db.exec(QStringLiteral("DELETE FROM jdanjiashuru"));
    db.exec(
        QStringLiteral("INSERT INTO jdanjiashuru (xu, nn, name, fei) "
                       "SELECT id, nn, name, fei FROM jdanjiashuru1 ORDER BY rowid"));
    // Every line fills its slot, whether or not it names a quota.
    const std::vector<FlatRow> rows = readFlatRows(
        db,
        QStringLiteral(
            "SELECT f.rowid, NULL, l.rowid, l.de, l.xs, l.hnt, l.sha FROM jdanjiashuru AS f "
            "LEFT JOIN jdanjiashuru2 AS l ON l.nn = f.xu COLLATE NOCASE ORDER BY f.rowid, l.rowid"),
        4);
    SlotWriter writer(
        db, QStringLiteral("jdanjiashuru"),
        slotFields({{"de", ""}, {"xs", ""}, {"xs", "eval"}, {"hnt", ""}, {"sha", ""}}, kQuotaLineSlots));
    for (const FlatRow& row : rows) {
        if (row.lines.size() > kQuotaLineSlots) throw FlattenError("more quota lines than slots");
        QVariantList values;
        for (const QVariantList& line : row.lines)
            values << line[0] << line[1] << coefficientValue(ctx, line[1]) << line[2] << line[3];
        while (values.size() < kQuotaLineSlots * 5) values << QVariant();
        writer.write(row.rowid, values);
    }
}

void flattenInstall(AppContext& ctx, Database& db) {
    db.exec(QStringLiteral("DELETE FROM adanjiashuru"));
    db.exec(
        QStringLiteral("INSERT INTO adanjiashuru (xu, nn, name, de, xs) "
                       "SELECT id, nn, name, de, xs FROM adanjiashuru1 ORDER BY rowid"));
    // Only priced lines count; an empty price is no price either.
    const std::vector<FlatRow> rows = readFlatRows(
        db,
        QStringLiteral("SELECT f.rowid, f.xs, l.rowid, l.cnn, l.ctype, l.cdw, l.cnum, l.cprice "
                       "FROM adanjiashuru AS f LEFT JOIN adanjiashuru2 AS l "
                       "ON l.nn = f.xu COLLATE NOCASE AND l.cprice <> 0 ORDER BY f.rowid, l.rowid"),
        5);
    SlotWriter writer(db, QStringLiteral("adanjiashuru"),
                      slotFields({{"cnn", ""}, {"ctype", ""}, {"cdw", ""}, {"cnum", ""}, {"cprice", ""}},
                                 kDeviceMaterialSlots)
                          << QStringLiteral("xseval") << QStringLiteral("kindt"));
    for (const FlatRow& row : rows) {
        if (row.lines.size() > kDeviceMaterialSlots) throw FlattenError("more device materials than slots");
        QVariantList values;
        for (const QVariantList& line : row.lines) values << line;
        while (values.size() < kDeviceMaterialSlots * 5) values << QVariant();
        values << coefficientValue(ctx, row.coefficient) << static_cast<int>(row.lines.size());
        writer.write(row.rowid, values);
    }
}

// What tells the two kinds of unit price apart in a run over them.
struct UnitPriceKind {
    QString list;
    QString resultTable;
    QString analysisTable;
    QString failureTitle;
    QString failurePrefix;
    void (*flatten)(AppContext&);
    void (*calculate)(AppContext&, qint16);
};

const UnitPriceKind& buildingKind() {
    static const UnitPriceKind kind{
        QStringLiteral("jdanjiashuru1"), QStringLiteral("jdanjia1"),       QStringLiteral("jdanjia2"),
        QStringLiteral("计算建筑单价"),  QStringLiteral("建筑工程单价第"), &FlattenBuildingUnitPriceInput,
        &CalcBuildingUnitPrice};
    return kind;
}

const UnitPriceKind& installKind() {
    static const UnitPriceKind kind{QStringLiteral("adanjiashuru1"),
                                    QStringLiteral("adanjia1"),
                                    QStringLiteral("adanjia2"),
                                    QStringLiteral("计算安装单价"),
                                    QStringLiteral("安装工程单价第"),
                                    &FlattenInstallUnitPriceInput,
                                    &CalcInstallUnitPrice};
    return kind;
}

// The machine-hour costs of a run's start, kept aside in a temporary table of the connection while
// the machine-cost rebuild empties them.
const QString kMachineCostFields =
    QStringLiteral("nn, name, unit, zhejiu, xiuli, anchai, rengong, dongli, qita, price");

void setMachineCostsAside(Database& db) {
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.zv_machinecosts"));
    if (!db.hasTable(QStringLiteral("tdefeiyong"))) return;
    db.exec(
        QStringLiteral("CREATE TEMP TABLE zv_machinecosts AS SELECT %1 FROM main.tdefeiyong ORDER BY rowid")
            .arg(kMachineCostFields));
}

// The standard machines (codes of tde) as a JSON array of numbers, to be bound to a statement.
QString standardMachineCodes(AppContext& ctx) {
    QStringList codes;
    if (ctx.SharedDatabase && ctx.SharedDatabase->hasTable(QStringLiteral("tde"))) {
        Query query = ctx.SharedDatabase->exec(QStringLiteral("SELECT DISTINCT nn FROM tde"));
        while (query.next()) {
            if (query.value(0).typeId() == QMetaType::QString) continue;
            const vb::Num code = vb::Num::fromVariant(query.value(0));
            if (code.isEmpty()) continue;
            if (const std::optional<int> whole = vb::exactWhole(code.value(), -32768, 32767))
                codes << QString::number(*whole);
        }
    }
    return u'[' + codes.join(u',') + u']';
}

// After the unit prices: a machine priced on demand before (a standard machine, or the blank row of a
// code no table knows) that the run did not price again gets back the cost it had before the rebuild
// (the first row of its code), which is the cost its unit prices were calculated with, so that the
// other kind's machines and those of the unit prices not calculated stay in the machine-hour costs.
// The supplementary machines and groups are the rebuild's own, also one since taken out.
void restoreMachineCosts(AppContext& ctx, Database& db) {
    if (!db.hasTable(QStringLiteral("tdefeiyong"))) return;
    db.exec(
        QStringLiteral("INSERT INTO main.tdefeiyong (%1) SELECT %1 FROM temp.zv_machinecosts AS b "
                       "WHERE b.rowid IN (SELECT min(rowid) FROM temp.zv_machinecosts GROUP BY nn) "
                       "AND b.nn NOT IN (SELECT nn FROM main.tdefeiyong WHERE nn IS NOT NULL) "
                       "AND (b.nn IN (SELECT value FROM json_each(?)) OR (b.name = ' ' AND b.unit = ' ')) "
                       "ORDER BY b.rowid")
            .arg(kMachineCostFields),
        {standardMachineCodes(ctx)});
    db.exec(QStringLiteral("DROP TABLE temp.zv_machinecosts"));
}

// The message of a unit price whose number cannot be passed on, shown as it is stored.
void reportUnusableNumber(AppContext& ctx, const UnitPriceKind& kind, const QVariant& number) {
    ReportCalculationFailure(
        ctx, kind.failureTitle,
        kind.failurePrefix + u'[' + vb::trim(vb::nzText(number)) + QStringLiteral("]号有错误!"), false);
}

void calculateEach(AppContext& ctx, const UnitPriceKind& kind, const QVariantList& numbers,
                   const UnitPriceProgress& progress) {
    const int total = static_cast<int>(numbers.size());
    if (progress) progress(0, total);
    UnitPriceRunScope scope(ctx);
    int done = 0;
    for (const QVariant& value : numbers) {
        if (const std::optional<qint16> nn = unitPriceNumber(value)) {
            try {
                kind.calculate(ctx, *nn);
            } catch (...) {
                // The calculation traps its own failures; this keeps the run going should one escape,
                // unless the file refused it: then no later unit price could be stored either.
                if (EndsTheRun(ctx, std::current_exception())) throw;
                ReportCalculationFailure(ctx, kind.failureTitle,
                                         unitprice::failureText(kind.failurePrefix, *nn), false);
            }
        } else {
            reportUnusableNumber(ctx, kind, value);
        }
        if (progress) progress(++done, total);
    }
    scope.finish();
}

void rebuildMachineCosts(AppContext& ctx) {
    CalcSupplementaryMachineCosts(ctx);
    CalcMachineGroupCosts(ctx);
}

// A run of unit prices: the flattening, the machine-cost rebuild, the result tables emptied when
// every unit price is calculated, then each unit price of the list. All of it is one transaction:
// the results are the old set until the new one is committed, whatever stops the run before. Each
// step and each unit price reports its own failure and the run goes on; a run that cannot begin or
// whose results cannot be emptied or stored says why. False when a failure ended the run.
bool runUnitPrices(AppContext& ctx, const UnitPriceKind& kind, const std::optional<QVariantList>& selected,
                   const UnitPriceProgress& progress) {
    const std::exception_ptr failure = TrapFailure(ctx, [&] {
        Database& db = ProjectDatabaseOf(ctx);
        // The flattening and the unit prices report their own failures; one that comes this far ends
        // the run (the file refused it, a table is missing), and nothing the run wrote is kept, as
        // nothing is of a run that SQLite rolled back itself.
        Savepoint run(db);
        setMachineCostsAside(db);
        kind.flatten(ctx);
        rebuildMachineCosts(ctx);
        QVariantList numbers;
        if (selected) {
            numbers = *selected;
        } else {
            Query list = db.exec(
                QStringLiteral("SELECT nn FROM %1 ORDER BY rowid").arg(Database::quoteName(kind.list)));
            while (list.next()) numbers << list.value(0);
            db.deleteAll(kind.resultTable);
            db.deleteAll(kind.analysisTable);
        }
        calculateEach(ctx, kind, numbers, progress);
        restoreMachineCosts(ctx, db);
        run.release();
    });
    if (failure) ReportCalculationFailure(ctx, kind.failureTitle, OperationFailedText(failure), true);
    return !failure;
}

}  // namespace

void FlattenBuildingUnitPriceInput(AppContext& ctx) {
    flatten(ctx, [&](Database& db) { flattenBuilding(ctx, db); });
}

void FlattenInstallUnitPriceInput(AppContext& ctx) {
    flatten(ctx, [&](Database& db) { flattenInstall(ctx, db); });
}

bool CalcAllBuildingUnitPrices(AppContext& ctx, const UnitPriceProgress& progress) {
    return runUnitPrices(ctx, buildingKind(), std::nullopt, progress);
}

bool CalcAllInstallUnitPrices(AppContext& ctx, const UnitPriceProgress& progress) {
    return runUnitPrices(ctx, installKind(), std::nullopt, progress);
}

bool CalcSelectedBuildingUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                    const UnitPriceProgress& progress) {
    return runUnitPrices(ctx, buildingKind(), numbers, progress);
}

bool CalcSelectedInstallUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                   const UnitPriceProgress& progress) {
    return runUnitPrices(ctx, installKind(), numbers, progress);
}

}  // namespace zv

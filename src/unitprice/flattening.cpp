#include "unitprice/flattening.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"
#include "common/prompter.h"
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
// flattened before a failure stay complete; the message comes once the transaction has ended.
template <typename Work>
void flatten(AppContext& ctx, Work&& work) {
    try {
        Database& db = ProjectDatabaseOf(ctx);
        KeepingWrites(db, [&] { work(db); });
    } catch (...) {
        ctx.prompter.critical(QStringLiteral("单价输入"), QStringLiteral("数据输入有错误，请改正！"));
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
    QSqlQuery query = db.exec(sql);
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
    SlotWriter(Database& db, const QString& table, const QStringList& fields) : query_(db.handle()) {
        QStringList sets;
        for (const QString& field : fields) sets << Database::quoteName(field) + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                .arg(Database::quoteName(table), sets.join(QStringLiteral(", ")));
        if (!query_.prepare(sql)) throw FlattenError("cannot prepare the flat row update");
    }
    void write(qint64 rowid, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) query_.bindValue(i, values[i]);
        query_.bindValue(static_cast<int>(values.size()), rowid);
        if (!query_.exec()) throw FlattenError("cannot save a flat row");
    }

  private:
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
    bool (*isMachine)(int code);
};

const UnitPriceKind& buildingKind() {
    static const UnitPriceKind kind{QStringLiteral("jdanjiashuru1"),  QStringLiteral("jdanjia1"),
                                    QStringLiteral("jdanjia2"),       QStringLiteral("计算建筑单价"),
                                    QStringLiteral("建筑工程单价第"), &FlattenBuildingUnitPriceInput,
                                    &CalcBuildingUnitPrice,           &isBuildingMachine};
    return kind;
}

const UnitPriceKind& installKind() {
    static const UnitPriceKind kind{QStringLiteral("adanjiashuru1"),
                                    QStringLiteral("adanjia1"),
                                    QStringLiteral("adanjia2"),
                                    QStringLiteral("计算安装单价"),
                                    QStringLiteral("安装工程单价第"),
                                    &FlattenInstallUnitPriceInput,
                                    &CalcInstallUnitPrice,
                                    &isInstallMachine};
    return kind;
}

// The machine codes on the analysis rows of a kind's results: slots kindm + 1 to kindm + kindc, as
// the sheets read them. The slot codes come as JSON arrays, a few per row, so that one scan of the
// wide rows finds them all.
std::set<int> machinesOfResults(Database& db, const UnitPriceKind& kind) {
    constexpr int kSlotsPerArray = 25;
    const QString table = Database::quoteName(kind.analysisTable);
    const QString materials = QStringLiteral("max(ifnull(CAST(kindm AS INTEGER), 0), 0)");
    const QString lines = materials + QStringLiteral(" + max(ifnull(CAST(kindc AS INTEGER), 0), 0)");
    QSet<QString> columns;
    for (const auto& column : db.columns(kind.analysisTable)) columns.insert(column.first.toLower());
    const auto widest = db.readFirst(QStringLiteral("SELECT max(%1) FROM %2").arg(lines, table));
    int slotCount = 0;
    const double wanted = widest ? vb::nz(widest->value(0)) : 0;
    while (slotCount < wanted && columns.contains(QStringLiteral("n%1").arg(slotCount + 1))) ++slotCount;

    QStringList selects;
    for (int first = 1; first <= slotCount; first += kSlotsPerArray) {
        QStringList codes;
        for (int k = first; k < first + kSlotsPerArray && k <= slotCount; ++k)
            codes << QStringLiteral("n%1").arg(k);
        selects << QStringLiteral(
                       "SELECT j.value FROM %1, json_each(json_array(%2)) AS j "
                       "WHERE j.key + %3 > %4 AND j.key + %3 <= %5")
                       .arg(table, codes.join(u','))
                       .arg(first)
                       .arg(materials, lines);
    }
    std::set<int> machines;
    if (selects.isEmpty()) return machines;
    QSqlQuery query = db.exec(selects.join(QStringLiteral(" UNION ")));
    while (query.next()) {
        const vb::Num code = vb::Num::fromVariant(query.value(0));
        if (code.isEmpty()) continue;
        // A code that no 16-bit code field holds (-1e20, an infinity) names no machine.
        const std::optional<int> whole = vb::exactWhole(code.value(), -32768, 32767);
        if (whole && kind.isMachine(*whole)) machines.insert(*whole);
    }
    return machines;
}

// The machine-cost rebuild before a run empties the machines priced on demand. Those of the unit
// prices calculated before, of both kinds, are priced again, so that the machine-hour costs and the
// analysis sheets keep every machine of the project whichever kind ran last.
void priceMachinesOfResults(AppContext& ctx, unitprice::Run& run) {
    Database& db = ProjectDatabaseOf(ctx);
    for (const UnitPriceKind* kind : {&buildingKind(), &installKind()})
        if (db.hasTable(kind->analysisTable))
            for (int code : machinesOfResults(db, *kind)) run.ensureMachine(code);
}

// The message of a unit price whose number cannot be passed on, shown as it is stored.
void reportUnusableNumber(AppContext& ctx, const UnitPriceKind& kind, const QVariant& number) {
    ctx.prompter.critical(kind.failureTitle, kind.failurePrefix + u'[' + vb::trim(vb::nzText(number)) +
                                                 QStringLiteral("]号有错误!"));
}

// The calculations take the number as a 16-bit whole number; an empty one or one beyond that range
// names no unit price that can be calculated.
std::optional<qint16> unitPriceNumber(const QVariant& value) {
    const vb::Num number = vb::Num::fromVariant(value);
    if (number.isEmpty()) return std::nullopt;
    try {
        return vb::cint(number.value());
    } catch (const vb::OverflowError&) {
        return std::nullopt;
    }
}

void calculateEach(AppContext& ctx, const UnitPriceKind& kind, const QVariantList& numbers,
                   const UnitPriceProgress& progress) {
    const int total = static_cast<int>(numbers.size());
    if (progress) progress(0, total);
    // One transaction for the whole loop: each unit price keeps or undoes its own part inside it,
    // and what was written is kept when the run ends, however it ends.
    KeepingWrites(ProjectDatabaseOf(ctx), [&] {
        UnitPriceRunScope scope(ctx);
        priceMachinesOfResults(ctx, *UnitPriceRunScope::active(ctx));
        int done = 0;
        for (const QVariant& value : numbers) {
            if (const std::optional<qint16> nn = unitPriceNumber(value)) {
                try {
                    kind.calculate(ctx, *nn);
                } catch (...) {
                    // The calculation traps its own failures; this keeps the run going should one escape.
                    ctx.prompter.critical(kind.failureTitle, unitprice::failureText(kind.failurePrefix, *nn));
                }
            } else {
                reportUnusableNumber(ctx, kind, value);
            }
            if (progress) progress(++done, total);
        }
        scope.finish();
    });
}

// A run that cannot begin (no project, a transaction that will not open) or whose writes cannot be
// stored is reported like a run whose results cannot be emptied.
void runEach(AppContext& ctx, const UnitPriceKind& kind, const QVariantList& numbers,
             const UnitPriceProgress& progress) {
    try {
        calculateEach(ctx, kind, numbers, progress);
    } catch (const std::exception& e) {
        ctx.prompter.critical(kind.failureTitle, QStringLiteral("操作出错! ") + QString::fromUtf8(e.what()));
    }
}

void rebuildMachineCosts(AppContext& ctx) {
    CalcSupplementaryMachineCosts(ctx);
    CalcMachineGroupCosts(ctx);
}

// The steps of a unit-price run read the shared databases as one run.
template <typename Work>
void withSharedReads(AppContext& ctx, const UnitPriceKind& kind, Work&& work) {
    try {
        SharedDatabaseReads reads(ctx);
        work();
        reads.end();
    } catch (const std::exception& e) {
        ctx.prompter.critical(kind.failureTitle, QStringLiteral("操作出错! ") + QString::fromUtf8(e.what()));
    }
}

void calculateAll(AppContext& ctx, const UnitPriceKind& kind, const UnitPriceProgress& progress) {
    withSharedReads(ctx, kind, [&] {
        kind.flatten(ctx);
        rebuildMachineCosts(ctx);
        QVariantList numbers;
        try {
            Database& db = ProjectDatabaseOf(ctx);
            QSqlQuery list = db.exec(
                QStringLiteral("SELECT nn FROM %1 ORDER BY rowid").arg(Database::quoteName(kind.list)));
            while (list.next()) numbers << list.value(0);
            // Emptied together: a result row never stays without its analysis row.
            Transaction transaction(db);
            db.deleteAll(kind.resultTable);
            db.deleteAll(kind.analysisTable);
            transaction.commit();
        } catch (const std::exception& e) {
            // Results that cannot be emptied cannot be rewritten either: the run stops here.
            ctx.prompter.critical(kind.failureTitle,
                                  QStringLiteral("操作出错! ") + QString::fromUtf8(e.what()));
            return;
        }
        runEach(ctx, kind, numbers, progress);
    });
}

void calculateSelected(AppContext& ctx, const UnitPriceKind& kind, const QVariantList& numbers,
                       const UnitPriceProgress& progress) {
    withSharedReads(ctx, kind, [&] {
        kind.flatten(ctx);
        rebuildMachineCosts(ctx);
        runEach(ctx, kind, numbers, progress);
    });
}

}  // namespace

void FlattenBuildingUnitPriceInput(AppContext& ctx) {
    flatten(ctx, [&](Database& db) { flattenBuilding(ctx, db); });
}

void FlattenInstallUnitPriceInput(AppContext& ctx) {
    flatten(ctx, [&](Database& db) { flattenInstall(ctx, db); });
}

void CalcAllBuildingUnitPrices(AppContext& ctx, const UnitPriceProgress& progress) {
    calculateAll(ctx, buildingKind(), progress);
}

void CalcAllInstallUnitPrices(AppContext& ctx, const UnitPriceProgress& progress) {
    calculateAll(ctx, installKind(), progress);
}

void CalcSelectedBuildingUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                    const UnitPriceProgress& progress) {
    calculateSelected(ctx, buildingKind(), numbers, progress);
}

void CalcSelectedInstallUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                   const UnitPriceProgress& progress) {
    calculateSelected(ctx, installKind(), numbers, progress);
}

}  // namespace zv

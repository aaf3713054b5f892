#include "costs/totalestimate.h"

#include <QString>

#include "common/calculation.h"
#include "common/database.h"
#include "costs/fundflow.h"
#include "costs/schedule.h"

namespace zv {

namespace {

const QString kTable = QStringLiteral("zonggs");

// Each part's level-1 table in order of its code: building and temporary works are construction
// and installation, parts two and three split into installation and equipment, part five is
// independent costs; every row carries its own total.
const char* const kPartRows[] = {
    "INSERT INTO zonggs (bianhao, name, jianan, shebei, qita, heji) "
    "SELECT bianhao, name, heji, NULL, NULL, heji FROM jianzhugrad1 ORDER BY number, rowid",
    "INSERT INTO zonggs (bianhao, name, jianan, shebei, qita, heji) "
    "SELECT bianhao, name, anzhuangheji, shebeiheji, NULL, heji FROM jidiangrad1 ORDER BY number, rowid",
    "INSERT INTO zonggs (bianhao, name, jianan, shebei, qita, heji) "
    "SELECT bianhao, name, anzhuangheji, shebeiheji, NULL, heji FROM jinjiegrad1 ORDER BY number, rowid",
    "INSERT INTO zonggs (bianhao, name, jianan, shebei, qita, heji) "
    "SELECT bianhao, name, heji, NULL, NULL, heji FROM linshigrad1 ORDER BY number, rowid",
    "INSERT INTO zonggs (bianhao, name, jianan, shebei, qita, heji) "
    "SELECT bianhao, name, NULL, NULL, heji, heji FROM qitagrad1 ORDER BY number, rowid",
};

}  // namespace

void BuildTotalEstimateTable(FundFlowRun& run) {
    Database& db = run.db;
    Savepoint whole(db);
    db.deleteAll(kTable);
    for (const char* statement : kPartRows) db.exec(QString::fromLatin1(statement));

    // The first summary row comes from the yearly investment totals, not from the part rows.
    constexpr int total = YearSeries::Total;
    const vb::Num works = run.building[total] + run.installation[total];
    const vb::Num& equipment = run.equipment[total];
    const vb::Num& independent = run.independent[total];
    const QString name = QStringLiteral("name");
    const QString heji = QStringLiteral("heji");
    db.addRow(kTable, {{name, QStringLiteral("一至五部分合计")},
                       {QStringLiteral("jianan"), works.toVariant()},
                       {QStringLiteral("shebei"), equipment.toVariant()},
                       {QStringLiteral("qita"), independent.toVariant()},
                       {heji, ((works + equipment) + independent).toVariant()}});
    const std::pair<const char*, const YearSeries*> summary[] = {
        {"基本预备费", &run.basicContingency}, {"静态总投资", &run.staticTotal},
        {"价差预备费", &run.priceContingency}, {"建设期融资利息", &run.interest},
        {"动态总投资", &run.dynamicTotal},
    };
    for (const auto& [caption, series] : summary)
        db.addRow(kTable, {{name, QString::fromUtf8(caption)}, {heji, (*series)[total].toVariant()}});
    whole.release();
}

void CalcTotalEstimate(AppContext& ctx) {
    RunCalculationStep(ctx, kTotalEstimateTitle, kTotalEstimateFailed, [&] {
        CalcYearlyInvestment(ctx);
        CalcFundFlowAndTotalEstimate(ctx);
    });
}

}  // namespace zv

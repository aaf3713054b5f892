#include "costs/partcosts.h"

#include <QSqlQuery>
#include <unordered_map>

#include "common/appcontext.h"
#include "costs/itempricing.h"
#include "costs/partcostframe.h"

namespace zv {

namespace {

const QString kGrad6 = QStringLiteral("grad6");

// Every item whose fuzhu names a heading by its xu (0 the part root) takes that heading's total of
// the first roll-up as its quantity. False when a fuzhu names an xu that no row has.
bool ApplyHeadingTotalReferences(Database& db, const std::vector<NumberedRow>& rows, HeadingLevels& levels) {
    struct Reference {
        qint64 id;
        QVariant fuzhu;
    };
    std::vector<Reference> references;
    {
        Query query =
            db.exec(QStringLiteral("SELECT id, fuzhu FROM grad6 WHERE fuzhu IS NOT NULL "
                                   "AND fuzhu <> '' ORDER BY id"));
        while (query.next()) references.push_back({query.value(0).toLongLong(), query.value(1)});
    }
    if (references.empty()) return true;
    // The code of the first row of each xu in the part table's own order.
    std::unordered_map<double, const QString*> codeOfXu;
    for (const NumberedRow& row : rows) {
        const vb::Num xu = vb::Num::fromVariant(row.xu);
        if (!xu.isEmpty()) codeOfXu.try_emplace(xu.value(), &row.number);
    }
    const int heji = levels.column(QStringLiteral("heji"));
    for (const Reference& reference : references) {
        const qint32 n = reference.fuzhu.typeId() == QMetaType::QString
                             ? vb::clng(reference.fuzhu.toString())
                             : vb::clng(reference.fuzhu.toDouble());
        QString code = kRootCode;
        if (n != 0) {
            const auto found = codeOfXu.find(n);
            if (found == codeOfXu.end()) return false;
            code = *found->second;
        }
        const int length = static_cast<int>(code.size());
        if (length < 1 || length > 5) continue;
        const HeadingRow* heading = levels.find(length, code);
        const vb::Num quantity = heading ? heading->values[heji] : vb::Num(0.0);
        db.editRow(kGrad6, reference.id, {{QStringLiteral("num"), quantity.toVariant()}});
    }
    return true;
}

// Each equipment freight row raises the equipment amount of its heading, as the heading's own items
// left it, by its rate, and shows the raise as its own amount.
void ApplyEquipmentFreight(Database& db, HeadingLevels& levels) {
    struct Freight {
        qint64 id;
        QString code;
        double rate;
    };
    std::vector<Freight> rows;
    {
        Query query =
            db.exec(QStringLiteral("SELECT id, number, unitprice FROM grad6 WHERE fuzhu = ? ORDER BY id"),
                    {QStringLiteral("设备运杂费")});
        while (query.next())
            rows.push_back(
                {query.value(0).toLongLong(), vb::trim(vb::nzText(query.value(1))), vb::nz(query.value(2))});
    }
    const int equipment = levels.column(QStringLiteral("shebeiheji"));
    const int installation = levels.column(QStringLiteral("anzhuangheji"));
    const int total = levels.column(QStringLiteral("heji"));
    for (const Freight& row : rows) {
        HeadingRow* heading = levels.find(static_cast<int>(row.code.size()), row.code);
        if (!heading) continue;
        std::vector<vb::Num>& v = heading->values;
        v[equipment] = v[equipment] * (1 + row.rate);
        v[total] = vb::nz(v[equipment]) + vb::nz(v[installation]);
        const vb::Num raise = v[equipment] / (1 + row.rate) * row.rate;
        db.editRow(
            kGrad6, row.id,
            {{QStringLiteral("shebeiheji"), raise.toVariant()}, {QStringLiteral("heji"), raise.toVariant()}});
    }
}

void CalcInstallationPart(AppContext& ctx, const PartMember& member) {
    RunPartCost(ctx, member, [&](PartCostRun& run) -> std::optional<StopMessage> {
        run.numberAndRefill();
        PricePartItems(run.db(), UnitPriceResults::read(run.db(), PriceSource::Installation),
                       ctx.FormulaEvaluator, PriceSource::Installation);
        run.rollUp([&](HeadingLevels& levels) { ApplyEquipmentFreight(run.db(), levels); });
        return std::nullopt;
    });
}

}  // namespace

void CalcBuildingWorksCost(AppContext& ctx) {
    RunPartCost(ctx, buildingWorks(), [&](PartCostRun& run) -> std::optional<StopMessage> {
        const std::vector<NumberedRow> rows = run.numberAndRefill();
        const UnitPriceResults prices = UnitPriceResults::read(run.db(), PriceSource::Building);
        PricePartItems(run.db(), prices, ctx.FormulaEvaluator, PriceSource::Building);
        HeadingLevels first = run.rollUp();
        if (!ApplyHeadingTotalReferences(run.db(), rows, first))
            return StopMessage{QStringLiteral("计算建筑工程费用"), QStringLiteral("附注输入有错误! ")};
        // The references changed quantities: price and roll up again from fresh headings.
        run.refillHeadings();
        PricePartItems(run.db(), prices, ctx.FormulaEvaluator, PriceSource::Building);
        run.rollUp();
        return std::nullopt;
    });
}

void CalcElectromechanicalCost(AppContext& ctx) {
    CalcInstallationPart(ctx, electromechanical());
}

void CalcMetalStructureCost(AppContext& ctx) {
    CalcInstallationPart(ctx, metalStructure());
}

}  // namespace zv

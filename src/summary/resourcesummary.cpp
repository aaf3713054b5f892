#include "summary/resourcesummary.h"

#include <QSqlQuery>

#include "common/calculation.h"
#include "costs/rollup.h"
#include "summary/constructionparts.h"
#include "summary/itemresources.h"
#include "summary/quantitysummary.h"

namespace zv {

namespace {

const QString kTitle = QStringLiteral("计算人工、材料汇总");
const QString kFailed = QStringLiteral("计算人工、材料汇总出错! ");

QString slot(int k) {
    return QStringLiteral("gcl%1").arg(k);
}

// The resources a part carries and their roll-up slotNames: all fifteen, but no explosives in the
// installation parts.
std::pair<QStringList, QStringList> carriedResources(const ConstructionPart& part) {
    QStringList columns, slotNames;
    for (int k = 1; k <= kResourceCount; ++k) {
        if (part.kind == PartKind::Installation && k == kExplosivesSlot) continue;
        columns << resourceColumns()[static_cast<size_t>(k - 1)];
        slotNames << slot(k);
    }
    return {columns, slotNames};
}

void writeProjectResourceTable(Database& db) {
    QStringList sources(resourceColumns().begin(), resourceColumns().end());
    QStringList targets;
    for (int k = 1; k <= kResourceCount; ++k) targets << QStringLiteral("cll%1").arg(k);
    // The total of the four root rows; a part without one adds nothing.
    std::vector<double> totals(kResourceCount, 0.0);
    for (const ConstructionPart& part : constructionParts()) {
        Query root = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE number = '1' ORDER BY rowid LIMIT 1")
                                 .arg(sources.join(u','), Database::quoteName(part.resultTable)));
        if (!root.next()) continue;
        for (int k = 0; k < kResourceCount; ++k) totals[static_cast<size_t>(k)] += vb::nz(root.value(k));
    }
    db.exec(QStringLiteral("DELETE FROM zongcll"));
    FieldValues total{{QStringLiteral("name"), QStringLiteral("合计")}};
    for (int k = 0; k < kResourceCount; ++k) total.emplace_back(targets[k], totals[static_cast<size_t>(k)]);
    db.addRow(QStringLiteral("zongcll"), total);
    for (const ConstructionPart& part : constructionParts())
        db.exec(
            QStringLiteral("INSERT INTO zongcll (number, bianhao, name, %1) SELECT number, bianhao, name, %2 "
                           "FROM %3 ORDER BY number, rowid")
                .arg(targets.join(u','), sources.join(u','), Database::quoteName(part.resultTable)));
}

}  // namespace

void RollUpPartResources(AppContext& ctx, const ConstructionPart& part) {
    RunCalculation(ctx, kTitle, kFailed, [&] {
        Database& db = ProjectDatabaseOf(ctx);
        KeepingWrites(db, [&] {
            const QString result = Database::quoteName(part.resultTable);
            db.exec(QStringLiteral("DELETE FROM ") + result);
            const auto [columns, slotNames] = carriedResources(part);
            RollUpPlan plan;
            plan.source = part.itemTable;
            plan.rootTitle = part.title;
            plan.rootZero = false;
            plan.itemColumns = columns;
            plan.itemTargets = slotNames;
            plan.itemsInXuOrder = false;
            for (const QString& s : slotNames) plan.values.push_back({s});
            plan.missingFather = MissingFather::Skip;
            RefillHeadingTables(db, plan);
            RefillItemTable(db, plan);
            RollUpHierarchy(db, plan);
            db.exec(
                QStringLiteral("INSERT INTO %1 (number, bianhao, name, %2) SELECT number, bianhao, name, %3 "
                               "FROM grad1 ORDER BY number, rowid")
                    .arg(result, columns.join(u','), slotNames.join(u',')));
        });
    });
}

void CalcResourceSummary(AppContext& ctx) {
    // Each procedure keeps its writes also when it fails; the first failure ends the run.
    RunCalculation(ctx, kTitle, kFailed, [&] {
        Database& db = ProjectDatabaseOf(ctx);
        if (!ctx.SharedDatabase) throw DbError("没有打开公用数据库");
        ResourceRun run(db, *ctx.SharedDatabase);
        for (const ConstructionPart& part : constructionParts()) {
            KeepingWrites(db, [&] { CalcItemLabour(run, part); });
            KeepingWrites(db, [&] { CalcItemFuelPower(run, part); });
            if (part.kind == PartKind::Building) KeepingWrites(db, [&] { CalcItemMaterials(run, part); });
            RollUpPartResources(ctx, part);
        }
        KeepingWrites(db, [&] { writeProjectResourceTable(db); });
    });
}

void CalcQuantitiesAndResources(AppContext& ctx) {
    const auto both = [&] {
        SumProjectQuantities(ctx);
        CalcResourceSummary(ctx);
    };
    if (!ctx.ProjectDatabase) return both();  // each says it has no project
    // One commit for the whole command: a disk sync per procedure would cost more than the work.
    // Each procedure reports its own failure; the commit that stores them all reports its own.
    RunCalculation(ctx, kTitle, kFailed, [&] { KeepingWrites(*ctx.ProjectDatabase, both); });
}

}  // namespace zv

/*
 * Rebuilds each construction part's quantity table by rolling its items' eight quantity types up
 * the heading hierarchy, then rebuilds the project quantity table zonggcl from the four part
 * tables. Each rebuild runs inside RunCalculation with this summary's title and failure message,
 * and inside KeepingWrites on the project database. The part step has to come before the project
 * step, which reads the part tables as they stand; SumProjectQuantities calls them in that order.
 */
#include "summary/quantitysummary.h"

#include <QSqlQuery>

#include "common/calculation.h"
#include "costs/rollup.h"
#include "summary/constructionparts.h"

namespace zv {

namespace {

constexpr int kQuantityTypes = 8;

const QString kTitle = QStringLiteral("计算工程量汇总");
const QString kFailed = QStringLiteral("计算工程量汇总出错! ");

// Builds gcl1,...,gcl8 with the prefix before each name; the same list serves the SELECT and the
// INSERT, so their columns line up.
QString quantityList(const QString& prefix = QString()) {
    QStringList columns;
    for (int k = 1; k <= kQuantityTypes; ++k) columns << prefix + QStringLiteral("gcl%1").arg(k);
    return columns.join(u',');
}

}  // namespace

void SumPartQuantities(AppContext& ctx, const ConstructionPart& part) {
    RunCalculation(ctx, kTitle, kFailed, [&] {
        Database& db = ProjectDatabaseOf(ctx);
        KeepingWrites(db, [&] {
            const QString table = Database::quoteName(part.quantityTable);
            // The part table is emptied first, so afterwards it holds only the rows copied from
            // grad1 below.
            db.exec(QStringLiteral("DELETE FROM ") + table);
            RollUpPlan plan;
            plan.source = part.partTable;
            plan.rootTitle = part.title;
            plan.itemColumns = {QStringLiteral("unit"), QStringLiteral("num"), QStringLiteral("gcl")};
            for (int k = 1; k <= kQuantityTypes; ++k) plan.values.push_back({QStringLiteral("gcl%1").arg(k)});
            plan.keyed = KeyedSums{QStringLiteral("gcl"), QStringLiteral("num"), QStringLiteral("gcl"),
                                   kQuantityTypes};
            plan.missingFather = MissingFather::Skip;
            RefillHeadingTables(db, plan);
            RefillItemTable(db, plan);
            RollUpHierarchy(db, plan);
            // Rows are copied from grad1 ordered by number, then rowid, so rows keep their code
            // order and ties keep insertion order.
            db.exec(
                QStringLiteral("INSERT INTO %1 (number, bianhao, name, %2) SELECT number, bianhao, name, %2 "
                               "FROM grad1 ORDER BY number, rowid")
                    .arg(table, quantityList()));
        });
    });
}

void SumProjectQuantities(AppContext& ctx) {
    // Nothing is checked between the steps: zonggcl is written from whatever each part table holds
    // after its step.
    for (const ConstructionPart& part : constructionParts()) SumPartQuantities(ctx, part);
    WriteProjectQuantityTable(ctx);
}

void WriteProjectQuantityTable(AppContext& ctx) {
    RunCalculation(ctx, kTitle, kFailed, [&] {
        Database& db = ProjectDatabaseOf(ctx);
        KeepingWrites(db, [&] {
            db.exec(QStringLiteral("DELETE FROM zonggcl"));
            // The total of the four root rows; a part without one adds nothing, and a type no root
            // carries totals 0.
            std::vector<double> sums(kQuantityTypes, 0.0);
            for (const ConstructionPart& part : constructionParts()) {
                // Only the first row numbered '1' of each part table is read as its root; number
                // is compared as text.
                Query root =
                    db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE number = '1' ORDER BY rowid LIMIT 1")
                                .arg(quantityList(), Database::quoteName(part.quantityTable)));
                // Example: roots with gcl1 of 10 and 5 and two parts without a root give a total
                // gcl1 of 15.
                if (!root.next()) continue;
                for (int k = 0; k < kQuantityTypes; ++k)
                    sums[static_cast<size_t>(k)] += vb::nz(root.value(k));
            }
            FieldValues total{{QStringLiteral("name"), QStringLiteral("合计")}};
            for (int k = 0; k < kQuantityTypes; ++k)
                total.emplace_back(QStringLiteral("gcl%1").arg(k + 1), sums[static_cast<size_t>(k)]);
            // The total row is added before any part rows, so it comes first in zonggcl, followed
            // by the parts in part order.
            db.addRow(QStringLiteral("zonggcl"), total);
            for (const ConstructionPart& part : constructionParts())
                db.exec(
                    QStringLiteral("INSERT INTO zonggcl (bianhao, name, %1) SELECT bianhao, name, %1 FROM %2 "
                                   "ORDER BY number, rowid")
                        .arg(quantityList(), Database::quoteName(part.quantityTable)));
        });
    });
}

}  // namespace zv

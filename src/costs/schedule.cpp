/*
 * Spreads the five part costs over the construction years: it reads each part's yearly percentages
 * from year, takes the amounts of each part's root row and rewrites the eleven rows of zongyear
 * with yearly amounts and a total. ReadScheduleParameters separately reads the ten x values of
 * year1's first row. CalcYearlyInvestment runs the rewrite as a calculation with the total
 * estimate's messages.
 */
#include "costs/schedule.h"

#include <optional>
#include <vector>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/database.h"

namespace zv {

namespace {

using vb::Num;

const QString kYear = QStringLiteral("year");
const QString kYearly = QStringLiteral("zongyear");
const QString kHeji = QStringLiteral("heji");

// The amounts of a part's root row (number "1"); a part never calculated counts 0, as does an
// empty amount.
double rootAmount(const std::optional<Row>& root, const QString& field) {
    return root ? vb::nz(root->value(field)) : 0.0;
}

}  // namespace

// The zongyear column of year k; for example, 3 gives x3.
QString yearField(int year) {
    return QStringLiteral("x%1").arg(year);
}

ScheduleParameters ReadScheduleParameters(Database& db) {
    const std::vector<Row> rows = db.readAll(QStringLiteral("year1"));
    // Only the first row of year1 is read; an empty table throws.
    if (rows.empty()) throw DbError("year1 缺少记录");
    ScheduleParameters x;
    for (int k = 1; k <= 10; ++k) x[k] = Num::fromVariant(rows.front().value(QStringLiteral("x%1").arg(k)));
    return x;
}

void WriteYearlyInvestment(Database& db) {
    KeepingWrites(db, [&] {
        // p[j][k]: the share of part j spent in year k, unrounded; an empty percentage an empty share.
        const std::vector<Row> percentages = db.readAll(kYear);
        // Row j of year holds part j in stored order, from row 1 for the building works to row 5
        // for the independent costs.
        if (percentages.size() < 5) throw DbError("year 应有五行");
        // Indexed from 1, so row and column 0 stay unused; a y3 of 25 in the second row gives
        // p[2][3] = 0.25.
        Num p[6][9];
        for (int j = 1; j <= 5; ++j)
            for (int k = 1; k <= 8; ++k)
                p[j][k] = Num::fromVariant(
                              percentages[static_cast<size_t>(j - 1)].value(QStringLiteral("y%1").arg(k))) /
                          100.0;

        // x7 and x8 are left to the rewrite below, as the reset always did.
        const std::vector<Row> rows = db.readAll(kYearly);
        // Every zongyear row is cleared, including any past the eleventh, which the rewrite below
        // then leaves as cleared.
        for (const Row& row : rows) {
            FieldValues zero;
            for (int k = 1; k <= 6; ++k) zero.emplace_back(yearField(k), 0.0);
            zero.emplace_back(kHeji, 0.0);
            db.editRow(kYearly, row.rowid, zero);
        }

        // The first row numbered "1" of each part's level-1 table; a missing row gives amounts of
        // 0 through rootAmount.
        const auto root = [&db](const char* table) {
            return db.seekFirst(QString::fromLatin1(table), QStringLiteral("number"), QStringLiteral("1"));
        };
        const std::optional<Row> building = root("jianzhu1");
        const std::optional<Row> electrical = root("jidian1");
        const std::optional<Row> metal = root("jinjie1");
        const std::optional<Row> temporary = root("linshi1");
        const std::optional<Row> independent = root("qita1");
        const QString install = QStringLiteral("anzhuangheji");
        const QString equipment = QStringLiteral("shebeiheji");
        const Num A = rootAmount(building, kHeji);
        const Num B = rootAmount(electrical, kHeji);
        const Num Bi = rootAmount(electrical, install);
        const Num Be = rootAmount(electrical, equipment);
        const Num C = rootAmount(metal, kHeji);
        const Num Ci = rootAmount(metal, install);
        const Num Ce = rootAmount(metal, equipment);
        const Num D = rootAmount(temporary, kHeji);
        const Num E = rootAmount(independent, kHeji);

        // Row r's amount in year k (the total when k is 9, from the part amounts themselves).
        const auto amount = [&](int r, int k) -> Num {
            const bool total = k == YearSeries::Total;
            const auto part = [&](const Num& cost, int j) { return total ? cost : cost * p[j][k]; };
            switch (r) {
                case 1:
                    return part(A, 1) + part(D, 4);
                case 2:
                    return part(A, 1);
                case 3:
                    return part(D, 4);
                case 4:
                    // Rows 4 to 6 take the installation amounts of parts two and three, and rows 7
                    // to 9 take their equipment amounts.
                    return part(Bi, 2) + part(Ci, 3);
                case 5:
                    return part(Bi, 2);
                case 6:
                    return part(Ci, 3);
                case 7:
                    return part(Be, 2) + part(Ce, 3);
                case 8:
                    return part(Be, 2);
                case 9:
                    return part(Ce, 3);
                case 10:
                    return part(E, 5);
                default:
                    // Row 11, and any other row number, sums all five parts, using the whole
                    // totals B and C of parts two and three.
                    return (((part(A, 1) + part(B, 2)) + part(C, 3)) + part(D, 4)) + part(E, 5);
            }
        };
        for (int r = 1; r <= 11; ++r) {
            // A zongyear with fewer than eleven rows throws when the first missing row is reached.
            if (r > static_cast<int>(rows.size())) throw DbError("zongyear 应有十一行");
            FieldValues values;
            for (int k = 1; k <= 8; ++k) values.emplace_back(yearField(k), amount(r, k).toVariant());
            values.emplace_back(kHeji, amount(r, YearSeries::Total).toVariant());
            db.editRow(kYearly, rows[static_cast<size_t>(r - 1)].rowid, values);
        }
    });
}

void CalcYearlyInvestment(AppContext& ctx) {
    RunCalculation(ctx, kTotalEstimateTitle, kTotalEstimateFailed,
                   [&ctx] { WriteYearlyInvestment(ProjectDatabaseOf(ctx)); });
}

}  // namespace zv

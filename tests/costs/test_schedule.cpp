/*
 * Checks CalcYearlyInvestment, which fills the eleven rows of zongyear from each part's root
 * totals in jianzhu1, linshi1, jidian1, jinjie1 and qita1 and from each part's yearly share
 * percentages. A row's year columns get total × share ÷ 100, and column 8 gets the whole total.
 * Row 11 adds rows 1, 4, 7 and 10. setShares numbers the parts 1 jianzhu1, 2 jidian1, 3 jinjie1, 4
 * linshi1 and 5 qita1.
 */
#include <gtest/gtest.h>

#include "common/database.h"
#include "costs/schedule.h"
#include "costs/schedulefixture.h"

using namespace zv;

namespace {

const QString kYearly = QStringLiteral("zongyear");

class YearlyInvestment : public test::ScheduleProject {};

TEST_F(YearlyInvestment, SpreadsBuildingAndTemporaryWorksByTheirShares) {
    setRoot("jianzhu1", {{"heji", 1000}});
    setRoot("linshi1", {{"heji", 200}});
    setShares(1, {40, 60});
    setShares(4, {100, 0});
    CalcYearlyInvestment(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    // Row 1 joins rows 2 and 3. Building 1000 at 40/60 gives 400 and 600, and temporary 200 at
    // 100/0 gives 200 and 0.
    expectAmounts(yearly(1), {600, 600}, 1200);
    expectAmounts(yearly(2), {400, 600}, 1000);
    expectAmounts(yearly(3), {200, 0}, 200);
    expectAmounts(yearly(11), {600, 600}, 1200);
    for (int row = 4; row <= 10; ++row) expectAmounts(yearly(row), {}, 0);
}

TEST_F(YearlyInvestment, AProjectWithoutPartCostsHasZeroEverywhere) {
    // Values left by an earlier run are all overwritten, x7 and x8 included.
    db().exec(QStringLiteral("UPDATE zongyear SET x1 = 5, x7 = 7, x8 = 8, heji = 9"));
    CalcYearlyInvestment(f.ctx);
    for (int row = 1; row <= 11; ++row) expectAmounts(yearly(row), {}, 0);
}

TEST_F(YearlyInvestment, EquipmentAndInstallationFollowTheirPartsShares) {
    setRoot("jidian1", {{"anzhuangheji", 200}, {"shebeiheji", 300}, {"heji", 500}});
    setRoot("jinjie1", {{"anzhuangheji", 40}, {"shebeiheji", 60}, {"heji", 100}});
    setRoot("qita1", {{"heji", 80}});
    // Part two's shares add up to 90 only: the years spread 90 %, the totals keep the whole.
    setShares(2, {30, 30, 30});
    setShares(3, {0, 100});
    setShares(5, {50, 50});
    CalcYearlyInvestment(f.ctx);
    // Installation is 200 × 30 % = 60 in each year of jidian1 plus jinjie1's 40 in year 2. Its
    // total is 200 + 40 = 240, not 180 + 40.
    expectAmounts(yearly(4), {60, 100, 60}, 240);
    expectAmounts(yearly(5), {60, 60, 60}, 200);
    expectAmounts(yearly(6), {0, 40}, 40);
    expectAmounts(yearly(7), {90, 150, 90}, 360);
    expectAmounts(yearly(8), {90, 90, 90}, 300);
    expectAmounts(yearly(9), {0, 60}, 60);
    expectAmounts(yearly(10), {40, 40}, 80);
    // The whole totals B and C, not their halves.
    expectAmounts(yearly(11), {190, 290, 150}, 680);
}

TEST_F(YearlyInvestment, AnEmptyPercentageEmptiesOnlyThatYear) {
    setRoot("jianzhu1", {{"heji", 1000}});
    setShares(1, {50, 20, test::kNull, 30});
    CalcYearlyInvestment(f.ctx);
    for (int row : {1, 2, 11}) {
        // Index 2 is year three and index 8 the row total; row 3 follows part 4's shares, so the
        // empty share does not reach it.
        const QVariantList stored = yearly(row);
        EXPECT_TRUE(stored[2].isNull()) << row;
        EXPECT_DOUBLE_EQ(stored[3].toDouble(), 300) << row;
        EXPECT_DOUBLE_EQ(stored[8].toDouble(), 1000) << row;
    }
    EXPECT_FALSE(yearly(3)[2].isNull());
}

TEST_F(YearlyInvestment, AShortTableIsReportedAndKeepsTheRowsWritten) {
    setRoot("jianzhu1", {{"heji", 1000}});
    db().deleteRow(kYearly, rowAt(kYearly, 11).rowid);
    CalcYearlyInvestment(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().title, QStringLiteral("计算总概算"));
    EXPECT_EQ(f.prompter.asked().front().text, QStringLiteral("计算总概算出错! "));
    expectAmounts(yearly(2), {1000}, 1000);
}

}  // namespace

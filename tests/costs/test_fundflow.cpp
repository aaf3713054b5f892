/*
 * Tests the fund flow calculation one step at a time, each step running on a FundFlowRun over the
 * ScheduleProject fixture's database. LoadFundFlowInputs reads the parameters and the yearly
 * series, CalcWorksPaymentRows writes the works rows, CalcEquipmentPaymentRows the equipment rows,
 * and CalcContingencyAndInterestRows the contingency, interest and dynamic total rows. start
 * builds a run as if the loading step had already run, so each later step can be tested alone with
 * hand-set series. flow(n) gives row n as stored, eight years followed by the total, and
 * expectAmounts compares such a row with the expected years and total.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/database.h"
#include "common/vbnum.h"
#include "costs/fundflow.h"
#include "costs/schedulefixture.h"

using namespace zv;

namespace {

class FundFlowSteps : public test::ScheduleProject {
  protected:
    // The inputs of a run as the first step leaves them: the parameters, the four investment rows
    // and their copies in rows 2, 8 and 16.
    FundFlowRun& start(const ScheduleParameters& x) {
        // Each call replaces run_, so a reference returned by an earlier start refers to a
        // destroyed run once start is called again.
        run_ = std::make_unique<FundFlowRun>(db());
        run_->x = x;
        for (YearSeries* s : {&run_->building, &run_->installation, &run_->equipment, &run_->independent})
            *s = series({}, 0);
        return *run_;
    }
    // Writes building, installation and independent costs to rows 2, 8 and 16, the rows the
    // loading step copies them to.
    void copyWorks() {
        run_->writeRow(2, run_->building);
        run_->writeRow(8, run_->installation);
        run_->writeRow(16, run_->independent);
    }
    std::unique_ptr<FundFlowRun> run_;
};

TEST_F(FundFlowSteps, FirstStepCopiesTheWorksAndIndependentCostsAndRefusesADeliveryPeriodOutsideOneToFour) {
    const QString yearlyTable = QStringLiteral("zongyear");
    // Rows 1 to 11 get amounts tied to their number, x1 = 10 * row and heji = 100 * row with x2
    // left NULL, so each copied row can be told from the others.
    for (int row = 1; row <= 11; ++row)
        db().editRow(yearlyTable, rowAt(yearlyTable, row).rowid,
                     {{"x1", row * 10}, {"x2", test::kNull}, {"x8", row}, {"heji", row * 100}});
    // 0, 5, 2.5 and NULL as parameter 10 each throw ScheduleInputError before anything is written
    // to row 2.
    for (const QVariant& x10 : {QVariant(0), QVariant(5), QVariant(2.5), test::kNull}) {
        setParameters({{10, x10}});
        FundFlowRun run(db());
        EXPECT_THROW(LoadFundFlowInputs(run), ScheduleInputError) << x10.toString().toStdString();
        EXPECT_TRUE(allEmpty(flow(2))) << "nothing is written";
    }
    setParameters({{10, 2.0}});
    FundFlowRun run(db());
    LoadFundFlowInputs(run);
    // Flow row 2 copies yearly row 1, row 8 copies row 4, and row 16 copies row 10.
    for (auto [flowRow, yearlyRow] : {std::pair{2, 1}, std::pair{8, 4}, std::pair{16, 10}})
        EXPECT_EQ(flow(flowRow), yearly(yearlyRow)) << flowRow;
    EXPECT_TRUE(flow(2)[1].isNull()) << "an empty amount stays empty";
    // Equipment comes from yearly row 7, whose x8 was set to 7, so its year 8 holds 7.
    EXPECT_EQ(run.equipment[8].value(), 7);
    EXPECT_DOUBLE_EQ(run.x[4].value(), 6);
}

TEST_F(FundFlowSteps, WorksPaymentsOfTheWorkedExample) {
    // Row 3 holds the advance, 10 % of the 1000 of works, as 50 in years 1 and 2, plus 20 % of the
    // next year's works: 60 + 50, 60 + 50, 40. Row 1 is the works plus rows 3 to 6, so year 1
    // gives 200 + 110 - 10 = 300 and year 4 gives 200 - 40 + 25 = 185.
    FundFlowRun& run = start(parameters({{1, 4}, {6, 10}, {7, 25}, {8, 20}}));
    run.building = series({200, 300, 300, 200}, 1000);
    copyWorks();
    CalcWorksPaymentRows(run);
    expectAmounts(flow(3), {110, 110, 40}, 260);
    expectAmounts(flow(4), {0, -110, -110, -40}, -260);
    expectAmounts(flow(5), {-10, -15}, -25);
    expectAmounts(flow(6), {0, 0, 0, 25}, 25);
    expectAmounts(flow(1), {300, 285, 230, 185}, 1000);
    // Index k of buildingFlow is year k for k = 1 to 8, and index 9 is the total.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(run.buildingFlow[k].value(), flow(1)[k - 1].toDouble());
    // No installation works: every row of the group holds 0.
    for (int row = 7; row <= 12; ++row) expectAmounts(flow(row), {}, 0);
}

TEST_F(FundFlowSteps, WorksPaymentEdgeCases) {
    struct Case {
        const char* what;
        std::vector<double> works;
        ScheduleParameters x;
        std::vector<std::pair<int, std::vector<double>>> rows;  // years 1 to 8, then the total
    };
    const Case cases[] = {
        {"three years: the whole advance in year 1",
         {200, 300, 300, 200},
         parameters({{1, 3}, {6, 10}, {7, 25}, {8, 20}}),
         {{3, {160, 60, 40, 0, 0, 0, 0, 0, 260}}}},
        {"an advance recovered in its crossing year is capped at the advance",
         {200, 800},
         parameters({{1, 2}, {6, 10}, {7, 50}, {8, 0}}),
         // 50 % of the 700 above the threshold would be 350; the advance is 100.
         {{3, {100, 0, 0, 0, 0, 0, 0, 0, 100}},
          {4, {0, -100, 0, 0, 0, 0, 0, 0, -100}},
          {5, {-10, -15, 0, 0, 0, 0, 0, 0, -25}},
          {1, {290, 710, 0, 0, 0, 0, 0, 0, 1000}}}},
        {"works reaching exactly 30 % recover nothing",
         {300, 700},
         parameters({{1, 2}, {6, 10}, {7, 25}, {8, 0}}),
         {{4, {0, -100, 0, 0, 0, 0, 0, 0, -100}}}},
        {"instalments repaying the advance exactly: the next year closes with 0",
         {500, 200, 300},
         parameters({{1, 3}, {6, 10}, {7, 25}, {8, 0}}),
         {{4, {-50, -50, 0, 0, 0, 0, 0, 0, -100}}}},
        {"no construction year: no instalments and no retention",
         {200, 300, 300, 200},
         parameters({{1, 0}, {6, 10}, {7, 25}, {8, 20}}),
         {{3, {160, 60, 40, 0, 0, 0, 0, 0, 260}},
          {4, {0, -60, -60, -40, 0, 0, 0, 0, -160}},
          {5, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {6, {0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"a recovery rate too low: the fund flow keeps what is still open",
         {250, 250, 250, 250},
         parameters({{1, 4}, {6, 20}, {7, 20}, {8, 0}}),
         {{4, {0, -40, -50, -50, 0, 0, 0, 0, -140}},
          {5, {-12.5, -12.5, 0, 0, 0, 0, 0, 0, -25}},
          {1, {337.5, 297.5, 200, 225, 0, 0, 0, 0, 1060}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FundFlowRun& run = start(c.x);
        double total = 0;
        // The total handed to series is the plain sum of the works.
        for (double w : c.works) total += w;
        run.building = series(c.works, total);
        copyWorks();
        CalcWorksPaymentRows(run);
        for (const auto& [row, expected] : c.rows) {
            SCOPED_TRACE(row);
            // The first eight values are years 1 to 8 and the ninth is the row's total.
            expectAmounts(flow(row), {expected.begin(), expected.begin() + 8}, expected[8]);
        }
    }
}

TEST_F(FundFlowSteps, AnEmptyPeriodOrAPeriodBeyondEightYearsEndsTheRun) {
    // Periods of 9 and 12 years throw.
    for (const double x1 : {9.0, 12.0}) {
        FundFlowRun& run = start(parameters({{1, x1}, {6, 10}, {7, 1}, {8, 0}}));
        run.building = series({100, 100, 100, 100, 100, 100, 100, 100}, 800);
        copyWorks();
        EXPECT_THROW(CalcWorksPaymentRows(run), std::exception) << x1;
    }
    // Row 3 is stored before the empty period stops the run: the advance, 10 % of 500, is split 25
    // and 25, and year 1 adds 60, 20 % of year 2's 300.
    FundFlowRun& run = start(parameters({{6, 10}, {7, 25}, {8, 20}}));
    run.x[1] = vb::Num();
    run.building = series({200, 300}, 500);
    copyWorks();
    EXPECT_THROW(CalcWorksPaymentRows(run), std::exception);
    expectAmounts(flow(3), {25 + 60, 25}, 110);  // stored before the recovery failed, advance split
}

TEST_F(FundFlowSteps, EquipmentPayments) {
    struct Case {
        const char* what;
        std::vector<double> equipment;
        ScheduleParameters x;
        std::vector<double> main, rest, both;  // years 1 to 8, then the total
    };
    // The year 5 case traced: with d = 4, shares 0.15, 0.25, 0.10, 0.10, 0.30 and 0.10 fall in
    // years 1 to 6, and the five-year period folds year 6's 100 into year 5's 300, giving 400.
    const Case cases[] = {
        {"two-year delivery, folded into year 3",
         {100, 200, 100},
         parameters({{1, 3}, {9, 60}, {10, 2}}),
         {111, 81, 48, 0, 0, 0, 0, 0, 240},
         {52, 74, 34, 0, 0, 0, 0, 0, 160},
         {163, 155, 82, 0, 0, 0, 0, 0, 400}},
        {"four-year delivery of year 5",
         {0, 0, 0, 0, 1000},
         parameters({{1, 5}, {9, 100}, {10, 4}}),
         {150, 250, 100, 100, 400, 0, 0, 0, 1000},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {150, 250, 100, 100, 400, 0, 0, 0, 1000}},
        {"one-year delivery in a one-year period",
         {1000},
         parameters({{1, 1}, {9, 100}, {10, 1}}),
         {1000, 0, 0, 0, 0, 0, 0, 0, 1000},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1000, 0, 0, 0, 0, 0, 0, 0, 1000}},
        {"eight years: nothing folded",
         {0, 0, 0, 0, 0, 0, 100, 100},
         parameters({{1, 8}, {9, 100}, {10, 1}}),
         {0, 0, 0, 0, 0, 15, 90, 95, 200},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 15, 90, 95, 200}},
        {"seven years: year 8 folded into year 7",
         {0, 0, 0, 0, 0, 0, 100, 100},
         parameters({{1, 7}, {9, 100}, {10, 1}}),
         {0, 0, 0, 0, 0, 15, 185, 0, 200},
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 15, 185, 0, 200}},
        {"three-year delivery of 40 % main equipment",
         {100, 200, 100},
         parameters({{1, 3}, {9, 40}, {10, 3}}),
         // m = 40, 80, 40: 36 + 40 + 16, 4 + 32 + 4, 8 + 16, 4; year 4 folded into year 3.
         {92, 40, 28, 0, 0, 0, 0, 0, 160},
         // r = 60, 120, 60: 60 + 18, 102 + 9, 51.
         {78, 111, 51, 0, 0, 0, 0, 0, 240},
         {170, 151, 79, 0, 0, 0, 0, 0, 400}},
        {"no main equipment",
         {100, 200, 100},
         parameters({{1, 3}, {9, 0}, {10, 3}}),
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         {130, 185, 85, 0, 0, 0, 0, 0, 400},
         {130, 185, 85, 0, 0, 0, 0, 0, 400}},
    };
    const auto expectRow = [this](int row, const std::vector<double>& expected) {
        SCOPED_TRACE(row);
        expectAmounts(flow(row), {expected.begin(), expected.begin() + 8}, expected[8]);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FundFlowRun& run = start(c.x);
        run.equipment = series(c.equipment, 0);
        CalcEquipmentPaymentRows(run);
        expectRow(14, c.main);
        expectRow(15, c.rest);
        expectRow(13, c.both);
        // Index 9 of equipmentFlow is the total of row 13.
        EXPECT_NEAR(run.equipmentFlow[9].value(), c.both[8], 1e-9);
    }
}

TEST_F(FundFlowSteps, EachDeliveryPeriodPaysAYearsMainEquipmentByItsSchedule) {
    // The shares of year j's main equipment paid in years j - d .. j + 1, earliest first; what falls
    // before year 1 is paid in year 1 and what falls after year 8 in year 8.
    const std::vector<double> schedules[4] = {{0.15, 0.75, 0.10},
                                              {0.15, 0.25, 0.50, 0.10},
                                              {0.15, 0.25, 0.10, 0.40, 0.10},
                                              {0.15, 0.25, 0.10, 0.10, 0.30, 0.10}};
    for (int d = 1; d <= 4; ++d) {
        for (int j = 1; j <= 8; ++j) {
            SCOPED_TRACE(testing::Message() << "delivery " << d << ", equipment of year " << j);
            std::vector<double> expected(8, 0);
            const std::vector<double>& shares = schedules[d - 1];
            for (size_t t = 0; t < shares.size(); ++t) {
                // Years outside 1 to 8 are clamped: for d = 2 and j = 1 the shares 0.15, 0.25 and
                // 0.50 all land in year 1 as 900, and 0.10 in year 2 as 100.
                const int year = std::clamp(j - d + static_cast<int>(t), 1, 8);
                expected[size_t(year - 1)] += 1000 * shares[t];
            }
            // Eight years: nothing is folded.
            FundFlowRun& run = start(parameters({{1, 8}, {9, 100}, {10, d}}));
            std::vector<double> equipment(8, 0);
            equipment[size_t(j - 1)] = 1000;
            run.equipment = series(equipment, 0);
            CalcEquipmentPaymentRows(run);
            expectAmounts(flow(14), expected, 1000);
            expectAmounts(flow(15), {}, 0);
        }
    }
}

TEST_F(FundFlowSteps, ContingenciesAndInterestOfTheWorkedExample) {
    // Static totals of 100, 300 and 200 from the building works alone, no basic contingency.
    FundFlowRun& run = start(parameters({{1, 3}, {2, 0}, {3, 5}, {4, 6.5}, {5, 60}}));
    run.buildingFlow = series({100, 300, 200}, 600);
    run.installationFlow = run.equipmentFlow = series({}, 0);
    CalcContingencyAndInterestRows(run);
    expectAmounts(flow(17), {100, 300, 200}, 600);
    expectAmounts(flow(18), {}, 0);
    expectAmounts(flow(19), {100, 300, 200}, 600);
    // Price contingency is the static amount times (1 + 5 %)^year - 1: 100 * 0.05 = 5, 300 *
    // 0.1025 = 30.75 and 200 * 0.157625 = 31.525. Row 19 is row 17 plus row 18.
    expectAmounts(flow(20), {5, 30.75, 31.525}, 67.275);
    // Bases 31.5, 164.2725 and 343.6327 (from 343.6327125); later years draw no interest.
    expectAmounts(flow(21), {2.0475, 10.6777125, 22.3361255}, 35.061338);
    // The dynamic total: interest + static total + price contingency, kept as a single.
    // 2.0475 + 100 + 5 = 107.0475; 10.6777125 + 300 + 30.75 = 341.4277125;
    // 22.3361255 + 200 + 31.525 = 253.8611255; total 600 + 35.061338 + 67.275 = 702.336338.
    const QVariantList dynamic = flow(22);
    EXPECT_EQ(dynamic[0].toDouble(), double(107.0475f));
    EXPECT_EQ(dynamic[1].toDouble(), double(341.4277125f));
    EXPECT_EQ(dynamic[2].toDouble(), double(253.8611255f));
    for (int n = 3; n < 8; ++n) EXPECT_EQ(dynamic[n].toDouble(), 0) << n;
    EXPECT_EQ(dynamic[8].toDouble(), double(702.336338f));
    // Index 9 of interest holds the row 21 total.
    EXPECT_EQ(run.interest[9].value(), flow(21)[8].toDouble());

    // One year: the interest of half the first loan.
    FundFlowRun& oneYear = start(parameters({{1, 1}, {2, 0}, {3, 5}, {4, 6.5}, {5, 60}}));
    oneYear.buildingFlow = series({100}, 100);
    oneYear.installationFlow = oneYear.equipmentFlow = series({}, 0);
    CalcContingencyAndInterestRows(oneYear);
    // With a one-year period only the year-1 interest is drawn, so the total equals that year.
    expectAmounts(flow(21), {2.0475}, 2.0475);
}

TEST_F(FundFlowSteps, IndependentCostsAndTheDynamicTotalAreSingles) {
    // Parameter 2 is a 10 % basic contingency on the independent cost 10000000.37; stored as
    // singles, rows 17 and 22 round to 10000000 and 11000000.
    FundFlowRun& run = start(parameters({{1, 1}, {2, 10}, {3, 0}, {4, 0}, {5, 0}}));
    run.independent = series({10000000.37}, 10000000.37);
    run.buildingFlow = run.installationFlow = run.equipmentFlow = series({}, 0);
    CalcContingencyAndInterestRows(run);
    EXPECT_EQ(flow(17)[0].toDouble(), 10000000);
    EXPECT_NEAR(flow(18)[0].toDouble(), 1000000.037, 1e-6) << "the contingency takes the amount as it is";
    EXPECT_NEAR(flow(19)[0].toDouble(), 11000000.037, 1e-6);
    EXPECT_EQ(flow(22)[0].toDouble(), 11000000);
    EXPECT_EQ(run.dynamicTotal[9].value(), 11000000);

    // An empty independent cost ends the run before row 17.
    FundFlowRun& empty = start(parameters({{1, 1}, {2, 10}, {3, 0}, {4, 0}, {5, 0}}));
    // x1 is cleared first, so a null in row 17 after the throw shows the step wrote nothing there.
    db().exec(QStringLiteral("UPDATE zongliuliang SET x1 = NULL"));
    empty.independent[3] = vb::Num();
    empty.buildingFlow = empty.installationFlow = empty.equipmentFlow = series({}, 0);
    EXPECT_THROW(CalcContingencyAndInterestRows(empty), std::exception);
    EXPECT_TRUE(flow(17)[0].isNull());
}

}  // namespace

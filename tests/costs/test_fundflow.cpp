#include <gtest/gtest.h>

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
        run_ = std::make_unique<FundFlowRun>(db());
        run_->x = x;
        for (YearSeries* s : {&run_->building, &run_->installation, &run_->equipment, &run_->independent})
            *s = series({}, 0);
        return *run_;
    }
    void copyWorks() {
        run_->writeRow(2, run_->building);
        run_->writeRow(8, run_->installation);
        run_->writeRow(16, run_->independent);
    }
    std::unique_ptr<FundFlowRun> run_;
};

TEST_F(FundFlowSteps, FirstStepCopiesTheWorksAndIndependentCostsAndRefusesADeliveryPeriodOutsideOneToFour) {
    const QString yearlyTable = QStringLiteral("zongyear");
    for (int row = 1; row <= 11; ++row)
        db().editRow(yearlyTable, rowAt(yearlyTable, row).rowid,
                     {{"x1", row * 10}, {"x2", test::kNull}, {"x8", row}, {"heji", row * 100}});
    for (const QVariant& x10 : {QVariant(0), QVariant(5), QVariant(2.5), test::kNull}) {
        setParameters({{10, x10}});
        FundFlowRun run(db());
        EXPECT_THROW(LoadFundFlowInputs(run), ScheduleInputError) << x10.toString().toStdString();
        EXPECT_TRUE(allEmpty(flow(2))) << "nothing is written";
    }
    setParameters({{10, 2.0}});
    FundFlowRun run(db());
    LoadFundFlowInputs(run);
    for (auto [flowRow, yearlyRow] : {std::pair{2, 1}, std::pair{8, 4}, std::pair{16, 10}})
        EXPECT_EQ(flow(flowRow), yearly(yearlyRow)) << flowRow;
    EXPECT_TRUE(flow(2)[1].isNull()) << "an empty amount stays empty";
    EXPECT_EQ(run.equipment[8].value(), 7);
    EXPECT_DOUBLE_EQ(run.x[4].value(), 6);
}

TEST_F(FundFlowSteps, WorksPaymentsOfTheWorkedExample) {
    FundFlowRun& run = start(parameters({{1, 4}, {6, 10}, {7, 25}, {8, 20}}));
    run.building = series({200, 300, 300, 200}, 1000);
    copyWorks();
    CalcWorksPaymentRows(run);
    expectAmounts(flow(3), {110, 110, 40}, 260);
    expectAmounts(flow(4), {0, -110, -110, -40}, -260);
    expectAmounts(flow(5), {-10, -15}, -25);
    expectAmounts(flow(6), {0, 0, 0, 25}, 25);
    expectAmounts(flow(1), {300, 285, 230, 185}, 1000);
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
        for (double w : c.works) total += w;
        run.building = series(c.works, total);
        copyWorks();
        CalcWorksPaymentRows(run);
        for (const auto& [row, expected] : c.rows) {
            SCOPED_TRACE(row);
            expectAmounts(flow(row), {expected.begin(), expected.begin() + 8}, expected[8]);
        }
    }
}

TEST_F(FundFlowSteps, AnEmptyPeriodOrAPeriodBeyondEightYearsEndsTheRun) {
    for (const double x1 : {9.0, 12.0}) {
        FundFlowRun& run = start(parameters({{1, x1}, {6, 10}, {7, 1}, {8, 0}}));
        run.building = series({100, 100, 100, 100, 100, 100, 100, 100}, 800);
        copyWorks();
        EXPECT_THROW(CalcWorksPaymentRows(run), std::exception) << x1;
    }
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
        EXPECT_NEAR(run.equipmentFlow[9].value(), c.both[8], 1e-9);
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
    expectAmounts(flow(20), {5, 30.75, 31.525}, 67.275);
    // Bases 31.5, 164.2725 and 343.6327 (from 343.6327125); later years draw no interest.
    expectAmounts(flow(21), {2.0475, 10.6777125, 22.3361255}, 35.061338);
    // The dynamic total takes the interest as stored, and is a single.
    const QVariantList dynamic = flow(22);
    const QVariantList interest = flow(21);
    const QVariantList price = flow(20);
    const double statics[] = {100, 300, 200};
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(dynamic[n].toDouble(),
                  vb::widenSingle(vb::toSingle((interest[n].toDouble() + statics[n]) + price[n].toDouble())))
            << n;
    EXPECT_EQ(dynamic[8].toDouble(),
              vb::widenSingle(vb::toSingle((600 + interest[8].toDouble()) + price[8].toDouble())));
    EXPECT_EQ(run.interest[9].value(), flow(21)[8].toDouble());

    // One year: the interest of half the first loan.
    FundFlowRun& oneYear = start(parameters({{1, 1}, {2, 0}, {3, 5}, {4, 6.5}, {5, 60}}));
    oneYear.buildingFlow = series({100}, 100);
    oneYear.installationFlow = oneYear.equipmentFlow = series({}, 0);
    CalcContingencyAndInterestRows(oneYear);
    expectAmounts(flow(21), {2.0475}, 2.0475);
}

TEST_F(FundFlowSteps, IndependentCostsAndTheDynamicTotalAreSingles) {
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
    db().exec(QStringLiteral("UPDATE zongliuliang SET x1 = NULL"));
    empty.independent[3] = vb::Num();
    empty.buildingFlow = empty.installationFlow = empty.equipmentFlow = series({}, 0);
    EXPECT_THROW(CalcContingencyAndInterestRows(empty), std::exception);
    EXPECT_TRUE(flow(17)[0].isNull());
}

}  // namespace

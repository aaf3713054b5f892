/*
 * Runs CalcLabourRates on the man table of labour.mdb and checks what it stores for each grade
 * row. The p columns get formulas with placeholders replaced by values already computed, the j
 * columns get values rounded to three decimals, the group items j1, j3 and j8 get sums, and price2
 * gets either the hour rate or the forced price1. setFormulas writes a grade's fourteen s
 * formulas, with defaults that make the day and hour items plain sums of the groups. markOld and
 * expectOld stamp rows so that rows a failed run leaves alone can be recognised. The failure cases
 * expect one critical message, rows before the failing one written, and the failing row and those
 * after it unchanged.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <map>

#include "common/database.h"
#include "common/prompter.h"
#include "prices/labourrates.h"
#include "support/fixtures.h"

using namespace zv;

namespace {

const QString kTable = QStringLiteral("man");
// Items with formulas of their own. Items 1, 3 and 8 are the group totals, and {1}, {2} and {3}
// stand for j1, j3 and j8.
const int kFormulaItems[] = {2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// Column names for item k: s holds the formula, p the formula with values put in, and j the value.
QString s(int k) {
    return QStringLiteral("s%1").arg(k);
}
QString p(int k) {
    return QStringLiteral("p%1").arg(k);
}
QString j(int k) {
    return QStringLiteral("j%1").arg(k);
}

class LabourRatesTest : public ::testing::Test {
  protected:
    void SetUp() override { f.openProject(QStringLiteral("labour.mdb")); }
    Database& db() { return *f.ctx.ProjectDatabase; }
    std::vector<Row> rows() { return db().readAll(kTable); }
    // grade is 1-based.
    Row row(int grade) { return rows().at(grade - 1); }

    // Gives a grade the formulas named and 0 for every other item, with the usual day and hour rates.
    void setFormulas(int grade, const std::map<int, QVariant>& formulas, const QVariant& forced = 0.0) {
        FieldValues values;
        for (int k : kFormulaItems) {
            QVariant text = QStringLiteral("0");
            // The defaults keep day = sum of groups and hour = day / 8, so a test names only the
            // items it checks.
            if (k == 16) text = QStringLiteral("{1}+{2}+{3}");
            if (k == 17) text = QStringLiteral("({1}+{2}+{3})/8");
            // A named formula overrides a default, including items 16 and 17, and may be a null or
            // empty value.
            if (const auto it = formulas.find(k); it != formulas.end()) text = it->second;
            values.emplace_back(s(k), text);
        }
        // price1 is the forced rate. Both 0.0 and null mean none.
        values.emplace_back(QStringLiteral("price1"), forced);
        db().editRow(kTable, row(grade).rowid, values);
    }
    // Marks what a grade holds, so that a row the run leaves alone can be told.
    void markOld(int grade) {
        FieldValues values;
        // Every p and j from 1 to 17, group items included, gets a value no run would compute.
        for (int k = 1; k <= 17; ++k) {
            values.emplace_back(p(k), QStringLiteral("old"));
            values.emplace_back(j(k), -1.0);
        }
        values.emplace_back(QStringLiteral("price2"), -1.0);
        db().editRow(kTable, row(grade).rowid, values);
    }
    void expectOld(int grade) {
        const Row r = row(grade);
        for (int k = 1; k <= 17; ++k) {
            EXPECT_EQ(r.value(p(k)).toString(), QStringLiteral("old")) << grade << " p" << k;
            EXPECT_EQ(r.value(j(k)).toDouble(), -1.0) << grade << " j" << k;
        }
        EXPECT_EQ(r.value(QStringLiteral("price2")).toDouble(), -1.0) << grade;
    }

    // The prompter records each message the run raises, so tests can count them.
    test::ContextFixture f;
};

TEST_F(LabourRatesTest, BasicWageAndRegionalAllowanceOfTheWorkedExample) {
    setFormulas(1, {{2, QStringLiteral("500")}, {4, QStringLiteral("{1}*0.1")}});
    CalcLabourRates(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    const Row r = row(1);
    EXPECT_EQ(r.value(p(2)).toString(), QStringLiteral("500"));
    // The basic-wage group j1 equals its single item j2.
    EXPECT_EQ(r.value(j(1)).toDouble(), 500);
    EXPECT_EQ(r.value(j(2)).toDouble(), 500);
    EXPECT_EQ(r.value(p(4)).toString(), QStringLiteral("500*0.1"));
    EXPECT_EQ(r.value(j(4)).toDouble(), 50);
    // The auxiliary group j3 is j4 + j5 + j6 + j7, here 50 + 0 + 0 + 0.
    EXPECT_EQ(r.value(j(3)).toDouble(), 50);
    EXPECT_EQ(r.value(p(9)).toString(), QStringLiteral("0"));
    EXPECT_EQ(r.value(j(8)).toDouble(), 0);
    // {1}, {2} and {3} become j1, j3 and j8: 500, 50 and 0.
    EXPECT_EQ(r.value(p(16)).toString(), QStringLiteral("500+50+0"));
    EXPECT_EQ(r.value(j(16)).toDouble(), 550);
    EXPECT_EQ(r.value(p(17)).toString(), QStringLiteral("(500+50+0)/8"));
    // 550 / 8 = 68.75 is already exact at three decimals.
    EXPECT_EQ(r.value(j(17)).toDouble(), 68.75);
    EXPECT_EQ(r.value(QStringLiteral("price2")).toDouble(), 68.75);
    // The group items have no formula of their own: their texts are not written.
    for (int k : {1, 3, 8}) EXPECT_TRUE(r.isNull(p(k))) << k;
    // No override cursor is left set after the run.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(LabourRatesTest, LaterFormulasSeeTheRoundedValuesAsPlainDecimalText) {
    setFormulas(2, {{2, QStringLiteral("1/3")},
                    {4, QStringLiteral("{1}*3")},
                    {5, QStringLiteral("{1}/7")},
                    {9, QStringLiteral("({1}+{2})*0.14")}});
    CalcLabourRates(f.ctx);
    const Row r = row(2);
    // 1/3 is stored as 0.333, and 0.333 is what every later text of the row carries.
    EXPECT_EQ(r.value(j(1)).toDouble(), 0.333);
    EXPECT_EQ(r.value(j(2)).toDouble(), 0.333);
    // Values go in as text without a leading zero, so 0.333 becomes .333.
    EXPECT_EQ(r.value(p(4)).toString(), QStringLiteral(".333*3"));
    EXPECT_EQ(r.value(j(4)).toDouble(), 0.999);
    EXPECT_EQ(r.value(p(5)).toString(), QStringLiteral(".333/7"));
    EXPECT_EQ(r.value(j(5)).toDouble(), 0.048);  // 0.047571…
    // j3 is the unrounded sum of its items. Here it is exactly 1.047 only to the extent that the
    // two doubles add to it.
    EXPECT_EQ(r.value(j(3)).toDouble(), 0.999 + 0.048);
    // {2} carries j3 = 0.999 + 0.048 = 1.047.
    EXPECT_EQ(r.value(p(9)).toString(), QStringLiteral("(.333+1.047)*0.14"));
    EXPECT_EQ(r.value(j(9)).toDouble(), 0.193);  // 0.1932
    EXPECT_EQ(r.value(j(8)).toDouble(), 0.193);
    EXPECT_EQ(r.value(p(16)).toString(), QStringLiteral(".333+1.047+.193"));
    // .333 + 1.047 + .193 = 1.573.
    EXPECT_EQ(r.value(j(16)).toDouble(), 1.573);
    EXPECT_EQ(r.value(p(17)).toString(), QStringLiteral("(.333+1.047+.193)/8"));
    EXPECT_EQ(r.value(j(17)).toDouble(), 0.197);  // 0.196625
    EXPECT_EQ(r.value(QStringLiteral("price2")).toDouble(), 0.197);
}

TEST_F(LabourRatesTest, EveryOccurrenceOfAPlaceholderIsReplacedAndNegativesKeepTheirSign) {
    setFormulas(1, {{2, QStringLiteral("-0.5")},
                    {4, QStringLiteral("{1}*{1}")},
                    {7, QStringLiteral("Abs({1})+{1}")},
                    {12, QStringLiteral("{2}-{1}-{2}")}});
    CalcLabourRates(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    const Row r = row(1);
    // The sign stays and no parentheses are added, so -.5 * -.5 gives 0.25.
    EXPECT_EQ(r.value(p(4)).toString(), QStringLiteral("-.5*-.5"));
    EXPECT_EQ(r.value(j(4)).toDouble(), 0.25);
    EXPECT_EQ(r.value(p(7)).toString(), QStringLiteral("Abs(-.5)+-.5"));
    // Abs(-.5) + -.5 = 0.
    EXPECT_EQ(r.value(j(7)).toDouble(), 0);
    // In item 12, {1} is j1 = -0.5 and {2} is j3 = 0.25 + 0 + 0 + 0, so .25 - (-.5) - .25 = 0.5.
    EXPECT_EQ(r.value(p(12)).toString(), QStringLiteral(".25--.5-.25"));
    EXPECT_EQ(r.value(j(12)).toDouble(), 0.5);
}

TEST_F(LabourRatesTest, AuxiliaryWagesAreAPlainSumAndSurchargesAreRoundedAfterSumming) {
    setFormulas(3, {{4, QStringLiteral("0.1")},
                    {5, QStringLiteral("0.2")},
                    {9, QStringLiteral("0.1")},
                    {10, QStringLiteral("0.2")}});
    CalcLabourRates(f.ctx);
    const Row r = row(3);
    EXPECT_EQ(r.value(j(3)).toDouble(), 0.1 + 0.2);
    EXPECT_NE(r.value(j(3)).toDouble(), 0.3) << "0.1 + 0.2 is 0.30000000000000004 in binary";
    // The surcharge group is rounded after summing, so 0.1 + 0.2 becomes exactly 0.3.
    EXPECT_EQ(r.value(j(8)).toDouble(), 0.3);
    // The placeholder carries the sum at 15 significant digits.
    EXPECT_EQ(r.value(p(16)).toString(), QStringLiteral("0+.3+.3"));
    // 0 + 0.3 + 0.3 = 0.6.
    EXPECT_EQ(r.value(j(16)).toDouble(), 0.6);
}

TEST_F(LabourRatesTest, ForcedRateReplacesTheCalculatedOneUnroundedAndEmptyMeansNone) {
    struct Case {
        QVariant forced;
        double rate;
    };
    const Case cases[] = {
        {0.0, 68.75}, {QVariant(QMetaType(QMetaType::Double)), 68.75}, {12.5, 12.5}, {12.3456, 12.3456}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced.toString().toStdString());
        setFormulas(4, {{2, QStringLiteral("500")}, {4, QStringLiteral("{1}*0.1")}}, c.forced);
        CalcLabourRates(f.ctx);
        const Row r = row(4);
        EXPECT_EQ(r.value(j(17)).toDouble(), 68.75) << "the calculated rate is kept beside a forced one";
        EXPECT_FALSE(r.isNull(QStringLiteral("price2")));
        EXPECT_EQ(r.value(QStringLiteral("price2")).toDouble(), c.rate);
        // price1 keeps what was given, so null stays null.
        EXPECT_EQ(r.isNull(QStringLiteral("price1")), c.forced.isNull()) << "the forced rate is not written";
    }
    EXPECT_TRUE(f.prompter.asked().empty());
}

TEST_F(LabourRatesTest, AFailingRowStopsTheRunAndKeepsItselfAndTheRowsAfterIt) {
    struct Case {
        int item;
        QVariant formula;
    };
    // Each case puts one bad formula into grade 3 only.
    const Case cases[] = {
        {4, QStringLiteral("{2}*1")},                   // {2} is not the regional allowance's
        {2, QStringLiteral("{1}")},                     // the basic wage takes no placeholder
        {9, QStringLiteral("({1}+{2})*{3}")},           // {3} only in the day and hour rates
        {10, QVariant(QMetaType(QMetaType::QString))},  // no formula at all
        {11, QString()},
        {17, QStringLiteral("({1}+{2}+{3})/0")},
        {5, QStringLiteral("2*")},
        {16, QStringLiteral("gongzi+1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("s%1 = %2").arg(c.item).arg(c.formula.toString()).toStdString());
        f.prompter.clear();
        // setFormulas changes only the s items and price1, so these marks on p, j and price2
        // survive until the run writes them.
        for (int grade = 1; grade <= 4; ++grade) markOld(grade);
        // The expected hour rates of the rows before the failure: 400 / 8 = 50 for grade 1 and 8 /
        // 8 = 1 for grade 2.
        setFormulas(1, {{2, QStringLiteral("400")}});
        setFormulas(2, {{2, QStringLiteral("8")}});
        std::map<int, QVariant> failing{{2, QStringLiteral("500")}};
        // Replaces the named item, so the item-2 case overrides the basic wage of 500.
        failing[c.item] = c.formula;
        setFormulas(3, failing);
        setFormulas(4, {{2, QStringLiteral("300")}});

        CalcLabourRates(f.ctx);

        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& asked = f.prompter.asked().front();
        EXPECT_EQ(asked.title, QStringLiteral("人工单价计算"));
        EXPECT_EQ(asked.text, QStringLiteral("人工单价计算出错,请检查人工输入！"));
        EXPECT_EQ(asked.icon, Prompter::Icon::Critical);
        EXPECT_EQ(asked.buttons, Prompter::Buttons::Ok);
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(row(1).value(QStringLiteral("price2")).toDouble(), 50);
        EXPECT_EQ(row(2).value(QStringLiteral("price2")).toDouble(), 1);
        EXPECT_EQ(row(2).value(p(17)).toString(), QStringLiteral("(8+0+0)/8"));
        expectOld(3);
        expectOld(4);
    }
}

TEST_F(LabourRatesTest, NoRowsToComputeIsAFailureToo) {
    // An empty table must also raise the error message.
    db().deleteAll(kTable);
    CalcLabourRates(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    EXPECT_EQ(f.prompter.asked().front().text, QStringLiteral("人工单价计算出错,请检查人工输入！"));
    EXPECT_FALSE(QApplication::overrideCursor());
}

// The template's formulas follow the 2002 chain for hub works in a class-6 wage area. 工长 by hand:
// basic wage 550 × 12 ÷ 251 × 1.068 = 28.0829 → 28.083; construction allowance
// 5.3 × 365 × 0.95 ÷ 251 × 1.068 = 7.8198 → 7.820; night meals 4 × 0.3 = 1.2; holiday overtime
// 28.083 × 30 ÷ 251 × 0.35 = 1.1748 → 1.175; auxiliary wages 0 + 7.82 + 1.2 + 1.175 = 10.195;
// surcharges of 38.278: 5.359 + 0.766 + 7.656 + 1.531 + 0.574 + 0.766 + 1.914 = 18.566;
// day 28.083 + 10.195 + 18.566 = 56.844; hour 56.844 ÷ 8 = 7.1055 → 7.106.
TEST_F(LabourRatesTest, TheTemplateHoldsWhatItsFormulasGive) {
    // The template holds exactly four grade rows.
    const std::vector<Row> before = rows();
    ASSERT_EQ(before.size(), 4u);
    CalcLabourRates(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    const std::vector<Row> after = rows();
    // Every column is unchanged after the run, so the template already stores what its formulas
    // compute.
    for (size_t i = 0; i < 4; ++i)
        for (int c = 0; c < before[i].record.count(); ++c)
            EXPECT_EQ(after[i].record.value(c), before[i].record.value(c))
                << "grade " << i + 1 << " " << before[i].record.fieldName(c).toStdString();

    const Row foreman = after[0];
    // The holiday item puts in j1 = 28.083 for {1}.
    EXPECT_EQ(foreman.value(p(7)).toString(), QStringLiteral("28.083*3*10/251*0.35"));
    EXPECT_EQ(foreman.value(p(9)).toString(), QStringLiteral("(28.083+10.195)*0.14"));
    EXPECT_EQ(foreman.value(j(8)).toDouble(), 18.566);
    EXPECT_EQ(foreman.value(j(16)).toDouble(), 56.844);
    // Hour rates of the four grades in row order.
    const double rates[] = {7.106, 6.612, 5.624, 4.341};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i].value(QStringLiteral("price2")).toDouble(), rates[i]) << i;
}

}  // namespace

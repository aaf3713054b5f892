#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "costs/partcosts.h"
#include "costsfixture.h"
#include "support/failingreads.h"

using namespace zv;
using namespace zv::test;

namespace {

class IndependentCostsTest : public PartCostProject {
  protected:
    void SetUp() override {
        PartCostProject::SetUp();
        // Staff-cost formulas worth 0 but for the two basic wages (120 and 88): D = 208.
        QStringList sets;
        for (int k : {5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
            sets << QStringLiteral("s%1 = '0'").arg(k);
        db().exec(QStringLiteral("UPDATE jingchangfeiyong SET s2 = '120', s3 = '80+8', ") + sets.join(u','));
    }
    void setStaffFormula(int k, const QVariant& formula) {
        db().exec(QStringLiteral("UPDATE jingchangfeiyong SET s%1 = ?").arg(k), {formula});
    }
    Row staff() { return db().readAll(QStringLiteral("jingchangfeiyong")).front(); }
    // What a run writes: the substituted texts, the values and the total.
    QStringList staffResults() {
        const Row row = staff();
        QStringList out;
        for (int i = 0; i < row.record.count(); ++i)
            if (!row.record.fieldName(i).startsWith(u's')) out << row.record.value(i).toString();
        return out;
    }
    // Root rows of the other parts' results as their last runs left them.
    void setRoot(const char* table, FieldValues values) {
        values.emplace_back(QStringLiteral("number"), QStringLiteral("1"));
        db().addRow(QString::fromLatin1(table), values);
    }
    QString printedFormula(const char* name) {
        return rowWhere(QStringLiteral("qita1"), QStringLiteral("name"), QString::fromUtf8(name))
            .value("gongshi")
            .toString();
    }
    double printedAmount(const char* name) {
        return rowWhere(QStringLiteral("qita1"), QStringLiteral("name"), QString::fromUtf8(name))
            .value("heji")
            .toDouble();
    }
};

TEST_F(IndependentCostsTest, StaffCostGroupsReadTheStoredTotalsOfTheGroupsBefore) {
    setStaffFormula(5, QStringLiteral("{1}/20"));
    setStaffFormula(6, QStringLiteral("{1}/10+{1}/50"));
    setStaffFormula(10, QStringLiteral("12.3456"));
    setStaffFormula(11, QStringLiteral("{2}-{1}"));
    setStaffFormula(18, QStringLiteral("{3}"));
    setStaffFormula(19, QStringLiteral("{4}*2"));
    CalcOwnerStaffCost(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    const Row row = staff();
    EXPECT_EQ(row.value("p2").toString(), QStringLiteral("120"));
    EXPECT_EQ(row.value("p3").toString(), QStringLiteral("80+8"));
    EXPECT_EQ(row.value("j1").toDouble(), 208);
    EXPECT_EQ(row.value("p5").toString(), QStringLiteral("208/20"));
    EXPECT_EQ(row.value("j5").toDouble(), 10.4);
    EXPECT_EQ(row.value("p6").toString(), QStringLiteral("208/10+208/50"));
    EXPECT_EQ(row.value("j6").toDouble(), 24.96);
    EXPECT_DOUBLE_EQ(row.value("j4").toDouble(), 35.36);
    EXPECT_EQ(row.value("j10").toDouble(), 12.35);
    EXPECT_EQ(row.value("p11").toString(), QStringLiteral("35.36-208"));
    EXPECT_EQ(row.value("j11").toDouble(), -172.64);
    EXPECT_EQ(row.value("p18").toString(), QStringLiteral("-160.29"));
    EXPECT_EQ(row.value("p19").toString(), QStringLiteral("-160.29*2"));
    EXPECT_DOUBLE_EQ(row.value("price2").toDouble(), 208 + 35.36 - 160.29 - 160.29 - 320.58);
    EXPECT_EQ(row.value("s5").toString(), QStringLiteral("{1}/20"));
}

TEST_F(IndependentCostsTest, AStaffFormulaThatFailsStoresNothingAndTheIndependentCostsGoOn) {
    CalcOwnerStaffCost(f.ctx);
    const QStringList before = staffResults();
    addRows(QStringLiteral("qita"), {item("人员经常费", {{"gongshi", "D"}})});
    for (const auto& [k, formula] : std::vector<std::pair<int, QVariant>>{{2, QStringLiteral("{1}")},
                                                                          {5, QStringLiteral("{2}")},
                                                                          {10, QStringLiteral("{3}")},
                                                                          {18, QStringLiteral("{4}")},
                                                                          {19, kNull},
                                                                          {3, QStringLiteral("")}}) {
        SCOPED_TRACE(k);
        setStaffFormula(k, formula);
        f.prompter.clear();
        CalcIndependentCosts(f.ctx);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("建设单位人员经常费计算"));
        EXPECT_EQ(f.prompter.asked()[0].text, QStringLiteral("建设单位人员经常费用计算出错,请检查输入！"));
        EXPECT_EQ(staffResults(), before);
        // D is the total of the last run that succeeded.
        EXPECT_EQ(printedAmount("人员经常费"), 208);
        setStaffFormula(k, QStringLiteral("0"));
        setStaffFormula(2, QStringLiteral("120"));
        setStaffFormula(3, QStringLiteral("80+8"));
    }
}

TEST_F(IndependentCostsTest, FormulasTakeTheLettersAsRoundedAmountsWithStrsBlank) {
    setRoot("jianzhu1", {{"heji", 800.0}});
    setRoot("jidian1", {{"heji", 0.0}, {"anzhuangheji", 12.5}, {"shebeiheji", -20.4}});
    // Part three never ran; part four's total is empty and counts 0.
    setRoot("linshi1", {{"heji", kNull}});
    addRows(QStringLiteral("qita"),
            {item("before any heading", {{"gongshi", "100"}}), heading("一", "管理"),
             item("A", {{"gongshi", "  A*0.02 "}}), item("a", {{"gongshi", "a*0.02"}}),
             item("B", {{"gongshi", "B+100"}}), item("C and D", {{"gongshi", "C+d"}}),
             item("empty", {{"gongshi", "  "}}), item("Null", {{"gongshi", "Null*A"}}), heading("二", "其他"),
             item("plain", {{"gongshi", "500"}})});
    CalcIndependentCosts(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(printedFormula("A"), QStringLiteral(" 813*0.02"));
    EXPECT_DOUBLE_EQ(printedAmount("A"), 16.26);
    EXPECT_EQ(printedFormula("a"), QStringLiteral(" 813*0.02"));
    EXPECT_EQ(printedFormula("B"), QStringLiteral("-20+100"));
    EXPECT_EQ(printedAmount("B"), 80);
    EXPECT_EQ(printedFormula("C and D"), QStringLiteral(" 800+ 208"));
    EXPECT_EQ(printedFormula("empty"), QStringLiteral(""));
    EXPECT_EQ(printedAmount("empty"), 0);
    // A Null result is stored as 0, not left empty.
    EXPECT_EQ(printedFormula("Null"), QStringLiteral("Null* 813"));
    EXPECT_EQ(rowWhere(QStringLiteral("qita1"), QStringLiteral("name"), QStringLiteral("Null")).value("heji"),
              QVariant(0.0));
    EXPECT_EQ(printedFormula("plain"), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(root(QStringLiteral("qitagrad1")), 100 + 2 * 16.26 + 80 + 1008 + 500);
    EXPECT_EQ(column(QStringLiteral("qitagrad1"), QStringLiteral("number")), (QVariantList{"1", "A", "B"}));
    EXPECT_EQ(rowWhere(QStringLiteral("qita1"), QStringLiteral("number"), QStringLiteral("1"))
                  .value("name")
                  .toString(),
              QStringLiteral("第五部分 独立费用"));
}

// C is a currency: its letter text is its own four decimals rounded to a whole yuan, never the
// fifteen digits of a double, which read .4996 as .500 and round up.
TEST_F(IndependentCostsTest, TheTotalOfPartsOneToFourIsRoundedFromItsOwnFourDecimals) {
    setRoot("jianzhu1", {{"heji", 123456789012.4996}});
    addRows(QStringLiteral("qita"), {item("C", {{"gongshi", "C"}})});
    CalcIndependentCosts(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(printedFormula("C"), QStringLiteral(" 123456789012"));
    EXPECT_EQ(printedAmount("C"), 123456789012);
}

TEST_F(IndependentCostsTest, AFormulaThatFailsOrAnEmptyStaffTotalKeepsThePreviousResults) {
    addRows(QStringLiteral("qita"), {item("x", {{"gongshi", "A+1"}})});
    CalcIndependentCosts(f.ctx);
    ASSERT_EQ(root(QStringLiteral("qita1")), 1);
    const struct {
        const char* what;
        const char* spoil;
        QVariantList values;
    } cases[] = {
        {"a function name the letters spoil", "UPDATE qita SET gongshi = 'Abs(-1)'", {}},
        {"a syntax error", "UPDATE qita SET gongshi = '2*'", {}},
        // Refused before its letters are replaced, which would make it twice as long.
        {"a formula past the evaluator's limit",
         "UPDATE qita SET gongshi = ?",
         {QString(10'000'000, QLatin1Char('A'))}},
        {"an empty staff total", "UPDATE jingchangfeiyong SET s2 = NULL, price2 = NULL", {}},
    };
    for (const auto& [what, spoil, values] : cases) {
        SCOPED_TRACE(what);
        db().exec(QString::fromLatin1(spoil), values);
        f.prompter.clear();
        CalcIndependentCosts(f.ctx);
        ASSERT_FALSE(f.prompter.asked().empty());
        EXPECT_EQ(f.prompter.asked().back().title, QStringLiteral("计算独立费用"));
        EXPECT_EQ(f.prompter.asked().back().text, QStringLiteral("计算独立费用出错! "));
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(root(QStringLiteral("qita1")), 1);
        EXPECT_EQ(db().count(QStringLiteral("qitagrad1")), 1);
    }
    // Without items the empty total is never needed.
    db().deleteAll(QStringLiteral("qita"));
    f.prompter.clear();
    CalcIndependentCosts(f.ctx);
    ASSERT_EQ(f.prompter.asked().size(), 1u);  // the staff cost's own message
    EXPECT_EQ(root(QStringLiteral("qita1")), 0);
}

TEST_F(IndependentCostsTest, AStaffTableWithoutItsRowFailsTheRunWithOrWithoutItems) {
    addRows(QStringLiteral("qita"), {item("x", {{"gongshi", "1"}})});
    CalcIndependentCosts(f.ctx);
    ASSERT_EQ(root(QStringLiteral("qita1")), 1);
    db().deleteAll(QStringLiteral("jingchangfeiyong"));
    for (bool items : {true, false}) {
        SCOPED_TRACE(items);
        if (!items) db().deleteAll(QStringLiteral("qita"));
        f.prompter.clear();
        CalcIndependentCosts(f.ctx);
        // The staff cost's own message first, then the run's.
        ASSERT_EQ(f.prompter.asked().size(), 2u);
        EXPECT_EQ(f.prompter.asked()[1].title, QStringLiteral("计算独立费用"));
        EXPECT_EQ(f.prompter.asked()[1].text, QStringLiteral("计算独立费用出错! "));
        EXPECT_EQ(root(QStringLiteral("qita1")), 1) << "the previous results stay";
    }
}

// The template's staff cost (30,024.46) calculated into its items, then a new basic wage typed in:
// the next run stores a staff cost of 31,135.07 and with it the item D*0.0043 at 133.8805 in place of
// 129.1032. Headings and items with long names, so that the part's tables span many pages.
class ChangedStaffCostTest : public PartCostProject {
  protected:
    void SetUp() override {
        PartCostProject::SetUp();
        addRows(QStringLiteral("qita"), {item("管理费", {{"gongshi", "D*0.0043"}})});
        const std::string name = QString(300, u'长').toStdString();
        for (int i = 0; i < 20; ++i)
            addRows(QStringLiteral("qita"),
                    {heading("一", name.c_str()), item(name.c_str(), {{"gongshi", "D*0.001"}})});
        CalcIndependentCosts(f.ctx);
        ASSERT_TRUE(f.prompter.asked().empty());
        expectResults(30024.46, 129.1032);
        db().exec(QStringLiteral("UPDATE jingchangfeiyong SET s2 = '600*12'"));
    }
    void expectResults(double staffCost, double item) { expectResults(db(), staffCost, item); }
    static void expectResults(Database& db, double staffCost, double item) {
        EXPECT_NEAR(db.readAll(QStringLiteral("jingchangfeiyong")).front().value("price2").toDouble(),
                    staffCost, 1e-9);
        const std::optional<Row> printed =
            db.seekFirst(QStringLiteral("qita1"), QStringLiteral("name"), QStringLiteral("管理费"));
        ASSERT_TRUE(printed);
        EXPECT_NEAR(printed->value("heji").toDouble(), item, 1e-9);
    }
};

// One read of the project fails, once, at each point of the step in turn, in the staff cost as in the
// items: the step ends with one message naming the file and the cause and every table as it was (the
// staff cost and the items both old), or the failing read came where nothing was lost and both are new.
TEST_F(ChangedStaffCostTest, AReadThatFailsAnywhereInTheStepEndsItWithTheCauseOrLeavesTheStepWhole) {
    FailingReads reads;
    const ReadPoints points = RunAtEachFailingRead(
        f, reads, [&] { CalcIndependentCosts(f.ctx); }, QStringLiteral("计算独立费用"));
    EXPECT_GT(points.tried, 20);
    EXPECT_GT(points.old, 0);
    CalcIndependentCosts(f.ctx);
    EXPECT_TRUE(f.prompter.asked().empty());
    expectResults(31135.07, 133.8805);
}

// The program killed as the step begins any of its statements, the commit among them: the file, opened
// again, holds every table as it was before the step. Run through, the step stores the staff cost and
// the items it priced with it.
TEST_F(ChangedStaffCostTest, AKillAnywhereInTheStepLeavesEveryTableAsItWas) {
    const TableRows before = everyTable(db());
    const int kills = RunKilledAtEachStatement(
        f, [&] { CalcIndependentCosts(f.ctx); },
        [&] {
            const std::unique_ptr<Database> opened = Database::open(db().path());
            EXPECT_EQ(differingTables(before, everyTable(*opened)), QStringList());
        });
    EXPECT_GT(kills, 0);
    const std::unique_ptr<Database> opened = Database::open(db().path());
    expectResults(*opened, 31135.07, 133.8805);
}

}  // namespace

/*
 * Checks the roll-up that carries item amounts up a part's heading levels to its root row. The
 * fixture's run numbers the jianzhu source, refills the heading tables grad1 to grad5 and the item
 * table grad6, sets each item's heji to its quantity and rolls up. Every expected total is
 * therefore a sum of the num values written in the test. Tests that need hand-set codes or other
 * steps call the same functions themselves, in the same order.
 */
#include <gtest/gtest.h>

#include "costs/headingnumbering.h"
#include "costs/rollup.h"
#include "costsfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

class RollUpTest : public PartCostProject {
  protected:
    // Items carry unit and num into grad6, and only heji is summed, with Money by default; tests
    // change fields on the copy they get.
    RollUpPlan plan(Accumulator accumulator = Accumulator::Money) {
        RollUpPlan s;
        s.source = QStringLiteral("jianzhu");
        s.rootTitle = QStringLiteral("第一部分 建筑工程");
        s.itemColumns = {QStringLiteral("unit"), QStringLiteral("num")};
        s.values = {{QStringLiteral("heji"), accumulator}};
        return s;
    }
    // Numbers jianzhu, refills the scratch tables, takes each item's quantity as its amount and
    // rolls it up.
    HeadingLevels run(const RollUpPlan& s) {
        NumberPartTable(db(), HeadingLabels::read(shared()), s.source, LevelReading::Rounded);
        RefillHeadingTables(db(), s);
        RefillItemTable(db(), s);
        db().exec(QStringLiteral("UPDATE grad6 SET heji = num"));
        return RollUpHierarchy(db(), s);
    }
    QVariant headingTotal(int level, const char* code) {
        return rowWhere(QStringLiteral("grad%1").arg(level), QStringLiteral("number"),
                        QString::fromUtf8(code))
            .value(QStringLiteral("heji"));
    }
    static FieldValues amount(const char* name, QVariant num) {
        return item(name, {{QStringLiteral("num"), num}});
    }
};

TEST_F(RollUpTest, EveryAmountReachesTheRootOnceWhateverLevelsAreSkipped) {
    // A skipped level shows as 9 in the code, so the level-5 heading under level 3 is A9A9A and
    // collects 8 + 16 = 24, as does its level-3 father. A adds the 4 before them for 28. The 1 and
    // 2 above any level 1 reach the root directly: 1 + 2 + 28 = 31.
    addRows(
        QStringLiteral("jianzhu"),
        {amount("above the first heading", 1), heading("(一)", "level 2 before any level 1"), amount("i", 2),
         heading("一", "h"), amount("i", 4), heading("1", "level 3"), heading("1)", "level 5 under level 3"),
         amount("i", 8), amount("i", 16), heading("(二)", "empty"), heading("二", "h"),
         heading("(1)", "level 4 under level 1"), amount("missing", kNull)});
    const HeadingLevels levels = run(plan());
    EXPECT_EQ(headingTotal(5, "A9A9A").toDouble(), 24);
    EXPECT_EQ(headingTotal(3, "A9A").toDouble(), 24);
    EXPECT_EQ(headingTotal(1, "A").toDouble(), 28);
    // A heading with nothing below it keeps no value; one whose items have none gets none.
    EXPECT_TRUE(headingTotal(2, "AB").isNull());
    EXPECT_TRUE(headingTotal(4, "B99A").isNull());
    // B's only descendant holds null, yet B itself stores 0 rather than null.
    EXPECT_EQ(headingTotal(1, "B").toDouble(), 0);
    EXPECT_EQ(root(QStringLiteral("grad1")), 1 + 2 + 28);
    // The rows the caller gets are those written.
    EXPECT_EQ(const_cast<HeadingLevels&>(levels).root()->values[0].value(), 31);
    const Row rootRow = rowWhere(QStringLiteral("grad1"), QStringLiteral("number"), QStringLiteral("1"));
    EXPECT_EQ(rootRow.value(QStringLiteral("bianhao")).toString(), QStringLiteral(" "));
    EXPECT_EQ(rootRow.value(QStringLiteral("name")).toString(), QStringLiteral("第一部分 建筑工程"));
    EXPECT_EQ(rootRow.value(QStringLiteral("father")).toString(), QStringLiteral(""));
}

TEST_F(RollUpTest, MoneyKeepsFourPlacesAfterEveryAdditionWhileFloatingPointDoesNot) {
    // Money rounds to four places after each addition, so each heading's 0.00004 is already 0 and
    // the root is 0; Float keeps 3 × 0.00004 = 0.00012.
    addRows(QStringLiteral("jianzhu"), {heading("一", "h"), amount("i", 0.00004), heading("二", "h"),
                                        amount("i", 0.00004), heading("三", "h"), amount("i", 0.00004)});
    run(plan(Accumulator::Money));
    EXPECT_EQ(root(QStringLiteral("grad1")), 0);
    run(plan(Accumulator::Float));
    EXPECT_DOUBLE_EQ(root(QStringLiteral("grad1")), 0.00012);
}

TEST_F(RollUpTest, UncodedRowsAndCodesWithoutAHeadingCountInNoTotal) {
    addRows(QStringLiteral("jianzhu"), {heading("一", "h"), amount("i", 1), heading("十一", "unknown"),
                                        amount("i", 2), heading("一", "twin"), amount("i", 4)});
    // An item under a heading that is not there.
    run(plan());
    // Gives the first item a code no heading has. The heading tables are refilled and rolled up
    // again, but the item table is not refilled, so the change is kept.
    db().exec(QStringLiteral("UPDATE grad6 SET number = 'Q' WHERE name = 'i' AND heji = 1"));
    const RollUpPlan s = plan();
    RefillHeadingTables(db(), s);
    RollUpHierarchy(db(), s);
    // The twin heading has the same code: the first one gets every sum, the twin none.
    const std::vector<Row> level1 = db().readAll(QStringLiteral("grad1"));
    ASSERT_EQ(level1.size(), 3u);
    // A gets 2 + 4 = 6: the item recoded Q counts nowhere, while the item after the uncoded
    // heading still counts under A.
    EXPECT_EQ(level1[1].value(QStringLiteral("heji")).toDouble(), 6);
    EXPECT_TRUE(level1[2].isNull(QStringLiteral("heji")));
    EXPECT_EQ(root(QStringLiteral("grad1")), 6);
    // The unknown heading went to grad6 as an item with no code.
    EXPECT_EQ(rowWhere(QStringLiteral("grad6"), QStringLiteral("name"), QStringLiteral("unknown"))
                  .value(QStringLiteral("number"))
                  .toString(),
              QStringLiteral(""));
}

TEST_F(RollUpTest, AnEmptySourceLeavesTheRootAloneAtZero) {
    RollUpPlan s = plan();
    // Even with rootZero off, an empty source still gets a root row of 0.
    s.rootZero = false;
    run(s);
    EXPECT_EQ(db().count(QStringLiteral("grad1")), 1);
    EXPECT_EQ(root(QStringLiteral("grad1")), 0);
    for (const char* table : {"grad2", "grad3", "grad4", "grad5", "grad6"})
        EXPECT_EQ(db().count(QString::fromLatin1(table)), 0) << table;
}

TEST_F(RollUpTest, AHeadingWithoutFatherFailsAPartButIsPassedOverBySummaries) {
    addRows(
        QStringLiteral("jianzhu"),
        {{{QStringLiteral("number"), QStringLiteral("A")}, {QStringLiteral("father"), QStringLiteral("1")}},
         {{QStringLiteral("number"), QStringLiteral("AA")}},
         {{QStringLiteral("father"), QStringLiteral("A")}, {QStringLiteral("num"), 3}}});
    // The steps are called by hand, without NumberPartTable, so the codes and fathers written
    // above are what the roll-up reads; the heading AA has no father.
    RollUpPlan s = plan();
    RefillHeadingTables(db(), s);
    RefillItemTable(db(), s);
    db().exec(QStringLiteral("UPDATE grad6 SET heji = num"));
    EXPECT_THROW(RollUpHierarchy(db(), s), DbError);
    // With Skip the fatherless heading is passed over, and the item's 3 under A reaches the root.
    s.missingFather = MissingFather::Skip;
    RefillHeadingTables(db(), s);
    RollUpHierarchy(db(), s);
    EXPECT_EQ(root(QStringLiteral("grad1")), 3);
}

TEST_F(RollUpTest, KeyedSumsGoIntoTheColumnOfTheirKey) {
    addRows(QStringLiteral("jianzhu"),
            {heading("一", "h"), item("i", {{"num", 2}, {"gcl", 1}}), item("i", {{"num", 3}, {"gcl", 1}}),
             item("i", {{"num", 5}, {"gcl", 3}}), item("no type", {{"num", 7}, {"gcl", 0}}),
             item("beyond", {{"num", 11}, {"gcl", 9}}), item("last type", {{"num", 13}, {"gcl", 8}})});
    RollUpPlan s = plan();
    s.itemColumns = {QStringLiteral("num"), QStringLiteral("gcl")};
    s.itemsInXuOrder = false;
    s.values.clear();
    for (int k = 1; k <= 8; ++k) s.values.push_back({QStringLiteral("gcl%1").arg(k), Accumulator::Float});
    // Keyed on gcl, each item's num goes into the column gcl followed by its key. Keys 1 and 1
    // give 2 + 3 = 5 in gcl1, key 3 gives 5 in gcl3 and key 8 gives 13 in gcl8. Keys 0 and 9 have
    // no column, so 7 and 11 reach none of the columns checked.
    s.keyed = KeyedSums{QStringLiteral("gcl"), QStringLiteral("num"), QStringLiteral("gcl")};
    NumberPartTable(db(), HeadingLabels::read(shared()), s.source, LevelReading::Rounded);
    RefillHeadingTables(db(), s);
    RefillItemTable(db(), s);
    RollUpHierarchy(db(), s);
    const Row heading = rowWhere(QStringLiteral("grad1"), QStringLiteral("number"), QStringLiteral("A"));
    EXPECT_EQ(heading.value(QStringLiteral("gcl1")).toDouble(), 5);
    EXPECT_EQ(heading.value(QStringLiteral("gcl3")).toDouble(), 5);
    EXPECT_TRUE(heading.isNull(QStringLiteral("gcl2")));
    EXPECT_EQ(root(QStringLiteral("grad1"), QStringLiteral("gcl1")), 5);
    EXPECT_EQ(heading.value(QStringLiteral("gcl8")).toDouble(), 13);
    EXPECT_EQ(root(QStringLiteral("grad1"), QStringLiteral("gcl8")), 13);
}

}  // namespace

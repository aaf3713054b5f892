/*
 * Checks the resource summary that rolls item resources up each part's heading tree into the cll_1
 * tables and the zongcll project table, and the command that runs the quantity and resource
 * summaries one after the other. SetUp gives building item 1 one grade-1 hour and, through code 80
 * at 1000, one unit of zhayao per unit of quantity. It gives installation item 1 one grade-1 hour
 * and nothing else.
 */
#include "summary/itemresources.h"
#include "summary/resourcesummary.h"
#include "summaryfixture.h"

using namespace zv;
using namespace zv::test;

namespace {

const QVariant N;  // empty

class ResourceSummaryTest : public SummaryProject {
  protected:
    void SetUp() override {
        SummaryProject::SetUp();
        // One hour of grade 1 per unit of quantity, and a litre of explosives per unit.
        unitPrice(PartKind::Building, 1, 1, {1, 0, 0, 0}, {{80, 1000}});
        unitPrice(PartKind::Installation, 1, 1, {1, 0, 0, 0}, {});
    }
};

TEST_F(ResourceSummaryTest, ResourcesRollUpTheHeadingTreeToTheRootAndLevelOne) {
    // The root gets 7 = 1 + 2 + 4, since the row before any level-1 heading reaches only the root.
    // A takes 2 + 4 through the level-3 and level-5 headings, and B stays 0 because item 2 has no
    // building unit price.
    addRows("jianzhu", {heading("(一)", "level 2 before any level 1"), priced("i", "1", 1),
                        heading("一", "A"), priced("i", "1", 2), heading("1", "level 3"),
                        heading("1)", "level 5 under level 3"), priced("i", "1", 4), heading("二", "B"),
                        heading("(1)", "all empty"), priced("no unit price", "2", 8)});
    addRows("jidian", {heading("一", "A"), priced("i", "1", 16)});
    numberParts();
    // This row is added after numbering, so its 32 reaches no total.
    addRows("jianzhu", {priced("added since numbering", "1", 32)});
    CalcResourceSummary(f.ctx);
    expectNoMessage();
    EXPECT_EQ(rowsOf("jianzhucll_1", {"number", "name", "day", "day1", "day2", "zhayao"}, "rowid"),
              (std::vector<QStringList>{{"1", "第一部分 建筑工程", "7", "7", "0", "7"},
                                        {"A", "A", "6", "6", "0", "6"},
                                        {"B", "B", "0", "0", "0", "0"}}));
    // No explosives in the installation parts, not even in their totals.
    EXPECT_EQ(
        rowsOf("jidiancll_1", {"number", "name", "day", "zhayao"}, "rowid"),
        (std::vector<QStringList>{{"1", "第二部分 机电设备安装工程", "16", "-"}, {"A", "A", "16", "-"}}));
    // The total row, then each part's rows by code.
    EXPECT_EQ(rowsOf("zongcll", {"number", "bianhao", "name", "cll1", "cll11", "cll12"}, "id"),
              (std::vector<QStringList>{{"-", "-", "合计", "23", "7", "23"},
                                        {"1", " ", "第一部分 建筑工程", "7", "7", "7"},
                                        {"A", "一", "A", "6", "6", "6"},
                                        {"B", "二", "B", "0", "0", "0"},
                                        {"1", " ", "第二部分 机电设备安装工程", "16", "-", "16"},
                                        {"A", "一", "A", "16", "-", "16"},
                                        {"1", " ", "第三部分 金属结构安装工程", "0", "-", "0"},
                                        {"1", " ", "第四部分 临时工程", "0", "0", "0"}}));
    // A second run gives the same rows.
    const auto first = rowsOf("zongcll", {"name", "cll1"}, "id");
    // A second run rewrites the tables rather than adding to them, so the rows match the first
    // run.
    CalcResourceSummary(f.ctx);
    EXPECT_EQ(rowsOf("zongcll", {"name", "cll1"}, "id"), first);
}

TEST_F(ResourceSummaryTest, AFailingPassEndsTheRunAndLeavesTheProjectTableAsItWas) {
    // Installation item 2 has unit 0, which makes the pass fail on the row "unit 0".
    unitPrice(PartKind::Installation, 2, 0, {1, 0, 0, 0}, {});
    addRows("jianzhu", {priced("i", "1", 1)});
    addRows("jidian", {priced("before", "1", 1), priced("unit 0", "2", 1), priced("after", "1", 1)});
    numberParts();
    // A zongcll row from an earlier run, which the failed run must leave untouched.
    db().addRow("zongcll", {{"name", "earlier run"}});
    CalcResourceSummary(f.ctx);
    expectFailures(1, "计算人工、材料汇总", "计算人工、材料汇总出错! ");
    EXPECT_EQ(rowsOf("zongcll", {"name"}, "id"), (std::vector<QStringList>{{"earlier run"}}));
    // What the run wrote before the failure stays.
    EXPECT_EQ(rowsOf("jianzhucll_1", {"name", "day"}, "rowid"),
              (std::vector<QStringList>{{"第一部分 建筑工程", "1"}}));
    // Rows before the failing one keep their figures, and from that row on nothing is written.
    EXPECT_EQ(rowsOf("jidiancll", {"name", "day"}, "rowid"),
              (std::vector<QStringList>{{"before", "1"}, {"unit 0", "-"}, {"after", "-"}}));
}

TEST_F(ResourceSummaryTest, TheCommandRunsBothSummariesWhateverTheFirstReports) {
    addRows("linshi", {priced("i", "1", 5)});
    // Part three's table is gone, so each summary fails on it.
    dropTable("jinjie");
    CalcQuantitiesAndResources(f.ctx);
    // The quantity summary of part three fails, the resource summary then fails on the same table.
    ASSERT_EQ(f.prompter.asked().size(), 2u);
    EXPECT_EQ(f.prompter.asked()[0].title, QStringLiteral("计算工程量汇总"));
    EXPECT_EQ(f.prompter.asked()[1].title, QStringLiteral("计算人工、材料汇总"));
    EXPECT_EQ(rowsOf("zonggcl", {"name"}, "id").front(), QStringList{"合计"});
    // The resource run ends at part three, so part four's rows never get figures.
    EXPECT_EQ(rowsOf("linshicll", {"name", "day"}, "rowid"), (std::vector<QStringList>{}));
}

}  // namespace

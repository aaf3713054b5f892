/*
 * Tests the machine group cost table. Tdefeiyong holds machine rates keyed by nn. Bujjixiezushi
 * holds groups whose member slots n1, n2… name a machine and m1, m2… give its count. Each group
 * prints a group line followed by member lines whose figures are the machine's rates times the
 * count. The tests check paging at 28 lines per page and the frame bottoms. They also check the
 * member arithmetic, and the warning given when there are no groups.
 */
#include "reportfixture.h"
#include "reports/pricereports.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;
using test::textsAt;

constexpr double PW = 11906;
// Width of a figure column. Columns stand at 5000 + k·v; with PW 11906, v = 1141.2.
const double v = (PW - 6200) / 5;

class MachineGroupTableTest : public test::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Machine 1001 carries every cost part; 1002 has only a price of 50 and rengong of 20.
        add("tdefeiyong", {{"nn", 1001},
                           {"name", QStringLiteral(" 推土机 74kW")},
                           {"price", 100},
                           {"zhejiu", 10},
                           {"xiuli", 20},
                           {"anchai", 5},
                           {"rengong", 30},
                           {"dongli", 25},
                           {"qita", 10}});
        add("tdefeiyong",
            {{"nn", 1002}, {"name", QStringLiteral("自卸汽车")}, {"price", 50}, {"rengong", 20}});
    }
    // Groups of `lines` lines in all: groups of one member each, then a lone group when odd.
    void addLines(int lines) {
        int n = 0;
        for (; lines >= 2; lines -= 2)
            add("bujjixiezushi", {{"nn", 8500 + ++n}, {"kindt", 1}, {"n1", 1001}, {"m1", 1}});
        if (lines == 1) add("bujjixiezushi", {{"nn", 8500 + ++n}, {"kindt", 0}});
    }
};

TEST_F(MachineGroupTableTest, PagesHoldTwentyEightLinesAndAFullFrameFromTwentySevenOn) {
    struct Case {
        int lines, pages;
        double frameBottom;
    };
    // For 26 lines the frame stops at 2600 + 400×28: two heading rows plus 26 lines. From 27 lines
    // on, pages get the full frame down to 14600, and a 29th line opens a second page.
    const Case cases[] = {{26, 1, 2600 + 400 * 28}, {27, 1, 14600}, {28, 1, 14600}, {29, 2, 14600}};
    auto rc = context();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        clearTable("bujjixiezushi");
        addLines(c.lines);
        PrintMachineGroupCostTable(rc);
        ASSERT_EQ(document().pageCount(), c.pages);
        for (int p = 1; p <= c.pages; ++p) EXPECT_EQ(frameOf(page(p)).y2, c.frameBottom);
    }
    // Page 2 of 29 lines: title, unit label and headings again, and the last line, a group's
    // member line, directly under the heading block without its group line.
    clearTable("bujjixiezushi");
    addLines(27);
    add("bujjixiezushi", {{"nn", 8600}, {"kindt", 1}, {"n1", 1002}, {"m1", 2}});
    PrintMachineGroupCostTable(rc);
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_TRUE(findText(page(2), QStringLiteral("机械组时费计算表")));
    EXPECT_TRUE(findText(page(2), QStringLiteral("单位：元")));
    EXPECT_EQ(findText(page(2), QStringLiteral("其  中"))->y1, 2700);
    // The member shows count 2 and its figures are machine 1002's rates doubled: price 100,
    // rengong 40.
    EXPECT_EQ(textsAt(page(2), 3550), (QStringList{"自卸汽车", "2.00", "100.00", "0.00", "40.00", "0.00"}));
    EXPECT_EQ(textsAt(page(1), 3550 + 27 * 400), (QStringList{"8600"}));
}

TEST_F(MachineGroupTableTest, MemberLinesShowTheTermsOfTheGroupFigures) {
    add("bujjixiezushi", {{"nn", 8501},
                          {"name", QStringLiteral("  挖运组合  ")},
                          {"kindt", 3},
                          {"n1", 1001},
                          {"m1", 1.5},
                          {"n2", 1002},
                          {"m2", 2},
                          {"n3", 4444},
                          {"m3", 9},
                          {"price", 250},
                          {"pricefeiyong1", 52.5},
                          {"pricefeiyong2", 122.5}});
    // A null kindt counts no members, so n1 is ignored and only the group line prints.
    add("bujjixiezushi", {{"nn", 8502}, {"kindt", QVariant()}, {"n1", 1001}, {"m1", 1}});
    auto rc = context();
    PrintMachineGroupCostTable(rc);
    ASSERT_EQ(document().pageCount(), 1);
    EXPECT_EQ(frameOf(page(1)).y2, 2600 + 400 * 7) << "two heading rows and five lines";
    // The group line shows the trimmed name and the stored price and fee fields, not sums of its
    // members.
    EXPECT_EQ(textsAt(page(1), 3550), (QStringList{"8501", "挖运组合", "250.00", "52.50", "122.50"}));
    // Machine 1001 × 1.5 gives price 150. The first-class figure is (10+20+5)×1.5 = 52.5, the
    // second is (30+25)×1.5 = 82.5, and qita is 10×1.5 = 15. The member's name keeps its leading
    // blank.
    EXPECT_EQ(textsAt(page(1), 3950),
              (QStringList{" 推土机 74kW", "1.50", "150.00", "52.50", "82.50", "15.00"}));
    EXPECT_EQ(textsAt(page(1), 4350), (QStringList{"自卸汽车", "2.00", "100.00", "0.00", "40.00", "0.00"}));
    EXPECT_EQ(textsAt(page(1), 4750), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00"}))
        << "unknown machine";
    EXPECT_EQ(textsAt(page(1), 5150), (QStringList{"8502"})) << "an empty member count counts none";
    const auto* quantity = findText(page(1), QStringLiteral("1.50"));
    // Numbers are right-aligned 50 inside their column's right edge.
    EXPECT_DOUBLE_EQ(rightEnd(*quantity), 5000 + v - 50);
    EXPECT_DOUBLE_EQ(findText(page(1), QStringLiteral("一类费用"))->x1, 5000 + 2.5 * v - 400);
    // The divider between the two fee columns starts at the second heading row (3000), while the
    // one at 5000 + 2v runs from the top rule (2600).
    EXPECT_EQ(test::verticalLineAt(page(1), 5000 + 3 * v)->y1, 3000);
    EXPECT_EQ(test::verticalLineAt(page(1), 5000 + 2 * v)->y1, 2600);

    clearTable("bujjixiezushi");
    f.prompter.clear();
    PrintMachineGroupCostTable(rc);
    // With no groups the print stops with this warning, and the previously printed table stays
    // shown.
    expectWarning(QStringLiteral("打印机械组时计算表"), QStringLiteral("机械组时库中无补充机械组时"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("挖运组合")));
}

TEST_F(MachineGroupTableTest, MemberNamesAreCutByCharactersAndAnEmptyQuantityCountsNone) {
    // Fourteen characters, then one outside the basic plane as the fifteenth.
    const QString wide = QString::fromUtf8("\U00020BB7");
    // Fourteen CJK characters plus one wide character make 15 characters. The trailing 尾 is the
    // 16th and is cut.
    const QString fifteen = QStringLiteral("一二三四五六七八九十一二三四") + wide;
    add("tdefeiyong", {{"nn", 1003}, {"name", fifteen + QStringLiteral("尾")}, {"price", 8}, {"qita", 8}});
    add("bujjixiezushi", {{"nn", 8501}, {"kindt", 2}, {"n1", 1003}, {"m1", 2}, {"n2", 1001}});
    auto rc = context();
    PrintMachineGroupCostTable(rc);
    EXPECT_EQ(test::rowTexts(page(1), 3950, 400, 150),
              (QStringList{fifteen, "2.00", "16.00", "0.00", "0.00", "16.00"}));
    EXPECT_EQ(textsAt(page(1), 4350), (QStringList{" 推土机 74kW", "0.00", "0.00", "0.00", "0.00", "0.00"}));
}

}  // namespace
}  // namespace zv

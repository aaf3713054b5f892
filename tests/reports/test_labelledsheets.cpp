/*
 * Tests three priced sheets: the utility price sheet, the labour rate sheets and the owner's staff
 * cost sheet. Each test fills rows of the fixture database, prints through a report context and
 * checks the recorded page operations: text positions and fonts, ruled lines and frames. SetRow
 * edits a table's row by its rowid. The first test reuses one context for several prints and reads
 * each new result back from page 1.
 */
#include "reportfixture.h"
#include "reports/pricereports.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;
using test::textsAt;

// Width of the portrait page. The ruled span used by every sheet here runs from 1500 to PW - 1500.
constexpr double PW = 11906;

class SheetTest : public test::ReportTest {
  protected:
    // Row counts from 1 and picks the row in readAll's order, so it edits an existing row rather
    // than adding one.
    void setRow(const QString& table, int row, const FieldValues& values) {
        db().editRow(table, db().readAll(table).at(static_cast<size_t>(row - 1)).rowid, values);
    }
};

// ---- Utility prices

TEST_F(SheetTest, UtilitySheetShowsFormulasAndPricesInThreeBlocks) {
    // Forty characters fill the first line of the combined formula; the last character spills onto
    // a second line.
    const QString combined = QString(40, u'x') + QStringLiteral("尾");
    setRow("elect", 1, {{"blv", 95}, {"gongshi1", QStringLiteral(" 0.5/(1-5%) ")}, {"price1", 0.4567}});
    // Row 2 supplies the diesel ratio (0.5 prints as ".5%", without a leading zero) and the
    // combined formula and price. It sets no diesel formula or price, so those print empty and
    // 0.000.
    setRow("elect", 2, {{"blv", 0.5}, {"gongshi3", combined}, {"price3", 2}});
    // Only the water row is filled; the wind price, taken from row 1, prints 0.000.
    setRow("winwater", 2, {{"gongshi", QStringLiteral("12/0.8")}, {"price", 15}});
    auto rc = context();
    PrintUtilityPriceSheet(rc);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);
    for (const auto& [title, y] : {std::pair{"电价计算", 1800}, {"风价计算", 5500}, {"水价计算", 7000}}) {
        const auto* t = findText(p, QString::fromUtf8(title));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->y1, y);
        EXPECT_EQ(t->font, (ReportFont{14, true}));
    }
    // Labels are padded so their colons line up, counting each CJK character as two blanks: 6
    // blanks + 6 characters, 4 + 7 and 0 + 9 all give a width of 18.
    EXPECT_EQ(textsAt(p, 2200), QStringList{"      电网发电比例: 95%"});
    EXPECT_EQ(textsAt(p, 2500), QStringList{"    电网发电计算式: 0.5/(1-5%)"});
    EXPECT_EQ(textsAt(p, 2800), QStringList{"      电网发电电价: 0.457"});
    EXPECT_EQ(textsAt(p, 3200), QStringList{"  柴油机组发电比例: .5%"});
    EXPECT_EQ(textsAt(p, 3500), QStringList{"柴油机组发电计算式: "});
    EXPECT_EQ(textsAt(p, 3800), QStringList{"  柴油机组发电电价: 0.000"});
    EXPECT_EQ(textsAt(p, 4100), QStringList{"    综合电价计算式: " + QString(40, u'x')});
    // The continuation is indented by 20 blanks. That is the width of the prefix "    综合电价计算式: ":
    // 4 blanks + 7×2 + colon + blank, so the rest sits under the formula.
    EXPECT_EQ(textsAt(p, 4400), QStringList{QString(20, u' ') + QStringLiteral("尾")});
    EXPECT_EQ(textsAt(p, 4700), QStringList{"          综合电价: 2.000(元/度)"});
    EXPECT_EQ(textsAt(p, 6200), QStringList{"              风价: 0.000(元/立米)"});
    EXPECT_EQ(textsAt(p, 7700), QStringList{"              水价: 15.000(元/立米)"});
    EXPECT_EQ(findText(p, "          综合电价: 2.000(元/度)")->font, (ReportFont{11, false}));
    EXPECT_EQ(findText(p, "          综合电价: 2.000(元/度)")->x1, 1500);
    // One rule closes each of the three blocks, drawn with pen width 12.
    EXPECT_EQ(test::horizontalLines(p, 1500, PW - 1500), (std::vector<double>{5100, 6600, 8100}));
    EXPECT_EQ(test::opsOf(p, PageOp::Kind::Line).front().penWidth, 12);

    // Exactly 40 characters stand whole on the first line; the second shows only blanks.
    setRow("elect", 2, {{"gongshi3", QString(40, u'x')}});
    PrintUtilityPriceSheet(rc);
    EXPECT_EQ(textsAt(page(1), 4400), QStringList{QString(20, u' ')});

    // The cut counts characters: one outside the basic plane is not split over the two lines.
    const QString wide = QString::fromUtf8("\U00020BB7");
    setRow("elect", 2, {{"gongshi3", QString(39, u'x') + wide + wide + QStringLiteral("尾")}});
    PrintUtilityPriceSheet(rc);
    EXPECT_EQ(textsAt(page(1), 4100), QStringList{"    综合电价计算式: " + QString(39, u'x') + wide});
    EXPECT_EQ(textsAt(page(1), 4400), QStringList{QString(20, u' ') + wide + QStringLiteral("尾")});

    // A formula longer than the block's rule is drawn smaller, whole, between its ends; so is the
    // combined formula's remainder.
    const QString formula = QStringLiteral("(2717164806+987654321+85000000)*0.0125+1234567.89*0.35");
    setRow("winwater", 1, {{"gongshi", formula + u'+' + formula}});
    setRow("elect", 2, {{"gongshi3", QString(40, u'x') + formula + u'+' + formula}});
    PrintUtilityPriceSheet(rc);
    for (const QString& text :
         {"        风价计算式: " + formula + u'+' + formula, QString(20, u' ') + formula + u'+' + formula}) {
        const PageOp* line = findText(page(1), text);
        ASSERT_TRUE(line) << text.toStdString();
        EXPECT_EQ(line->x1, 1500);
        EXPECT_LT(line->font.size, 11);
        EXPECT_LE(rightEnd(*line), PW - 1500);
    }
}

TEST_F(SheetTest, UtilitySheetWithoutItsSecondRowsDrawsTheLabelsWithoutValues) {
    // At(1) is the second water row, the one holding the water formula and price.
    db().deleteRow("winwater", db().readAll("winwater").at(1).rowid);
    auto rc = context();
    PrintUtilityPriceSheet(rc);
    // A missing row raises no prompt; the sheet is still drawn.
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(textsAt(page(1), 7700), QStringList{"              水价: "});
    EXPECT_EQ(textsAt(page(1), 6200), QStringList{"              风价: 0.000(元/立米)"});
}

// ---- Labour rates

TEST_F(SheetTest, LabourSheetsGiveOnePagePerGradeAndAFixedRatePage) {
    // Grade 1 gets a price1 of 0, so it prints as a formula sheet. Its formula column shows text
    // as stored ("x") and its amounts with two decimals.
    setRow("man", 1,
           {{"price1", 0},
            {"p2", QStringLiteral("550*12/250")},
            {"j1", 26.4},
            {"j3", 0},
            {"p17", QStringLiteral("x")},
            {"j17", 12.5}});
    setRow("man", 3, {{"price1", 6.5}});
    setRow("man", 4, {{"price1", QVariant()}});
    auto rc = context();
    PrintLabourRateSheets(rc);
    ASSERT_EQ(document().pageCount(), 4);
    const char* titles[] = {"工 长", "高 级 工", "中 级 工", "初 级 工"};
    for (int k = 1; k <= 4; ++k) {
        const auto* title = findText(page(k), QString::fromUtf8(titles[k - 1]));
        ASSERT_TRUE(title) << k;
        EXPECT_EQ(title->font, (ReportFont{14, true}));
    }
    // Page 3: the title and the fixed rate, nothing else.
    ASSERT_EQ(page(3).size(), 2u);
    const auto* fixed = findText(page(3), QStringLiteral("人工工时预算单价(元/工时）=6.5"));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->x1, 1800);
    EXPECT_EQ(fixed->y1, 2650);
    EXPECT_EQ(fixed->font, (ReportFont{11, true}));

    const auto& p = page(1);
    const PageOp frame = frameOf(p);
    // The frame height is 9300 - 2500 = 6800, which is 17 rows of 400: one heading row and sixteen
    // item rows, with texts at 3050 + 400k up to 9050.
    EXPECT_EQ(frame.y1, 2500);
    EXPECT_EQ(frame.y2, 9300);
    EXPECT_EQ(test::horizontalLines(p, 1500, PW - 1500).size(), 17u);
    const auto* heading = findText(p, QStringLiteral("单 价"));
    EXPECT_EQ(heading->x1, 9500);
    EXPECT_TRUE(heading->font.bold);
    EXPECT_EQ(textsAt(p, 3050), (QStringList{"1", "基本工资", "550*12/250", "26.40"}));
    EXPECT_EQ(textsAt(p, 3450), (QStringList{"2", "辅助工资", "0.00"}));
    EXPECT_EQ(test::rowTexts(p, 9050, 400, 150), (QStringList{"5", "人工工时预算单价", "x", "12.50"}));
    // Amounts are right-aligned 100 inside the right rule.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("12.50"))), PW - 1600);
    // Only the rows from 8650 on, the last two, are bold.
    for (double y = 3050; y <= 9050; y += 400)
        for (const PageOp& op : p)
            if (op.kind == PageOp::Kind::Text && op.y1 == y) {
                EXPECT_EQ(op.font.bold, y >= 8650) << y;
            }
    EXPECT_EQ(frameOf(page(4)).y2, 9300) << "an empty fixed rate gives a formula sheet";
}

// ---- Owner's staff cost

TEST_F(SheetTest, StaffCostSheetDrawsTwentyRowsOfTheFirstRowOnly) {
    // A negative amount, a 60-character formula, and a price2 of 1 that is printed as the total.
    setRow("jingchangfeiyong", 1, {{"j19", -2729.5}, {"p19", QString(60, u'9')}, {"price2", 1}});
    // The added second row must not appear: the sheet reads only the first row.
    add("jingchangfeiyong", {{"j1", 5}, {"price2", 99}});
    auto rc = context();
    PrintOwnerStaffCostSheet(rc);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);
    const auto* title = findText(p, QStringLiteral("建设单位人员经常费用指标表"));
    ASSERT_TRUE(title);
    // The title is centred on the page. 13 bold characters at 280 × 1.5 each are 5460 wide, so x1
    // = 5953 - 2730 = 3223.
    EXPECT_DOUBLE_EQ(title->x1, PW / 2 - 13 * 280 * 1.5 / 2);
    const PageOp frame = frameOf(p);
    EXPECT_EQ(frame.y1, 2500);
    // 10900 - 2500 = 8400, which is 21 rows of 400; hence 21 horizontal lines.
    EXPECT_EQ(frame.y2, 10900);
    EXPECT_EQ(test::horizontalLines(p, 1500, PW - 1500).size(), 21u);
    for (double x : {2200, 4600, 9100}) EXPECT_EQ(test::verticalLineAt(p, x)->y2, 10900);
    const auto* amount = findText(p, QStringLiteral("金额"));
    // The heading is centred on x 9800: 2 bold characters of 220 × 1.5 give a half width of 330.
    EXPECT_DOUBLE_EQ(amount->x1, 9800 - 2 * 220 * 1.5 / 2);
    EXPECT_TRUE(amount->font.bold);
    EXPECT_EQ(textsAt(p, 3050), (QStringList{"1", "基本工资", "14400.00"}));
    EXPECT_EQ(textsAt(p, 3450), (QStringList{"  工人", "550*12", "6600.00"}));
    // The amount matches the formula's value: 14400×30/251×0.35 = 602.39.
    EXPECT_EQ(textsAt(p, 5850), (QStringList{"  节日加班津贴", "14400*3*10/251*0.35", "602.39"}));
    EXPECT_EQ(textsAt(p, 9850), (QStringList{"4", "劳动保护费", "14400*0.12", "1728.00"}));
    EXPECT_EQ(test::rowTexts(p, 10250, 400, 150),
              (QStringList{"5", "其他费用", QString(60, u'9'), "-2729.50"}));
    EXPECT_EQ(textsAt(p, 10650), (QStringList{"合计", "1.00"})) << "the total as stored";
    const auto* negative = findText(p, QStringLiteral("-2729.50"));
    EXPECT_DOUBLE_EQ(rightEnd(*negative), PW - 1600);
    EXPECT_FALSE(negative->font.bold);
    EXPECT_EQ(findText(p, QString(60, u'9'))->x1, 4700) << "drawn whole";
}

TEST_F(SheetTest, StaffCostSheetWithoutItsRowDrawsLabelsAndFrame) {
    // With the table empty, the labels, the frame and the 合计 label are still drawn, without values
    // or a prompt.
    clearTable("jingchangfeiyong");
    auto rc = context();
    PrintOwnerStaffCostSheet(rc);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(frameOf(page(1)).y2, 10900);
    EXPECT_EQ(textsAt(page(1), 10650), QStringList{"合计"});
    EXPECT_EQ(textsAt(page(1), 3450), QStringList{"  工人"});
}

}  // namespace
}  // namespace zv

/*
 * Tests the estimate table reports (total estimate, yearly investment and fund flow) and the
 * Formprint window's leaves by drawing them onto the fixture's PageSurface. Its fixed text measure
 * lets a text's x position reveal the font it was measured in. Each test fills or edits the report
 * project's tables, prints with a money unit flag and a number format, then checks page count,
 * frame, rules, text positions and prompts. The last test checks that a non-finite amount or a
 * dropped table ends with one critical message naming the project file and leaves the previous
 * document shown.
 */
#include <QDir>
#include <QTreeWidget>
#include <functional>
#include <limits>

#include "reportfixture.h"
#include "reports/estimatereports.h"
#include "reports/formprint.h"
#include "reports/unitpricesheets.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;
using test::textsAt;

// Portrait pages are as wide as the paper's short side, and landscape pages as wide as its long
// side.
constexpr double Portrait = Paper::ShortSide;
constexpr double Landscape = Paper::LongSide;
// The amount columns: four right of 5400 in the total estimate, nine right of 4000 in the yearly
// investment and right of 4700 in the fund flow.
constexpr double TotalW = (Portrait - 1500 - 5400) / 4;
constexpr double YearlyW = (Landscape - 1500 - 4000) / 9;
// The fund flow frame sits 1200 in from each side (frame.x1 is 1200), so its margin is 1200 where
// the yearly table's is 1500.
constexpr double FlowW = (Landscape - 1200 - 4700) / 9;

// 2.6745 kept in single precision and stored widened: 2.67449998855591 as a double.
const double WidenedSingle = static_cast<double>(2.6745f);

class EstimateTableTest : public test::ReportTest {
  protected:
    // Rows are named 行1, 行2, …, so a test can tell which added row landed on a page.
    void addRows(const QString& table, int count) {
        for (int i = 1; i <= count; ++i) add(table, {{"name", QStringLiteral("行%1").arg(i)}});
    }
};

// ---- Total estimate

TEST_F(EstimateTableTest, TotalEstimateBreaksAfterThirtyRows) {
    // Thirty rows fill one page: the frame runs from 2500 to 2500 + 400*31 = 14900, one header row
    // plus thirty rows.
    addRows("zonggs", 30);
    print(PrintTotalEstimateTable);
    ASSERT_EQ(document().pageCount(), 1);
    EXPECT_EQ(frameOf(page(1)).y1, 2500);
    EXPECT_EQ(frameOf(page(1)).y2, 14900);

    addRows("zonggs", 1);
    // Unit flag 2 is passed here, so this print's unit label differs from the flag 1 default.
    print(PrintTotalEstimateTable, 2);
    ASSERT_EQ(document().pageCount(), 2);
    const auto& p = page(2);
    // The 31st row goes to page 2, which repeats the header and holds one row: frame bottom 2500 +
    // 2*400 = 3300, with a single rule at 2900.
    EXPECT_EQ(frameOf(p).y2, 3300);
    EXPECT_EQ(test::horizontalLines(p, 1500, Portrait - 1500), std::vector<double>{2900});
    EXPECT_EQ(textsAt(p, 2600),
              (QStringList{"序号", "工程项目及名称", "建安费", "设备费", "独立费用", "合计"}));
    EXPECT_EQ(textsAt(p, 3000), QStringList{"行1"});
    const PageOp* title = findText(p, QStringLiteral("工程总概算表"));
    ASSERT_TRUE(title);
    // Centred title: six full-width characters at 14 points bold measure 6*14*20*1.5 = 2520, so x1
    // is the page middle minus 1260.
    EXPECT_DOUBLE_EQ(title->x1, Portrait / 2 - 6 * 14 * 20 * 1.5 / 2);
    const PageOp* unit = findText(p, QStringLiteral("单位：万元"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->x1, Portrait - 2500);
    EXPECT_EQ(unit->y1, 2300);
    EXPECT_EQ(unit->font, (ReportFont{10, false}));
    // The label is centred in the third amount column (middle at 5400 + 2.5*TotalW). Four
    // characters at 10 points measure 800, so x1 is the middle minus 400.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("独立费用"))->x1, 5400 + 2.5 * TotalW - 400);
    EXPECT_TRUE(test::verticalLineAt(p, 5400 + 3 * TotalW));
}

TEST_F(EstimateTableTest, TotalEstimateAmountsFollowTheOptions) {
    struct Case {
        qint16 unitFlag;
        const char* format;
        double value;
        const char* shown;
    };
    // Flag 2 divides by 10000: 987.6 becomes 0.09876, shown as "0.10". An empty format prints the
    // general form, 234.5 and 200. Halves round away from zero: 234.5 gives "235" and -2.345 gives
    // "-2.35".
    const Case cases[] = {
        {2, "0.00", 987.6, "0.10"},  {2, "0.00", 12345, "1.23"}, {1, "0.00", 567.891, "567.89"},
        {1, "0.0", 234.56, "234.6"}, {1, "0", 234.4, "234"},     {1, "0", 234.5, "235"},
        {1, "", 234.5, "234.5"},     {1, "", 200, "200"},        {1, "0.00", -2.345, "-2.35"}};
    add("zonggs", {{"name", "x"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        setAmounts("zonggs", 1, {{"heji", c.value}});
        print(PrintTotalEstimateTable, c.unitFlag, QString::fromLatin1(c.format));
        const PageOp* cell = findText(page(1), QString::fromLatin1(c.shown));
        ASSERT_TRUE(cell);
        // Amounts are right-aligned 100 inside the frame's right edge at Portrait - 1500.
        EXPECT_DOUBLE_EQ(rightEnd(*cell), Portrait - 1600);
        EXPECT_EQ(cell->y1, 3000);
    }
    // The last case used flag 1, so the unit label reads 元.
    EXPECT_TRUE(findText(page(1), QStringLiteral("单位：元")));
}

TEST_F(EstimateTableTest, TotalEstimateRowsShowTheirOwnColumnsAndCutTexts) {
    // Both texts are trimmed first; the code is then cut to four characters and the name to
    // twenty.
    add("zonggs", {{"bianhao", QStringLiteral(" 一二三四五六 ")},
                   {"name", QStringLiteral("  一二三四五六七八九十一二三四五六七八九十一二三四五 ")},
                   {"jianan", 100},
                   {"heji", 100}});
    // A row named as the independent-costs part shows only qita and heji in its amount columns.
    add("zonggs",
        {{"bianhao", " "}, {"name", QStringLiteral("第五部分 独立费用")}, {"qita", 7}, {"heji", 7}});
    // Zero amounts are still printed here as 0.000; the yearly and fund flow tables leave them
    // blank.
    add("zonggs", {{"name", QStringLiteral("零")}, {"jianan", 0}, {"shebei", 0}, {"qita", 0}, {"heji", 9}});
    // Characters outside the basic plane count one each as well.
    const QString wide = QStringLiteral("𠀀");
    // 25 characters outside the basic plane are counted one each, so the name is cut to 20 of
    // them.
    add("zonggs", {{"name", wide.repeated(25)}});
    // The static total prints the widened double, which rounds down to 2.674; the dynamic total
    // prints 2.675 from the same value.
    add("zonggs", {{"name", QStringLiteral("静态总投资")}, {"heji", WidenedSingle}});
    add("zonggs", {{"name", QStringLiteral("动态总投资")}, {"heji", WidenedSingle}});
    // With jieduan Null, the report uses the short title 工程总表.
    db().exec(QStringLiteral("update shuxing set jieduan = null"));
    print(PrintTotalEstimateTable, 1, "0.000");
    const auto& p = page(1);
    EXPECT_TRUE(findText(p, QStringLiteral("工程总表")));
    // Twenty characters of 10 points are 4000 wide: in the 2800 between the name's place and the
    // inset before the next line they are drawn in 7 points, about the same middle.
    const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(test::rowTexts(p, 3000), (QStringList{"一二三四", twenty, "100.000", "100.000"}));
    const PageOp* name = findText(p, twenty);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->font, (ReportFont{7, false}));
    EXPECT_EQ(name->x1, 2500);
    // Shifting down by 30 keeps the middle: 10 points gives 3000 + 100, and 7 points gives 3030 +
    // 70.
    EXPECT_DOUBLE_EQ(name->y1, 3000 + 30);
    EXPECT_EQ(findText(p, QStringLiteral("100.000"))->font, (ReportFont{10, false}));
    EXPECT_EQ(textsAt(p, 3400), (QStringList{"第五部分 独立费用", "7.000", "7.000"}));
    // The right end sits 100 inside the rule closing the third amount column, so qita is printed
    // in the 独立费用 column.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("7.000"))), 5400 + 3 * TotalW - 100)
        << "an independent-costs row shows only 独立费用 and 合计";
    EXPECT_EQ(textsAt(p, 3800), (QStringList{"零", "0.000", "0.000", "0.000", "9.000"}));
    // The test's measure counts each half of a pair as a full-width character: too wide for one
    // line at 6 points, the name goes on over two, broken between characters.
    EXPECT_EQ(test::rowTexts(p, 4200), (QStringList{wide.repeated(10), wide.repeated(10)}));
    EXPECT_EQ(textsAt(p, 4600).last(), QStringLiteral("2.674"));
    EXPECT_EQ(textsAt(p, 5000).last(), QStringLiteral("2.675")) << "the dynamic total is a single";

    // Emptying the table makes the next print warn without drawing, so the document from the print
    // before stays.
    clearTable("zonggs");
    f.prompter.clear();
    print(PrintTotalEstimateTable);
    expectWarning(QStringLiteral("打印工程总概算(估算)表"), QStringLiteral("工程总概算(估算)库无记录!"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("工程总表"))) << "the previous document stays";
}

// ---- Yearly investment

TEST_F(EstimateTableTest, YearlyInvestmentFitsItsRowsOnLandscapePages) {
    print(PrintYearlyInvestmentTable);
    ASSERT_EQ(document().pageCount(), 1) << "the eleven rows of the template";
    EXPECT_EQ(document().orientation, Orientation::Landscape);
    // Header row plus the template's eleven rows: 2500 + 400*12.
    EXPECT_EQ(frameOf(page(1)).y2, 2500 + 400 * 12);
    EXPECT_EQ(textsAt(page(1), 3000), QStringList{"一、建筑及临时工程"});
    EXPECT_EQ(textsAt(page(1), 2600), (QStringList{"工程项目名称", "第一年", "第二年", "第三年", "第四年",
                                                   "第五年", "第六年", "第七年", "第八年", "合计"}));
    // The header here is 11 points: two characters measure 2*11*20 = 440, so the centred x1 is the
    // ninth column's middle minus 220.
    EXPECT_DOUBLE_EQ(findText(page(1), QStringLiteral("合计"))->x1, 4000 + 8.5 * YearlyW - 220);
    const PageOp* unit = findText(page(1), QStringLiteral("单位:元"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->x1, Landscape - 3000);
    EXPECT_EQ(unit->y1, 2200);
    EXPECT_TRUE(findText(page(1), QStringLiteral("分年度投资表")));

    // A landscape page holds 22 rows; the 30 of a portrait page would run off the paper.
    addRows("zongyear", 11);
    print(PrintYearlyInvestmentTable);
    ASSERT_EQ(document().pageCount(), 1);
    EXPECT_EQ(frameOf(page(1)).y2, 2500 + 400 * 23);
    EXPECT_LE(frameOf(page(1)).y2, Portrait);
    addRows("zongyear", 1);
    print(PrintYearlyInvestmentTable);
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_EQ(frameOf(page(2)).y2, 3300);
    // The first 22 rows fill page 1, so page 2 holds the 23rd, the second batch's 行1.
    EXPECT_EQ(textsAt(page(2), 3000), QStringList{"行1"}) << "the row added last";
}

TEST_F(EstimateTableTest, YearlyAmountsLeaveZeroAndEmptyBlank) {
    // The name is trimmed and cut to 14 characters. x3 is 0, so that column gets no text.
    setAmounts("zongyear", 1,
               {{"name", QStringLiteral("  一二三四五六七八九十一二三四五六七八九十 ")},
                {"x1", 987.65},
                {"x2", 5},
                {"x3", 0},
                {"heji", 992.65}});
    // A Null name draws nothing, and a heji of 0 is left blank, so the row shows only 40.00.
    setAmounts("zongyear", 2, {{"name", QVariant()}, {"x8", 40}, {"heji", 0}});
    print(PrintYearlyInvestmentTable);
    EXPECT_EQ(test::rowTexts(page(1), 3000),
              (QStringList{"一二三四五六七八九十一二三四", "987.65", "5.00", "992.65"}));
    // Names start 100 inside the frame's left edge at 1500.
    EXPECT_EQ(findText(page(1), QStringLiteral("一二三四五六七八九十一二三四"))->x1, 1600);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("5.00"))), 4000 + 2 * YearlyW - 100);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("992.65"))), Landscape - 1600);
    EXPECT_EQ(textsAt(page(1), 3400), QStringList{"40.00"});

    // In 万元, 987.65 becomes 0.10 and 5 becomes 0.00; values that are non-zero when stored are
    // drawn even when they round to zero.
    print(PrintYearlyInvestmentTable, 2, "0.00");
    EXPECT_EQ(test::rowTexts(page(1), 3000),
              (QStringList{"一二三四五六七八九十一二三四", "0.10", "0.00", "0.10"}));
    EXPECT_EQ(textsAt(page(1), 3400), QStringList{"0.00"}) << "not zero when stored: drawn as zeros";
    EXPECT_TRUE(findText(page(1), QStringLiteral("单位:万元")));

    clearTable("zongyear");
    f.prompter.clear();
    print(PrintYearlyInvestmentTable);
    expectWarning(QStringLiteral("打印分年投资表"), QStringLiteral("分年投资库无记录!"));
}

// ---- Fund flow

TEST_F(EstimateTableTest, FundFlowFitsItsRowsOnLandscapePages) {
    print(PrintFundFlowTable);
    ASSERT_EQ(document().pageCount(), 1) << "the 22 rows of the template";
    const auto& p = page(1);
    const PageOp frame = frameOf(p);
    EXPECT_EQ(frame.x1, 1200);
    EXPECT_EQ(frame.y1, 1900);
    EXPECT_EQ(frame.x2, Landscape - 1200);
    // The template's 22 rows plus the header at a pitch of 380 from 1900.
    EXPECT_EQ(frame.y2, 1900 + 380 * 23);
    // Twenty-three rows inside the frame need 22 full-width rules between them.
    EXPECT_EQ(test::horizontalLines(p, 1200, Landscape - 1200).size(), 22u);
    // Row n's texts stand at 2000 + 380*n; for the first row that is 2380.
    EXPECT_EQ(textsAt(p, 2380), QStringList{"一、建筑工程"});
    EXPECT_EQ(textsAt(p, 2000 + 380 * 22), QStringList{"十、动态总投资"});
    EXPECT_EQ(findText(p, QStringLiteral("一、建筑工程"))->x1, 1600);
    // The header is 11 points: six characters measure 1320, so the name header is centred on 3100
    // at 3100 - 660.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("工程项目名称"))->x1, 3100 - 660);
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("第八年"))->x1, 4700 + 7.5 * FlowW - 330);
    EXPECT_EQ(findText(p, QStringLiteral("资金流量表"))->y1, 1200);
    const PageOp* unit = findText(p, QStringLiteral("单位:元"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->x1, Landscape - 2400);
    EXPECT_EQ(unit->y1, 1600);

    // 25 rows give a frame bottom of 1900 + 380*26 = 11780, within the landscape page.
    addRows("zongliuliang", 3);
    print(PrintFundFlowTable);
    ASSERT_EQ(document().pageCount(), 1);
    EXPECT_EQ(frameOf(page(1)).y2, 1900 + 380 * 26);
    EXPECT_LE(frameOf(page(1)).y2, Portrait);
    addRows("zongliuliang", 1);
    print(PrintFundFlowTable);
    // The 26th row goes to page 2, which repeats the header: bottom 1900 + 380*2.
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_EQ(frameOf(page(2)).y2, 1900 + 380 * 2);
    EXPECT_EQ(textsAt(page(2), 2380), QStringList{"行1"}) << "the row added last";
    EXPECT_TRUE(findText(page(2), QStringLiteral("第一年")));
}

TEST_F(EstimateTableTest, FundFlowAmountsInTheUnitAndFormatOfTheOptions) {
    // x3 is 0 and is drawn as nothing. The others are non-zero when stored, so in 万元 they show
    // 1.00, then 0.00 for 40, 2.6 and -5.
    setAmounts("zongliuliang", 1, {{"x1", 10000}, {"x2", 40}, {"x3", 0}, {"x4", 2.6}, {"heji", -5}});
    setAmounts("zongliuliang", 2, {{"name", QStringLiteral("   ")}, {"x1", 1}});
    setAmounts("zongliuliang", 22, {{"x1", WidenedSingle}, {"heji", WidenedSingle}});
    setAmounts("zongliuliang", 21, {{"x1", WidenedSingle}});
    print(PrintFundFlowTable, 2, "0.00");
    EXPECT_EQ(textsAt(page(1), 2380), (QStringList{"一、建筑工程", "1.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(findText(page(1), QStringLiteral("单位:万元")));

    print(PrintFundFlowTable, 1, "0");
    // With format "0", 2.6 rounds to 3.
    EXPECT_EQ(textsAt(page(1), 2380), (QStringList{"一、建筑工程", "10000", "40", "3", "-5"}));
    // heji ends 100 inside the frame's right edge at Landscape - 1200.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("-5"))), Landscape - 1300);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("40"))), 4700 + 2 * FlowW - 100);
    // The name of blanks draws no text, so only x1's "1" stands in the row.
    EXPECT_EQ(textsAt(page(1), 2760), QStringList{"1"}) << "a name of blanks shows nothing";

    print(PrintFundFlowTable, 1, "0.000");
    // Row 21 prints the widened double as 2.674; row 22, the dynamic total, is rounded as a single
    // and gives 2.675.
    EXPECT_EQ(textsAt(page(1), 2000 + 380 * 21), (QStringList{"九、建设期融资利息", "2.674"}));
    EXPECT_EQ(textsAt(page(1), 2000 + 380 * 22), (QStringList{"十、动态总投资", "2.675", "2.675"}))
        << "the dynamic total is kept in single precision";

    print(PrintFundFlowTable, 3, "0.00");
    // Flag 3 prints no amounts at all, yet the unit label still reads 万元.
    EXPECT_EQ(textsAt(page(1), 2380), QStringList{"一、建筑工程"}) << "an unknown unit draws names only";
    EXPECT_TRUE(findText(page(1), QStringLiteral("单位:万元")));

    clearTable("zongliuliang");
    f.prompter.clear();
    print(PrintFundFlowTable);
    expectWarning(QStringLiteral("打印资金流量表"), QStringLiteral("资金流量库无记录!"));
}

TEST_F(EstimateTableTest, FundFlowRecoveriesPrintTheirDoublesAndTheDynamicTotalItsSingle) {
    // A recovery row holds a single instalment plus a double; the dynamic total is a single.
    for (int row : {4, 10, 22}) setAmounts("zongliuliang", row, {{"x2", -12345678.956}, {"heji", 1.005}});
    print(PrintFundFlowTable, 1, "0.00");
    for (int row : {4, 10})
        EXPECT_EQ(test::rowTexts(page(1), 2000 + 380 * row, 380).mid(1),
                  (QStringList{"-12345678.96", "1.01"}))
            << row;
    // The dynamic total's -12345678.956 is shown as -12345680.00, while rows 4 and 10 show
    // -12345678.96.
    EXPECT_EQ(test::rowTexts(page(1), 2000 + 380 * 22, 380).mid(1), (QStringList{"-12345680.00", "1.01"}));
}

// A figure that just fits its column at full size keeps the inset from the line on its left as from
// the one on its right, made smaller where it must; a minus at a rule reads as part of it.
TEST_F(EstimateTableTest, FundFlowFiguresThatJustFitKeepTheInsetFromBothLines) {
    // Each figure has one more digit than the one before, so the later ones need the full column
    // or a smaller size; scaling by 4 or 10 widens them further.
    const double figures[] = {-23022.42, -230224.42, -2302244.42, 2302244.42};
    for (int row : {4, 10})
        for (size_t k = 0; k < std::size(figures); ++k)
            setAmounts("zongliuliang", row, {{QStringLiteral("x%1").arg(k + 1), figures[k] * row}});
    print(PrintFundFlowTable, 1, "0.00");
    for (int row : {4, 10})
        for (size_t k = 0; k < std::size(figures); ++k) {
            const QString figure = formatNumber(figures[k] * row, QStringLiteral("0.00"));
            SCOPED_TRACE(figure.toStdString());
            const PageOp* shown = findText(page(1), figure);
            ASSERT_TRUE(shown);
            // x of the rule on column k's left.
            const double left = 4700 + static_cast<double>(k) * FlowW;
            EXPECT_GE(shown->x1 - left, 100);
            EXPECT_DOUBLE_EQ(rightEnd(*shown), left + FlowW - 100);
            // Figures shorter than 10 characters fit at the normal 11 points; longer ones may be
            // drawn smaller to keep both insets.
            if (figure.size() < 10) {
                EXPECT_EQ(shown->font.size, 11) << "a figure with room keeps its size";
            }
        }
}

// ---- The report window's leaves

TEST_F(EstimateTableTest, TheReportWindowDrawsEachEstimateTableInTheProjectsOptions) {
    add("zonggs", {{"name", QStringLiteral("合")}, {"heji", 234.5}});
    // Each part table gets one row, so every leaf has something to draw and none warns.
    add("jianzhu1", {{"number", "1"}, {"bianhao", " "}, {"name", QStringLiteral("第一部分 建筑工程")}});
    add("jidian1", {{"number", "1"}, {"bianhao", " "}});
    add("jinjie1", {{"number", "1"}, {"bianhao", " "}});
    add("linshi1", {{"number", "1"}, {"bianhao", " "}});
    add("qita1", {{"number", "1"}, {"bianhao", " "}});
    db().exec(
        QStringLiteral("update xuanxiang set y1 = '7' where rowid = (select rowid from xuanxiang "
                       "order by rowid limit 1 offset 1)"));
    Formprint window(f.ctx);
    const std::pair<const char*, const char*> leaves[] = {
        {"a", "工程总概算表"},           {"b", "建筑工程概算表"}, {"c", "机电安装工程概算表"},
        {"d", "金属结构安装工程概算表"}, {"e", "临时工程概算表"}, {"f", "独立费用概算表"},
        {"w", "分年度投资表"},           {"z", "资金流量表"}};
    for (const auto& [key, title] : leaves) {
        SCOPED_TRACE(key);
        window.drawNode(window.node(QString::fromLatin1(key)));
        const auto document = window.reportPrinter().document();
        ASSERT_TRUE(document);
        EXPECT_TRUE(findText(document->pages.at(0), QString::fromUtf8(title)));
        // Leaf a must show the total estimate's 234.5.
        if (*key == 'a') {
            EXPECT_TRUE(findText(document->pages.at(0), QStringLiteral("234.5")));
        }
    }
    // No leaf raised a warning or an error.
    EXPECT_TRUE(f.prompter.asked().empty());
}

// ---- What no report can draw

// A report that meets an amount that is no finite number, or a project without its table, ends
// through its failure: the document shown stays, and one critical message names the project's file
// and the cause. Whatever the form: a double in a format or in the general form, a single, a rate.
TEST_F(EstimateTableTest, AnAmountThatIsNoFiniteNumberOrAMissingTableIsToldWithTheFile) {
    const double kInf = std::numeric_limits<double>::infinity();
    const QString file = QDir::toNativeSeparators(db().path());
    // Two unit-price rows whose amounts are infinite, one positive and one negative, for sheets 1
    // and 2 to meet.
    add("jdanjia1", {{"nn", 1}, {"price1", kInf}});
    add("jdanjia1", {{"nn", 2}, {"feilusj", -kInf}});
    for (int nn : {1, 2}) add("jdanjia2", {{"nn", nn}});
    const auto flow = [](ReportContext& rc) { PrintFundFlowTable(rc); };
    // sheet(nn) makes a report that draws the building unit-price sheet for that nn.
    const auto sheet = [](int nn) {
        return [nn](ReportContext& rc) { PrintBuildingUnitPriceSheet(rc, static_cast<qint16>(nn)); };
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::function<void(ReportContext&)> report;
        const char* format;
        QString text;
    };
    const QString flowTitle = QStringLiteral("打印资金流量表");
    const QString sheetTitle = QStringLiteral("打印建筑单位估价表");
    const QString notFinite = QStringLiteral("出错! 文件 %1 中有不是有限数的金额。").arg(file);
    const Case cases[] = {
        {"an infinity in a format",
         [&] {
             setAmounts("zongliuliang", 1, {{"x1", kInf}});
         },
         flow, "0.00", flowTitle + notFinite},
        {"a negative infinity in the general form",
         [&] {
             setAmounts("zongliuliang", 1, {{"x1", -kInf}});
         },
         flow, "", flowTitle + notFinite},
        {"the dynamic total, a single",
         [&] {
             setAmounts("zongliuliang", 22, {{"heji", kInf}});
         },
         flow, "0.00", flowTitle + notFinite},
        {"an amount of an analysis sheet", [] {}, sheet(1), "0.00", sheetTitle + notFinite},
        {"a fee rate of an analysis sheet", [] {}, sheet(2), "0.00", sheetTitle + notFinite},
        {"no fund-flow table", [&] { db().exec(QStringLiteral("DROP TABLE zongliuliang")); }, flow, "0.00",
         flowTitle + QStringLiteral("出错! 文件 %1 没有这个表: zongliuliang。").arg(file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case first restores a 22-row fund flow and prints it, so shown is a known document
        // to compare against after the failing report.
        clearTable("zongliuliang");
        addRows("zongliuliang", 22);
        print(PrintFundFlowTable);
        const auto shown = surface.document();
        f.prompter.clear();
        // The fault is planted after that print, so only the report under test meets it.
        c.plant();
        ReportContext rc{db(), f.prompter, surface, {1, QString::fromLatin1(c.format)}};
        c.report(rc);
        ASSERT_EQ(f.prompter.asked().size(), 1u);
        const auto& told = f.prompter.asked().front();
        EXPECT_EQ(told.icon, Prompter::Icon::Critical);
        // The title is the message text up to 出错!, which is the report's own title.
        EXPECT_EQ(told.title, c.text.left(c.text.indexOf(QStringLiteral("出错!"))));
        EXPECT_EQ(told.text, c.text);
        EXPECT_TRUE(rc.failure);
        // The failed report leaves the surface holding the same document object it showed before.
        EXPECT_EQ(surface.document(), shown);
    }
}

}  // namespace
}  // namespace zv

/*
 * Checks the price reports for material prices, machine-hour costs and concrete mixes, each
 * printed straight from its table through a ReportContext made by the fixture, and also the report
 * window's leaves. Tests add rows in reverse nn order to show that rows are sorted by nn, and
 * count rows per page from the frame's bottom. Each figure is found by its right end against its
 * column's lines. An empty table gives a warning and a failing read gives a critical prompt, and
 * in both cases the document drawn before stays.
 */
#include "reportfixture.h"
#include "reports/formprint.h"
#include "reports/pricereports.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;
using test::textsAt;

// Page widths in the document's units for portrait and landscape pages.
constexpr double Portrait = 11906;
constexpr double Landscape = 16838;

// Adds nothing to the fixture; the tests call the print functions directly with a context.
class PriceTableTest : public test::ReportTest {};

// ---- Material prices

TEST_F(PriceTableTest, MaterialPricesBreakAfterThirtyRows) {
    clearTable("jcailiao1");
    // Added from 31 down to 1, yet page 2 begins with 31, so rows are drawn in nn order.
    for (int n = 31; n >= 1; --n) add("jcailiao1", {{"nn", n}, {"name", QStringLiteral("材料%1").arg(n)}});
    auto rc = context();
    PrintMaterialPriceTable(rc);
    ASSERT_EQ(document().pageCount(), 2);
    // Rows are 400 high under a heading ending at 2700, so 30 rows end at 2700 + 30 × 400 = 14700;
    // page 2's one row runs from 2700 to 3100 under the same heading from 2300.
    EXPECT_EQ(frameOf(page(1)).y2, 14700);
    const PageOp last = frameOf(page(2));
    EXPECT_EQ(last.y1, 2300);
    EXPECT_EQ(last.y2, 3100);
    EXPECT_EQ(test::horizontalLines(page(2), 1500, Portrait - 1500), std::vector<double>{2700});
    EXPECT_EQ(textsAt(page(2), 2850), (QStringList{"31", "材料31"}));
    for (int p = 1; p <= 2; ++p) {
        const auto* heading = findText(page(p), QStringLiteral("预算价(元)"));
        ASSERT_TRUE(heading);
        // Four equal price columns, each (Portrait - 6200) / 4 wide, run from 4700 to the frame's
        // right. 预算价(元) is 4 × 220 + 2 × 110 = 1100 wide and is centred on the fourth column's
        // middle.
        EXPECT_DOUBLE_EQ(heading->x1, 4700 + 3.5 * (Portrait - 6200) / 4 - (4 * 220 + 2 * 110) / 2.0);
        EXPECT_EQ(heading->y1, 2450);
        EXPECT_EQ(heading->font, (ReportFont{11, false}));
    }

    clearTable("jcailiao1");
    // Exactly 60 rows fill two pages without starting a third.
    for (int n = 1; n <= 60; ++n) add("jcailiao1", {{"nn", n}});
    PrintMaterialPriceTable(rc);
    EXPECT_EQ(document().pageCount(), 2);
}

TEST_F(PriceTableTest, MaterialRowsShowTrimmedCutNamesAndThreeDecimals) {
    clearTable("jcailiao1");
    // Name and unit are padded; the name is trimmed and cut to nine characters, and the unit is
    // trimmed.
    add("jcailiao1", {{"nn", 7},
                      {"name", QStringLiteral("  abcdefghijkl ")},
                      {"unit", QStringLiteral(" m3 ")},
                      {"price1", 12.3456},
                      {"price2", -0.5},
                      {"price4", 0}});
    auto rc = context();
    PrintMaterialPriceTable(rc);
    // Prices show three decimals, negatives and zero included, so 12.3456 gives 12.346.
    EXPECT_EQ(textsAt(page(1), 2850), (QStringList{"7", "abcdefghi", "m3", "12.346", "-0.500", "0.000"}));
    // Units start at 4200, and the last price ends 100 inside the frame at Portrait - 1500.
    EXPECT_EQ(findText(page(1), QStringLiteral("m3"))->x1, 4200);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("0.000"))), Portrait - 1500 - 100);

    clearTable("jcailiao1");
    f.prompter.clear();
    PrintMaterialPriceTable(rc);
    expectWarning(QStringLiteral("打印材料价格表"), QStringLiteral("材料库中无计算的材料"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("12.346"))) << "the previous document stays";
}

// ---- Machine-hour costs

TEST_F(PriceTableTest, MachineHourCostsBreakAfterTwentySevenRows) {
    // 28 rows in reverse nn order, and 27 fit a page.
    for (int n = 28; n >= 1; --n) add("tdefeiyong", {{"nn", 1000 + n}, {"price", n}});
    auto rc = context();
    PrintMachineHourCostTable(rc);
    ASSERT_EQ(document().pageCount(), 2);
    // The frame starts at 2600, and a 1200-high heading plus 27 rows of 400 make 12000; page 2's
    // one row runs from 3800 to 4200.
    EXPECT_EQ(frameOf(page(1)).y2 - 2600, 12000);
    const PageOp last = frameOf(page(2));
    EXPECT_EQ(last.x1, 1200);
    EXPECT_EQ(last.y2, 4200);
    // Only the line under the heading crosses the whole width; inside the heading, a line at 3000
    // runs from 5000 over the six component columns.
    EXPECT_EQ(test::horizontalLines(page(2), 1200, Portrait - 1200), std::vector<double>{3800});
    EXPECT_EQ(test::horizontalLines(page(2), 5000, Portrait - 1200), std::vector<double>{3000});
    EXPECT_EQ(textsAt(page(2), 3950), (QStringList{"1028", "28.00"}));
    const auto* unit = findText(page(2), QStringLiteral("单位：元"));
    ASSERT_TRUE(unit);
    EXPECT_DOUBLE_EQ(rightEnd(*unit), Portrait - 1400);
    // Six equal columns run from 5000 to the frame's right at Portrait - 1200, and 其  中, 600 wide,
    // is centred on their middle at 5000 + 3v.
    const double v = (Portrait - 6200) / 6;
    EXPECT_DOUBLE_EQ(findText(page(2), QStringLiteral("其  中"))->x1, 5000 + 3 * v - 300);
    EXPECT_EQ(findText(page(2), QStringLiteral("替换费"))->y1, 3550);
    EXPECT_EQ(findText(page(2), QStringLiteral("折旧费"))->y1, 3350);
}

TEST_F(PriceTableTest, MachineRowsDrawAnEmptyPriceAsZero) {
    add("tdefeiyong", {{"nn", 3001},
                       {"name", QStringLiteral(" 液压挖掘机 单斗1m3ABCDEFG ")},
                       {"zhejiu", 1.234},
                       {"qita", -2}});
    auto rc = context();
    PrintMachineHourCostTable(rc);
    // The missing price is drawn as 0.00, while the missing components draw nothing. Figures take
    // two decimals, so 1.234 gives 1.23.
    EXPECT_EQ(textsAt(page(1), 3950), (QStringList{"3001", "液压挖掘机 单斗1m3A", "0.00", "1.23", "-2.00"}));
    // Figures end 50 inside their column's right line.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("0.00"))), 5000 - 50);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("-2.00"))), Portrait - 1200 - 50);

    clearTable("tdefeiyong");
    f.prompter.clear();
    PrintMachineHourCostTable(rc);
    expectWarning(QStringLiteral("打印机械台时费表"), QStringLiteral("机械库中无计算的机械"));
}

// ---- Concrete mixes

TEST_F(PriceTableTest, ConcreteMixesBreakAfterSeventeenRows) {
    clearTable("hnt");
    // 18 mixes in reverse nn order, and 17 fit a landscape page.
    for (int n = 18; n >= 1; --n) add("hnt", {{"nn", 700 + n}, {"name", QStringLiteral("C%1").arg(n)}});
    auto rc = context();
    PrintConcreteMixTable(rc);
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_EQ(document().orientation, Orientation::Landscape);
    // The frame starts at 2500, and a 1200-high heading plus 17 rows of 400 make 8000; page 2's
    // one row ends at 3700 + 400 = 4100.
    EXPECT_EQ(frameOf(page(1)).y2 - 2500, 8000);
    EXPECT_EQ(frameOf(page(2)).y2, 4100);
    // Twelve equal material columns run from 6600 to the frame's right at Landscape - 1500. The
    // line after the sixth starts at the top and divides the two groups, while the one after the
    // fifth starts under heading row 1.
    const double w = (Landscape - 8100) / 12;
    EXPECT_EQ(test::verticalLineAt(page(2), 6600 + 6 * w)->y1, 2500);
    EXPECT_EQ(test::verticalLineAt(page(2), 6600 + 5 * w)->y1, 2900);
    // 材料预算价, 1000 wide, is centred on 6600 + 9w, the middle of the second group; 编号 is centred on
    // 1850.
    EXPECT_DOUBLE_EQ(findText(page(2), QStringLiteral("材料预算价"))->x1, 6600 + 9 * w - 500);
    EXPECT_DOUBLE_EQ(findText(page(2), QStringLiteral("编号"))->x1, 1850 - 200);
    const auto* number = findText(page(2), QStringLiteral("718"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->y1, 3800);
    // The number is centred on 1800, and its row's texts stand at 3800, 100 below the row's top at
    // 3700.
    EXPECT_DOUBLE_EQ(number->x1, 1800 - 150);
    EXPECT_EQ(textsAt(page(2), 3800).size(), 15) << "number, name and thirteen zeros";

    clearTable("hnt");
    // 34 mixes fill exactly two pages.
    for (int n = 1; n <= 34; ++n) add("hnt", {{"nn", n}});
    PrintConcreteMixTable(rc);
    EXPECT_EQ(document().pageCount(), 2);
}

TEST_F(PriceTableTest, ConcreteRowsDrawEmptyNumbersAsZeroAndNamesWhole) {
    clearTable("hnt");
    // With no nn, the row's first text is the name.
    add("hnt", {{"name", QStringLiteral("C20二级配混凝土水泥42.5")},
                {"shuinih", 3},
                {"price", 256.555},
                {"wai2", 1.5}});
    auto rc = context();
    PrintConcreteMixTable(rc);
    const QStringList row = textsAt(page(1), 3800);
    ASSERT_EQ(row.size(), 15);
    EXPECT_EQ(row[0], QStringLiteral("C20二级配混凝土水泥42.5")) << "no number: the cell stays empty";
    EXPECT_EQ(row[1], QStringLiteral("3"));
    // shuinih shows as a whole number and the price takes two decimals, so 256.555 gives 256.56,
    // ending 50 before the material columns begin at 6600; the last material ends 10 inside the
    // frame.
    EXPECT_EQ(row[2], QStringLiteral("256.56"));
    EXPECT_EQ(row[14], QStringLiteral("1.50"));
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("256.56"))), 6550);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("1.50"))), Landscape - 1500 - 10);

    clearTable("hnt");
    f.prompter.clear();
    PrintConcreteMixTable(rc);
    expectWarning(QStringLiteral("打印混凝土配合比计算表"), QStringLiteral("混凝土库中无无混凝土配合比资料"));
}

TEST_F(PriceTableTest, AFailingReportKeepsThePreviousDocumentAndSaysWhy) {
    add("tdefeiyong", {{"nn", 1}});
    auto rc = context();
    PrintMachineHourCostTable(rc);
    // Dropping the material table makes the next report fail while reading it.
    db().exec(QStringLiteral("drop table jcailiao1"));
    PrintMaterialPriceTable(rc);
    // Exactly one prompt, the error: the report's title, a reason after the fixed text, and a
    // critical icon.
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    const auto& a = f.prompter.asked().front();
    EXPECT_EQ(a.title, QStringLiteral("打印材料价格表"));
    EXPECT_TRUE(a.text.startsWith(QStringLiteral("打印材料价格表出错! "))) << a.text.toStdString();
    EXPECT_GT(a.text.size(), QStringLiteral("打印材料价格表出错! ").size()) << "the reason follows";
    EXPECT_EQ(a.icon, Prompter::Icon::Critical);
    // The machine-hour table drawn before is still the document.
    EXPECT_TRUE(findText(page(1), QStringLiteral("机械台时费汇总表")));
}

// ---- Fields and columns

TEST_F(PriceTableTest, MachineCostFieldsStandInTheirColumns) {
    add("tdefeiyong", {{"nn", 1001},
                       {"name", QStringLiteral("名")},
                       {"price", 1},
                       {"zhejiu", 2},
                       {"xiuli", 3},
                       {"anchai", 4},
                       {"rengong", 5},
                       {"dongli", 6},
                       {"qita", 7}});
    auto rc = context();
    PrintMachineHourCostTable(rc);
    EXPECT_EQ(textsAt(page(1), 3950),
              (QStringList{"1001", "名", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00"}));
    // 台时费 in the fixed column ending at 5000, the six components in the equal columns after it.
    const double v = (Portrait - 6200) / 6;
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("1.00"))), 5000 - 50);
    for (int k = 1; k <= 6; ++k)
        EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("%1.00").arg(k + 1))), 5000 + k * v - 50)
            << k;
}

TEST_F(PriceTableTest, ConcreteFieldsStandInTheirColumns) {
    clearTable("hnt");
    const char* const materials[] = {"shuini1", "sha1", "shi1", "water1", "fen1", "wai1",
                                     "shuini2", "sha2", "shi2", "water2", "fen2", "wai2"};
    FieldValues row{{"nn", 701}, {"name", QStringLiteral("名")}, {"shuinih", 33}, {"price", 99}};
    // Material k gets the value k, so each column can be told apart.
    for (int k = 1; k <= 12; ++k) row.emplace_back(QString::fromLatin1(materials[k - 1]), k);
    add("hnt", row);
    auto rc = context();
    PrintConcreteMixTable(rc);
    QStringList expected{"701", QStringLiteral("名"), "33", "99.00"};
    // shuinih shows as a whole number, and the price and the materials show two decimals.
    for (int k = 1; k <= 12; ++k) expected << QStringLiteral("%1.00").arg(k);
    EXPECT_EQ(textsAt(page(1), 3800), expected);
    const double w = (Landscape - 8100) / 12;
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("99.00"))), 6550);
    // Material k ends 10 inside the right line of the k-th equal column.
    for (int k = 1; k <= 12; ++k)
        EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("%1.00").arg(k))), 6600 + k * w - 10)
            << k;
}

// ---- The report window's leaves

TEST_F(PriceTableTest, TheReportWindowDrawsEachPriceReportFromItsLeaf) {
    // Each leaf's report has rows to draw, so none of them should warn.
    add("tdefeiyong", {{"nn", 1001}, {"price", 1}});
    add("adanjia1", {{"nn", 1}, {"unit", 1}, {"price2", 1}});
    add("bujjixiezushi", {{"nn", 8501}, {"kindt", 0}});
    Formprint window(f.ctx);
    std::shared_ptr<const PageDocument> before;
    for (const auto& [key, title] :
         {std::pair{"k", "机械台时费汇总表"}, std::pair{"l2", "安装工程单价汇总表"}, std::pair{"m", "工 长"},
          std::pair{"o", "电价计算"}, std::pair{"q", "机械组时费计算表"},
          std::pair{"s", "建设单位人员经常费用指标表"}}) {
        window.drawNode(window.node(QString::fromLatin1(key)));
        const std::shared_ptr<const PageDocument> drawn = window.reportPrinter().document();
        ASSERT_NE(drawn, nullptr) << key;
        // Comparing with the previous pointer shows that each drawNode replaced the document with
        // one of its own.
        EXPECT_NE(drawn, before) << key << " drew a document of its own";
        EXPECT_TRUE(findText(drawn->pages.at(0), QString::fromUtf8(title))) << key;
        before = drawn;
    }
    // No leaf raised a warning or an error.
    EXPECT_TRUE(f.prompter.asked().empty());
}

}  // namespace
}  // namespace zv

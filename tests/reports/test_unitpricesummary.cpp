/*
 * Checks the two unit price summaries drawn into the report document: the building one from
 * jdanjia1 with eleven number columns, and the install one from adanjia1 with ten. Each test fills
 * a table through the fixture's add, takes a fresh context, calls a print function, then finds
 * texts, frames and lines on the pages by position. Number columns run from 4700 to PW − 1500, the
 * heading from 2500 to 3300, and each row is 400 high with its text 100 below its top.
 */
#include "reportfixture.h"
#include "reports/pricereports.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;

// Used as the page's width: titles are centred on PW / 2 and the frame's right side stands at PW −
// 1500.
constexpr double PW = 16838;

// Adds two helpers over the report fixture, one to fill a table and one for the width of a number
// column.
class UnitPriceSummaryTest : public test::ReportTest {
  protected:
    // Adds count rows numbered count down to 1, each named 单价 with its number, of unit 1 and with
    // a price2 equal to its number; a count of zero or less adds nothing.
    void addUnitPrices(const QString& table, int count) {
        for (int i = count; i >= 1; --i)  // stored backwards: the table sorts by number
            add(table, {{"nn", i}, {"name", QStringLiteral("单价%1").arg(i)}, {"unit", 1}, {"price2", i}});
    }
    // Width of one of n equal number columns between 4700 and PW − 1500: with n = 11 it is (16838
    // − 6200) / 11, about 967.1.
    double w(int n) const { return (PW - 6200) / n; }
};

// Eighteen rows fill a page: 800 of heading plus 18 × 400 of rows give the 8000-high frame checked
// below.
TEST_F(UnitPriceSummaryTest, EighteenRowsFillOnePageAndTheNineteenthBeginsASecond) {
    addUnitPrices("jdanjia1", 19);
    auto rc = context();
    PrintBuildingUnitPriceSummary(rc);
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_EQ(document().orientation, Orientation::Landscape);
    for (int p = 1; p <= 2; ++p) {
        const auto* title = findText(page(p), QStringLiteral("建筑工程单价汇总表"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font, (ReportFont{14, true}));
        // Centred: half of 9 × 280 × 1.5 left of the page's middle, 9 being the title's
        // characters.
        EXPECT_DOUBLE_EQ(title->x1, PW / 2 - 9 * 280 * 1.5 / 2);
        EXPECT_EQ(title->y1, 1800);
        const auto* unit = findText(page(p), QStringLiteral("单位: 元"));
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->x1, PW - 2800);
        EXPECT_EQ(unit->font, (ReportFont{10, false}));
        // The heading has two levels: 其中 on the upper one at 2600, and the cost parts under it at
        // 3000.
        const auto* spanning = findText(page(p), QStringLiteral("其中"));
        ASSERT_TRUE(spanning);
        EXPECT_DOUBLE_EQ(spanning->x1, PW - (PW - 4100) * 0.5 - 200);
        EXPECT_EQ(spanning->y1, 2600);
        const auto* labour = findText(page(p), QStringLiteral("人工费"));
        ASSERT_TRUE(labour);
        // 人工费 sits about the centre of the second number column, 4700 + 1.5 × w(11), starting 300
        // left of it.
        EXPECT_DOUBLE_EQ(labour->x1, 4700 + 1.5 * w(11) - 300);
        EXPECT_EQ(labour->y1, 3000);
        EXPECT_TRUE(findText(page(p), QStringLiteral("材差")));
    }
    const PageOp full = frameOf(page(1));
    EXPECT_EQ(full.y2 - full.y1, 8000);
    EXPECT_EQ(full.penWidth, 12);
    // The last page holds only the 19th row, so its frame ends one row below the heading: 2500 +
    // 800 + 400.
    const PageOp last = frameOf(page(2));
    EXPECT_EQ(last.x1, 1500);
    EXPECT_EQ(last.x2, PW - 1500);
    EXPECT_EQ(last.y2, 2500 + 1200);
    // Besides the frame, the only full-width line on a one-row page is the heading's bottom at
    // 3300.
    EXPECT_EQ(test::horizontalLines(page(2), 1500, PW - 1500), std::vector<double>{3300});
    // The line under 其中 starts at the left side of the second number column.
    EXPECT_EQ(test::horizontalLines(page(2), 4700 + w(11), PW - 1500), std::vector<double>{2900});
    // Lines between cost-part columns stand only below 其中, from 2900 to the frame's bottom, and
    // are thin.
    const auto* between = test::verticalLineAt(page(2), 4700 + 5 * w(11));
    ASSERT_TRUE(between);
    EXPECT_EQ(between->y1, 2900);
    EXPECT_EQ(between->y2, 3700);
    EXPECT_EQ(between->penWidth, 1);
    // The second number column's left line runs up through the whole heading and bounds 其中's span.
    EXPECT_EQ(test::verticalLineAt(page(2), 4700 + w(11))->y1, 2500);
    // The 19th unit price alone on page 2, 100 below its row's top.
    const auto* nineteen = findText(page(2), QStringLiteral("19"));
    ASSERT_TRUE(nineteen);
    EXPECT_EQ(nineteen->y1, 3400);
    EXPECT_DOUBLE_EQ(nineteen->x1, 1850 - 100);
    EXPECT_EQ(findText(page(2), QStringLiteral("单价19"))->x1, 2300);
    EXPECT_TRUE(findText(page(1), QStringLiteral("单价1")));
    // 单价18 stays on page 1: rows go eighteen to a page in number order, although they were stored
    // backwards.
    EXPECT_FALSE(findText(page(2), QStringLiteral("单价18")));
}

// Thirty-six rows fill exactly two pages, and no empty third page follows; the second frame ends
// at 2500 + 8000.
TEST_F(UnitPriceSummaryTest, ThirtySixRowsMakeTwoFullPagesAndNoThird) {
    addUnitPrices("jdanjia1", 36);
    auto rc = context();
    PrintBuildingUnitPriceSummary(rc);
    ASSERT_EQ(document().pageCount(), 2);
    EXPECT_EQ(frameOf(page(2)).y2, 10500);
}

TEST_F(UnitPriceSummaryTest, ShowsEveryAmountForOneUnitOfMeasure) {
    // Shows the cuts: nn to its first four characters (12345 → 1234), the name trimmed and cut to
    // twelve characters, and price2 as stored. Each cost part is divided by unit (246.8 / 10 →
    // 24.68, −12.5 / 10 → −1.25), all to two decimals.
    add("jdanjia1", {{"nn", 12345},
                     {"name", QStringLiteral("  土方开挖一二三四五六七八九十  ")},
                     {"unit", 10},
                     {"price2", 56.789},
                     {"pricerengong", 246.8},
                     {"pricecailiao", 0},
                     {"priceshashijiacha", -12.5}});
    add("jdanjia1", {{"nn", 12346}, {"unit", 1}, {"price2", 1}, {"pricerengong", vb::widenSingle(1.005f)}});
    add("jdanjia1", {{"nn", 12347}, {"unit", 0}, {"price2", 3}, {"pricerengong", 5}});
    auto rc = context();
    PrintBuildingUnitPriceSummary(rc);
    // The three rows follow 400 apart, at 3400, 3800 and 4200.
    const double y = 3400;
    EXPECT_EQ(test::rowTexts(page(1), y),
              (QStringList{"1234", "土方开挖一二三四五六七八", "56.79", "24.68", "0.00", "-1.25"}));
    const auto* labour = findText(page(1), QStringLiteral("24.68"));
    // Amounts end 60 before their column's right line; 人工费 is number column 2, and 材差 is the last.
    EXPECT_DOUBLE_EQ(rightEnd(*labour), 4700 + 2 * w(11) - 60);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("-1.25"))), PW - 1500 - 60);
    // A single kept by the engine prints as a single: 1.005 gives 1.01, not 1.00.
    EXPECT_EQ(test::textsAt(page(1), y + 400), (QStringList{"1234", "1.00", "1.01"}));
    // No unit count to divide by: the cost parts stay empty.
    EXPECT_EQ(test::textsAt(page(1), y + 800), (QStringList{"1234", "3.00"}));
}

// On an empty adanjia1 the install summary warns and draws no page. With one row it draws one page
// without 材差, in ten columns each w(10) wide, with 税金 in the last.
TEST_F(UnitPriceSummaryTest, InstallationSummaryHasTenColumnsAndItsOwnBox) {
    auto rc = context();
    PrintInstallUnitPriceSummary(rc);
    expectWarning(QStringLiteral("打印安装工程单价汇总表"), QStringLiteral("安装工程单价汇总库无记录!"));
    EXPECT_EQ(document().pageCount(), 0);

    // Cleared so that the next check sees only what the second print asks.
    f.prompter.clear();
    add("adanjia1", {{"nn", 1}, {"unit", 1}, {"price2", vb::widenSingle(1.005f)}, {"priceshuijin", 4}});
    PrintInstallUnitPriceSummary(rc);
    EXPECT_TRUE(f.prompter.asked().empty());
    ASSERT_EQ(document().pageCount(), 1);
    EXPECT_FALSE(findText(page(1), QStringLiteral("材差")));
    EXPECT_DOUBLE_EQ(findText(page(1), QStringLiteral("其中"))->x1, PW - (PW - 4100) * 0.5 - 200);
    EXPECT_DOUBLE_EQ(findText(page(1), QStringLiteral("税金"))->x1, 4700 + 9.5 * w(10) - 200);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("4.00"))), PW - 1500 - 60);
    EXPECT_TRUE(findText(page(1), QStringLiteral("1.01")));
}

// An empty jdanjia1 brings the warning, and the install summary just drawn stays as the document.
TEST_F(UnitPriceSummaryTest, AnEmptyTableShowsTheBoxAndKeepsThePreviousDocument) {
    addUnitPrices("adanjia1", 2);
    auto rc = context();
    PrintInstallUnitPriceSummary(rc);
    PrintBuildingUnitPriceSummary(rc);
    expectWarning(QStringLiteral("打印建筑工程单价汇总表"), QStringLiteral("建筑工程单价汇总库无记录!"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("安装工程单价汇总表")));
}

// Every field in its own column: the value k in number column k, divided by the unit count where
// it is a cost part, ending 60 before the column's right line.
TEST_F(UnitPriceSummaryTest, EachFieldStandsInItsOwnColumn) {
    const char* const parts[] = {"pricerengong",   "pricecailiao",         "pricejixie",   "priceqitazhijie",
                                 "pricexianchang", "pricezhijiegongcheng", "pricejianjie", "pricejihualirun",
                                 "priceshuijin",   "priceshashijiacha"};
    struct Case {
        const char* table;
        void (*print)(ReportContext&);
        int columns;
    };
    for (const Case& c : {Case{"jdanjia1", PrintBuildingUnitPriceSummary, 11},
                          Case{"adanjia1", PrintInstallUnitPriceSummary, 10}}) {
        FieldValues row{{"nn", 7}, {"name", QStringLiteral("名")}, {"unit", 2}, {"price2", 1}};
        // Part k − 2 holds 2k, which the unit count 2 halves to k, so it lands in number column k;
        // price2, 1, stays 1.00 in column 1.
        for (int k = 2; k <= 11; ++k) row.emplace_back(QString::fromLatin1(parts[k - 2]), 2.0 * k);
        add(QString::fromLatin1(c.table), row);
        auto rc = context();
        c.print(rc);
        QStringList expected{"7", QStringLiteral("名")};
        // The install summary stops at ten columns, so priceshashijiacha, the last part, is not
        // shown there.
        for (int k = 1; k <= c.columns; ++k) expected << QStringLiteral("%1.00").arg(k);
        EXPECT_EQ(test::textsAt(page(1), 3400), expected) << c.table;
        for (int k = 1; k <= c.columns; ++k)
            EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QStringLiteral("%1.00").arg(k))),
                             4700 + k * w(c.columns) - 60)
                << c.table << " column " << k;
    }
}

}  // namespace
}  // namespace zv

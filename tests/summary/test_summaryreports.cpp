/*
 * Checks the four summary reports drawn from the zonggcl and zongcll tables. Each test fills a
 * table through add() or the row helpers, takes a fresh context, calls one Print function and
 * reads the drawn pages back through textsAt, findText, frameOf and horizontalLines. Rows stand
 * 400 apart, and a number ends 100 before its column's right line. The paging tests empty the
 * table with clearTable before each pass. The last test reaches the same printers through the
 * report window's nodes.
 */
#include <QTreeWidget>

#include "reportfixture.h"
#include "reports/formprint.h"
#include "reports/summaryreports.h"

using namespace zv;
using namespace zv::test;

namespace {

const QVariant N;  // empty

class SummaryReportTest : public ReportTest {
  protected:
    // Names the rows 行1 to 行count, so a paging test can find the row that ends a page by its name.
    void quantityRows(int count) {
        for (int i = 1; i <= count; ++i)
            add("zonggcl", {{"bianhao", "一"}, {"name", QStringLiteral("行%1").arg(i)}});
    }
    // Each row has cll2 = 1, and the rows are named 行1 to 行count.
    void resourceRows(int count) {
        for (int i = 1; i <= count; ++i)
            add("zongcll", {{"name", QStringLiteral("行%1").arg(i)}, {"cll2", 1}});
    }
};

TEST_F(SummaryReportTest, QuantityTableShowsWholeQuantitiesAndLeavesNoneEmpty) {
    // Rounding traced: gcl1 0.4 draws 0, gcl2 12.6 draws 13 and gcl8 1234.5 draws 1235, while gcl3
    // holding 0 draws nothing.
    add("zonggcl", {{"name", "合计"}, {"gcl1", 0.4}, {"gcl2", 12.6}, {"gcl3", 0}, {"gcl8", 1234.5}});
    add("zonggcl", {{"bianhao", " 一 "}, {"name", " 主体工程 "}, {"gcl6", 2.5}});
    auto rc = context();
    PrintQuantitySummaryTable(rc);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);
    EXPECT_EQ(document().orientation, Orientation::Landscape);
    // The total row's label is empty; 0 and empty quantities leave their cells empty.
    EXPECT_EQ(textsAt(p, 3400), (QStringList{"合计", "0", "13", "1235"}));
    // Labels and names as stored, blanks and all.
    EXPECT_EQ(textsAt(p, 3800), (QStringList{" 一 ", " 主体工程 ", "3"}));
    // w is the width of each of the eight quantity columns between x 6000 and the right margin
    // 1500, so gcl2's 13 ends at 6000 + 2w − 100.
    const double w = (Paper::LongSide - 1500 - 6000) / 8;
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, "13")), 6000 + 2 * w - 100);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, "1235")), Paper::LongSide - 1500 - 100);
    EXPECT_EQ(textsAt(p, 2600).size(), 8);
    EXPECT_EQ(textsAt(p, 3000), (QStringList{"(m3)", "(m3)", "(m3)", "(m3)", "(m3)", "(t)", "(m3)", "(m)"}));
    EXPECT_EQ(findText(p, "工程量汇总表")->y1, 1800);
}

TEST_F(SummaryReportTest, QuantityTablePagesSixteenRows) {
    for (const int rows : {16, 17}) {
        clearTable("zonggcl");
        quantityRows(rows);
        auto rc = context();
        PrintQuantitySummaryTable(rc);
        ASSERT_EQ(document().pageCount(), rows == 16 ? 1 : 2);
        EXPECT_EQ(frameOf(page(1)).y2, 2500 + 400 * 18);
        // No line inside the heading block.
        const auto lines = horizontalLines(page(1), 1500, Paper::LongSide - 1500);
        // The heading block runs from the frame's top at 2500 down to 3300, where the first
        // full-width line is drawn.
        EXPECT_EQ(lines.front(), 3300);
        EXPECT_EQ(lines.size(), 16u);
        if (rows == 17) {
            EXPECT_EQ(frameOf(page(2)).y2, 2500 + 400 * 3);
            // Row 17 stands where row 1 stands on the first page.
            EXPECT_EQ(textsAt(page(2), 3400), (QStringList{"一", "行17"}));
        }
    }
}

TEST_F(SummaryReportTest, ResourceTablesPageTwentyNineRowsAndEmptyTableWarns) {
    auto rc = context();
    PrintSandStoneSummary(rc);
    expectWarning("打印砂石料汇总表", "砂石料汇总库无记录!");
    EXPECT_EQ(document().pageCount(), 0);
    resourceRows(30);
    PrintSandStoneSummary(rc);
    ASSERT_EQ(document().pageCount(), 2);
    // 12000 is 400 × 30: one heading row and 29 rows; the second page's 800 holds the heading and
    // row 30.
    EXPECT_EQ(frameOf(page(1)).y2, 2900 + 12000);
    EXPECT_EQ(horizontalLines(page(1), 1500, Paper::ShortSide - 1500).size(), 29u);
    EXPECT_EQ(frameOf(page(2)).y2, 2900 + 800);
    EXPECT_EQ(horizontalLines(page(2), 1500, Paper::ShortSide - 1500).size(), 1u);
    EXPECT_EQ(findText(page(2), "单位:m3")->x1, 6000 + 3 * (Paper::ShortSide - 1500 - 6000) / 4);
    // The heading is centred on x 4500, measured at size 11, not bold.
    EXPECT_DOUBLE_EQ(
        findText(page(1), "工程项目及名称")->x1 + fixedTextWidth("工程项目及名称", {11, false}) / 2, 4500);
}

TEST_F(SummaryReportTest, ResourceAmountsAreWholeNumbersGasolineAndDieselInTonnes) {
    // On the labour table cll1 12.5 draws 13, cll12 12.4 draws 12 and cll13 0 draws 0; on the
    // main-material table cll5 400 and cll6 500 are divided by 1000 and draw 0 and 1.
    add("zongcll", {{"name", "合计"},
                    {"cll1", 12.5},
                    {"cll12", 12.4},
                    {"cll13", 0},
                    {"cll5", 400},
                    {"cll6", 500},
                    {"cll7", 250.4},
                    {"cll8", 2400}});
    // The label is drawn without its blanks and cut to four characters; the twenty-character name
    // is cut to fifteen.
    add("zongcll",
        {{"bianhao", "  一二三四五 "}, {"name", "一二三四五六七八九十一二三四五六七八九十"}, {"cll5", 2400}});
    auto rc = context();
    PrintLabourHourSummary(rc);
    EXPECT_EQ(textsAt(page(1), 3400), (QStringList{"合计", "13", "12", "0"}));
    // The fifteen characters kept are wider than the name's column: drawn smaller, within it.
    EXPECT_EQ(rowTexts(page(1), 3800), (QStringList{"一二三四", "一二三四五六七八九十一二三四五"}));
    EXPECT_LT(findText(page(1), "一二三四五六七八九十一二三四五")->font.size, 11);
    // W is the number area from x 5100 to the right margin 1200; the unit label starts at four
    // fifths of it.
    const double W = Paper::ShortSide - 1200 - 5100;
    EXPECT_EQ(findText(page(1), "单位:工时")->x1, 5100 + 4 * W / 5);
    PrintMainMaterialSummary(rc);
    EXPECT_EQ(document().orientation, Orientation::Landscape);
    EXPECT_EQ(textsAt(page(1), 3000), (QStringList{"合计", "0", "1", "250", "2400"}));
    EXPECT_EQ(textsAt(page(1), 3400).last(), "2");
    EXPECT_EQ(page(1).back().font.size, 10);
}

TEST_F(SummaryReportTest, LabourHourAndMainMaterialTablesBreakAfterTheirLastFullRow) {
    struct Case {
        void (*print)(ReportContext&);
        int perPage;
        double top;
    };
    for (const Case& c : {Case{PrintLabourHourSummary, 29, 2900}, Case{PrintMainMaterialSummary, 18, 2500}}) {
        for (const int rows : {c.perPage, c.perPage + 1}) {
            SCOPED_TRACE(rows);
            clearTable("zongcll");
            resourceRows(rows);
            auto rc = context();
            c.print(rc);
            ASSERT_EQ(document().pageCount(), rows == c.perPage ? 1 : 2);
            EXPECT_EQ(frameOf(page(1)).y2, c.top + 400 * (c.perPage + 1));
            // Row k's text stands at top + 100 + 400k: for 行29 on the labour table, 2900 + 100 +
            // 400 × 29 = 14600.
            EXPECT_EQ(textsAt(page(1), c.top + 100 + 400 * c.perPage).front(),
                      QStringLiteral("行%1").arg(c.perPage));
            if (rows > c.perPage) {
                EXPECT_EQ(frameOf(page(2)).y2, c.top + 800);
                EXPECT_EQ(textsAt(page(2), c.top + 500).front(), QStringLiteral("行%1").arg(rows));
            }
        }
    }
}

// Each amount field in its own column, the value k in number column k, ending 100 before the
// column's right line.
TEST_F(SummaryReportTest, ResourceFieldsStandInTheirColumns) {
    // x0 is where the number columns begin, left the right margin and y the data row's line.
    struct Case {
        void (*print)(ReportContext&);
        double x0, left, y;
        std::vector<std::pair<const char*, double>> fields;  // field and the stored value showing k
    };
    const Case cases[] = {
        {PrintSandStoneSummary, 6000, 1500, 3400, {{"cll2", 1}, {"cll3", 2}, {"cll4", 3}}},
        {PrintLabourHourSummary,
         5100,
         1200,
         3400,
         {{"cll1", 1}, {"cll12", 2}, {"cll13", 3}, {"cll14", 4}, {"cll15", 5}}},
        {PrintMainMaterialSummary,
         5400,
         1500,
         3000,
         {{"cll5", 1000}, {"cll6", 2000}, {"cll7", 3}, {"cll8", 4}, {"cll9", 5}, {"cll10", 6}, {"cll11", 7}}},
    };
    for (const Case& c : cases) {
        clearTable("zongcll");
        FieldValues row{{"bianhao", "一"}, {"name", QStringLiteral("名")}};
        for (const auto& [field, value] : c.fields) row.emplace_back(QString::fromLatin1(field), value);
        add("zongcll", row);
        auto rc = context();
        c.print(rc);
        const int n = static_cast<int>(c.fields.size());
        QStringList expected{"一", QStringLiteral("名")};
        for (int k = 1; k <= n; ++k) expected << QString::number(k);
        EXPECT_EQ(textsAt(page(1), c.y), expected);
        // Column k's right line is at x0 + k(right − x0)/n; on the sand-stone table the value 2
        // ends at 6000 + 2(right − 6000)/3 − 100.
        const double right =
            (document().orientation == Orientation::Landscape ? Paper::LongSide : Paper::ShortSide) - c.left;
        for (int k = 1; k <= n; ++k)
            EXPECT_DOUBLE_EQ(rightEnd(*findText(page(1), QString::number(k))),
                             c.x0 + k * (right - c.x0) / n - 100)
                << k;
    }
}

// Each key names a window node; drawing it must give a document whose first page holds that
// summary's title.
TEST_F(SummaryReportTest, TheReportWindowDrawsTheSummariesFromTheirLeaves) {
    add("zonggcl", {{"name", "合计"}, {"gcl1", 1}});
    add("zongcll", {{"name", "合计"}, {"cll1", 1}});
    Formprint window(f.ctx);
    for (const auto& [key, title] : {std::pair{"g", "工程量汇总表"}, std::pair{"h", "主要材料用量汇总表"},
                                     std::pair{"r", "人工工时汇总表"}, std::pair{"i", "砂石料汇总表"}}) {
        window.drawNode(window.node(QString::fromLatin1(key)));
        ASSERT_NE(window.reportPrinter().document(), nullptr) << key;
        EXPECT_NE(findText(window.reportPrinter().document()->pages.at(0), QString::fromUtf8(title)), nullptr)
            << key;
    }
}

}  // namespace

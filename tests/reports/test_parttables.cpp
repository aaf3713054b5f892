/*
 * Checks how the part tables of an estimate are laid out and filled: building and temporary works
 * on portrait pages of 30 rows, independent costs with their formulas, and the M&E and
 * metal-structure installation tables on landscape pages of 17 rows under two heading rows. Each
 * test fills a part table through the fixture's clearTable and add and may set the stage word that
 * goes into the title. It then prints, sometimes with a unit flag and a number format, and reads
 * the drawn pages by text position, ruled lines and the frame.
 */
#include "reportfixture.h"
#include "reports/estimatereports.h"

namespace zv {
namespace {

using test::findText;
using test::frameOf;
using test::rightEnd;
using test::textsAt;

// Page widths in the document's units; every x below is measured from these, so the frame's right
// side is, for example, Portrait - 1500.
constexpr double Portrait = Paper::ShortSide;
constexpr double Landscape = Paper::LongSide;
// The equal columns of the part tables: three right of 6200 on portrait, six right of 6300 on landscape.
constexpr double WorksW = (Portrait - 1500 - 6200) / 3;
// Width of each of the six equal installation columns between 6300 and the frame's right side at
// Landscape - 1500.
constexpr double InstallW = (Landscape - 1500 - 6300) / 6;

class PartTableTest : public test::ReportTest {
  protected:
    // Writes the stage word into every row of shuxing. The titles checked show it between the
    // part's name and 表, and a Null word leaves it out, as in 建筑工程表.
    void setStage(const QVariant& word) {
        db().exec(QStringLiteral("update shuxing set jieduan = ?"), {word});
    }
    // A part root, a heading and the rows given, as a cost run leaves them.
    void addWorks(const QString& table, int items) {
        // Emptied first so each case of a loop starts from its own rows only.
        clearTable(table);
        add(table, {{"number", "1"},
                    {"bianhao", " "},
                    {"name", QStringLiteral("第一部分 建筑工程")},
                    {"heji", 1000}});
        // Items are named 项1, 项2 and so on. The root counts as a row too, so items + 1 rows are
        // printed.
        for (int i = 1; i <= items; ++i)
            add(table, {{"number", "1"}, {"name", QStringLiteral("项%1").arg(i)}});
    }
};

// ---- Building and temporary works

TEST_F(PartTableTest, WorksTablesBreakAfterThirtyRowsAndRepeatTheirHeadings) {
    // Rows printed, pages expected and the bottom of the last page's frame. A 400-high heading
    // starts at 2500 and rows are 400 high, so 30 rows end at 2500 + 400 + 30 × 400 = 14900, and a
    // 31st alone on page 2 ends at 3300.
    struct Case {
        int rows;
        int pages;
        double lastBottom;
    };
    for (const Case c : {Case{30, 1, 14900}, Case{31, 2, 3300}, Case{60, 2, 14900}}) {
        SCOPED_TRACE(c.rows);
        // One item fewer than rows, because addWorks adds the root row as well.
        addWorks("jianzhu1", c.rows - 1);
        print(PrintBuildingWorksTable);
        ASSERT_EQ(document().pageCount(), c.pages);
        EXPECT_EQ(document().orientation, Orientation::Portrait);
        // Frame, headings and title are checked on the last page, which shows they are repeated
        // after a break.
        const PageOp frame = frameOf(page(c.pages));
        EXPECT_EQ(frame.x1, 1500);
        EXPECT_EQ(frame.x2, Portrait - 1500);
        EXPECT_EQ(frame.y1, 2500);
        EXPECT_EQ(frame.y2, c.lastBottom);
        EXPECT_EQ(textsAt(page(c.pages), 2600),
                  (QStringList{"序号", "工程项目及名称", "单位", "数量", "单价(元)", "合价(元)"}));
        EXPECT_TRUE(findText(page(c.pages), QStringLiteral("建筑工程概算表")));
    }
    // After the loop the 60-row case is left: page 1 holds the root and 项1 to 项29, so page 2
    // begins with 项30 in its first row at 3000.
    const auto& last = page(2);
    EXPECT_EQ(textsAt(last, 3000), QStringList{"项30"});
    // Column rules run down to the frame's bottom.
    EXPECT_EQ(test::verticalLineAt(last, 6200 + 2 * WorksW)->y2, 14900);
    const auto* unit = findText(last, QStringLiteral("单位"));
    // 单位 is 440 wide, so centred on 5800 it starts at 5580.
    EXPECT_DOUBLE_EQ(unit->x1, 5800 - 220) << "the heading is centred in its column";
}

// One heading row with a bianhao and four plain rows: quantities take two decimals, unit prices
// three, and amounts follow the report options.
TEST_F(PartTableTest, WorksRowsShowItemFiguresAndCutTexts) {
    clearTable("jianzhu1");
    add("jianzhu1",
        {{"number", "1"}, {"bianhao", " "}, {"name", QStringLiteral("第一部分 建筑工程")}, {"heji", 5000}});
    // Bianhao, name and unit are padded and too long; they are trimmed, then cut to 4, 15 and 5
    // characters.
    add("jianzhu1", {{"number", "11"},
                     {"bianhao", QStringLiteral(" 一二三四五六 ")},
                     {"name", QStringLiteral("  一二三四五六七八九十一二三四五六七八九十 ")},
                     {"unit", QStringLiteral("m3abcdef")},
                     {"num", 4},
                     {"danjia", 2},
                     {"heji", 567.891}});
    add("jianzhu1", {{"number", "11"},
                     {"name", QStringLiteral("土方开挖")},
                     {"unit", QStringLiteral(" m3 ")},
                     {"num", 12.5},
                     {"danjia", 3.14159},
                     {"heji", 39.27}});
    // An empty bianhao makes a plain row, and a zero quantity and amount still show as 0.00.
    add("jianzhu1", {{"number", "11"},
                     {"bianhao", ""},
                     {"name", QStringLiteral("零量")},
                     {"num", 0},
                     {"danjia", 1},
                     {"heji", 0}});
    // Only a unit price is set, so the Null quantity and amount draw nothing.
    add("jianzhu1", {{"number", "11"}, {"name", QStringLiteral("无量")}, {"danjia", 2}});
    // A Null stage leaves the stage word out of the title.
    setStage(QVariant());
    print(PrintBuildingWorksTable);
    const auto& p = page(1);
    EXPECT_TRUE(findText(p, QStringLiteral("建筑工程表")));
    EXPECT_EQ(textsAt(p, 3000), (QStringList{"第一部分 建筑工程", "5000.00"}));
    EXPECT_EQ(test::rowTexts(p, 3400),
              (QStringList{"一二三四", "一二三四五六七八九十一二三四五", "m3abc", "567.89"}))
        << "a heading row shows no quantity or unit price";
    EXPECT_EQ(textsAt(p, 3800), (QStringList{"土方开挖", "m3", "12.50", "3.142", "39.27"}));
    EXPECT_EQ(textsAt(p, 4200), (QStringList{"零量", "0.00", "1.000", "0.00"}));
    EXPECT_EQ(textsAt(p, 4600), (QStringList{"无量", "2.000"}));
    // Units centre on 5750, so m3, 220 wide, starts 110 left of it; the bianhao centres on 1950.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("m3"))->x1, 5750 - 110);
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("一二三四"))->x1, 1950 - 440);
    // Figures end 100 inside their column's right line.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("12.50"))), 6200 + WorksW - 100);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("3.142"))), 6200 + 2 * WorksW - 100);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("39.27"))), Portrait - 1500 - 100);

    // Unit flag 2 shows amounts in 万元: 5000 becomes 0.50 and 39.27 becomes 0.00, and the amount
    // heading reads 合价(万元).
    print(PrintBuildingWorksTable, 2, "0.00");
    EXPECT_EQ(textsAt(page(1), 3000), (QStringList{"第一部分 建筑工程", "0.50"}));
    EXPECT_EQ(textsAt(page(1), 3800), (QStringList{"土方开挖", "m3", "12.50", "3.142", "0.00"}));
    EXPECT_TRUE(findText(page(1), QStringLiteral("合价(万元)")));
    // Unit flag 1 with format 0 rounds 39.27 to 39, while 12.50 and 3.142 keep their fixed
    // decimals.
    print(PrintBuildingWorksTable, 1, "0");
    EXPECT_EQ(textsAt(page(1), 3800), (QStringList{"土方开挖", "m3", "12.50", "3.142", "39"}))
        << "only the amount follows the options";
}

TEST_F(PartTableTest, TemporaryWorksDrawLinshiAndWarnWhenItIsEmpty) {
    add("linshi1",
        {{"number", "1"}, {"bianhao", " "}, {"name", QStringLiteral("第四部分 临时工程")}, {"heji", 300}});
    // Quantities and prices keep their own decimals however large: 10000 shows as 10000.00 and
    // 0.03 as 0.030.
    add("linshi1", {{"number", "1"},
                    {"name", QStringLiteral("生活建筑")},
                    {"num", 10000},
                    {"danjia", 0.03},
                    {"heji", 300}});
    print(PrintTemporaryWorksTable);
    EXPECT_TRUE(findText(page(1), QStringLiteral("临时工程概算表")));
    EXPECT_EQ(textsAt(page(1), 3400), (QStringList{"生活建筑", "10000.00", "0.030", "300.00"}));

    // With no rows the report only warns and draws nothing new, so the earlier page is still
    // there.
    clearTable("linshi1");
    print(PrintTemporaryWorksTable);
    expectWarning(QStringLiteral("打印临时工程概算(估算)表"), QStringLiteral("临时工程概算(估算)库无记录!"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("生活建筑"))) << "the previous document stays";
    // Clears the recorded prompt so the building table's warning is checked on its own.
    f.prompter.clear();
    clearTable("jianzhu1");
    print(PrintBuildingWorksTable);
    expectWarning(QStringLiteral("打印建筑工程概算(估算)表"), QStringLiteral("建筑工程概算(估算)库无记录!"));
}

// Rows are added out of order. The table draws them by number, 1 before 11 before 12, and keeps
// insertion order within one number.
TEST_F(PartTableTest, RowsFollowNumberThenInsertion) {
    clearTable("jianzhu1");
    add("jianzhu1", {{"number", "12"}, {"bianhao", "2"}, {"name", "B"}});
    add("jianzhu1", {{"number", "11"}, {"name", "a1"}});
    add("jianzhu1", {{"number", "1"}, {"bianhao", " "}, {"name", "root"}});
    add("jianzhu1", {{"number", "11"}, {"bianhao", "1"}, {"name", "A"}});
    print(PrintBuildingWorksTable);
    QStringList names;
    // Four rows from 3000, 400 apart. A row's first two texts are bianhao and name, so a row
    // without a bianhao gives its name alone, and the root's blank bianhao draws nothing.
    for (double y = 3000; y <= 4200; y += 400)
        names << textsAt(page(1), y).value(0) + textsAt(page(1), y).value(1);
    EXPECT_EQ(names, (QStringList{"root", "a1", "1A", "2B"}));
}

// ---- Independent costs

TEST_F(PartTableTest, IndependentCostsShowFormulasWholeAndEmptyAmountsAsZero) {
    clearTable("qita1");
    add("qita1",
        {{"number", "1"}, {"bianhao", " "}, {"name", QStringLiteral("第五部分 独立费用")}, {"heji", 5000}});
    // This row has a bianhao but no heji; its Null amount is drawn as 0 in the current format.
    add("qita1",
        {{"number", "11"}, {"bianhao", QStringLiteral("一")}, {"name", QStringLiteral("建设管理费")}});
    // The formula is stored with padding spaces and is drawn trimmed.
    const QString formula = QStringLiteral("(123456789+987654321+555555555)*0.025+12345678");
    add("qita1", {{"number", "11"},
                  {"name", QStringLiteral("工程监理费")},
                  {"unit", QStringLiteral("元")},
                  {"gongshi", QStringLiteral("  ") + formula + QStringLiteral(" ")},
                  {"heji", 1234.5}});
    // The stage word 估算 appears in the title as 独立费用估算表.
    setStage(QStringLiteral("估算"));
    print(PrintIndependentCostsTable);
    const auto& p = page(1);
    EXPECT_TRUE(findText(p, QStringLiteral("独立费用估算表")));
    EXPECT_EQ(textsAt(p, 2600), (QStringList{"序号", "工程项目及名称", "单位", "计算公式", "合价(元)"}));
    EXPECT_EQ(textsAt(p, 3000), (QStringList{"第五部分 独立费用", "5000.00"}));
    EXPECT_EQ(textsAt(p, 3400), (QStringList{"一", "建设管理费", "0.00"})) << "a Null amount shows 0";
    // Too long for one line at 6 points, the formula goes on over two, whole, within its column.
    const QStringList lines = test::rowTexts(p, 3800).mid(2, 2);
    EXPECT_EQ(lines.join(QString()), formula);
    for (const QString& line : lines) {
        const PageOp* shown = findText(p, line);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->x1, 6300);
        // The formula column spans two of the equal columns, from 6300 to 100 inside 6200 + 2 ×
        // WorksW.
        EXPECT_LE(rightEnd(*shown), 6200 + 2 * WorksW - 100);
        // Each line lies inside the row from 3700 to 4100, a text's height being its size × 20.
        EXPECT_GT(shown->y1, 3700);
        EXPECT_LT(shown->y1 + shown->font.size * 20, 4100);
    }
    EXPECT_TRUE(test::verticalLineAt(p, 6200 + 2 * WorksW));
    // There is no rule at 6200 + WorksW, because the formula cell covers that column line.
    EXPECT_FALSE(test::verticalLineAt(p, 6200 + WorksW));
    // Amounts end 100 inside the frame's right side at Portrait - 1500.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("1234.50"))), Portrait - 1600);

    // The Null amount follows the options like any figure: 0 in format 0, and 0.00 in 万元.
    print(PrintIndependentCostsTable, 1, "0");
    EXPECT_EQ(textsAt(page(1), 3400).last(), QStringLiteral("0"));
    print(PrintIndependentCostsTable, 2, "0.00");
    EXPECT_EQ(textsAt(page(1), 3400).last(), QStringLiteral("0.00"));
    EXPECT_EQ(textsAt(page(1), 3000).last(), QStringLiteral("0.50"));
    EXPECT_TRUE(findText(page(1), QStringLiteral("合价(万元)")));

    clearTable("qita1");
    print(PrintIndependentCostsTable);
    expectWarning(QStringLiteral("打印独立费用概算(估算)表"), QStringLiteral("独立费用库无记录!"));
}

// A formula too long for one line of 6 points goes on over lines after its operators, brackets and
// commas, never inside a number; one with no such place is made smaller, whole.
TEST_F(PartTableTest, IndependentCostsBreakAFormulaBetweenItsTermsNeverInsideANumber) {
    const QString formulas[] = {
        // 建设管理费 by tiers of the works' total, and 监理费 on the first four parts.
        QStringLiteral(
            "2973999253*0.0038+(2973999253-500000000)*0.00894+(2973999253-1000000000)*0.0171+1234567.89"),
        QStringLiteral(
            "(A+B+C+D)*.0165+A*.0038+(297399925.37+85000000+12345678.9+9876543.21)*-.00894*1.5E+16"),
        QStringLiteral("Round((2973999253-1000000000)*0.0171,2)+Max(A*0.0038,B*0.00894)*1.15"),
    };
    // Digits and the decimal point are parts of a number, so no break may fall between two of
    // them.
    const auto inNumber = [](QChar c) { return c.isDigit() || c == u'.'; };
    for (const QString& formula : formulas) {
        SCOPED_TRACE(formula.toStdString());
        clearTable("qita1");
        add("qita1", {{"number", "11"}, {"name", QStringLiteral("建设管理费")}, {"gongshi", formula}});
        print(PrintIndependentCostsTable);
        std::vector<PageOp> lines;
        // The only row has no root above it and starts at 2900, so its formula lines are the texts
        // at x 6300 below 2900.
        for (const PageOp& op : test::opsOf(page(1), PageOp::Kind::Text))
            if (op.x1 == 6300 && op.y1 > 2900) lines.push_back(op);
        ASSERT_GE(lines.size(), 2u);
        QString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i].text;
            joined += line;
            EXPECT_LE(rightEnd(lines[i]), 6200 + 2 * WorksW - 100);
            EXPECT_GE(lines[i].y1, 2900);
            EXPECT_LE(lines[i].y1 + lines[i].font.size * 20, 3300);
            // The break rules apply only between a line and the next one.
            if (i + 1 == lines.size()) continue;
            const QString next = lines[i + 1].text;
            EXPECT_FALSE(inNumber(line.back()) && inNumber(next.front())) << line.toStdString();
            // A line ends with an operator, bracket or comma, never with an opening bracket, and
            // never with a number's sign such as *- or an exponent's E+.
            EXPECT_TRUE(QStringLiteral("+-*/(),").contains(line.back())) << line.toStdString();
            EXPECT_FALSE(line.endsWith(u'(')) << line.toStdString();
            EXPECT_FALSE(line.endsWith(QStringLiteral("*-")) || line.endsWith(QStringLiteral("E+")))
                << line.toStdString();
        }
        EXPECT_EQ(joined, formula);
    }
    // A number with nothing to break at is made smaller, whole.
    const QString number = QString(60, u'9') + QStringLiteral(".25");
    clearTable("qita1");
    add("qita1", {{"number", "11"}, {"name", QStringLiteral("建设管理费")}, {"gongshi", number}});
    print(PrintIndependentCostsTable);
    // Found as one text: the number is drawn whole, only smaller.
    const PageOp* shown = findText(page(1), number);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->x1, 6300);
    EXPECT_LE(rightEnd(*shown), 6200 + 2 * WorksW - 100);
}

// ---- M&E and metal structures

TEST_F(PartTableTest, InstallationTablesBreakAfterSeventeenRowsUnderTwoHeadingRows) {
    // Rows, pages and the bottom of the last frame. Rows start under the headings at 3300 and are
    // 400 high, so 17 end at 3300 + 17 × 400 = 10100, and an 18th alone on page 2 ends at 3700.
    struct Case {
        int rows;
        int pages;
        double lastBottom;
    };
    for (const Case c : {Case{17, 1, 10100}, Case{34, 2, 10100}, Case{18, 2, 3700}}) {
        SCOPED_TRACE(c.rows);
        clearTable("jidian1");
        for (int i = 1; i <= c.rows; ++i)
            add("jidian1", {{"number", "1"}, {"name", QStringLiteral("设备%1").arg(i)}});
        print(PrintElectromechanicalTable);
        ASSERT_EQ(document().pageCount(), c.pages);
        EXPECT_EQ(document().orientation, Orientation::Landscape);
        EXPECT_EQ(frameOf(page(c.pages)).y2, c.lastBottom);
        EXPECT_EQ(frameOf(page(c.pages)).x2, Landscape - 1500);
    }
    // The 18-row case is left: page 2 holds 设备18 under the repeated headings.
    const auto& p = page(2);
    // Headings at 2800 span both heading rows; 单价(元) and 合计(元) at 2600 head groups whose parts
    // stand at 3000.
    EXPECT_EQ(textsAt(p, 2800), (QStringList{"序号", "设备名称及规格型号", "单位", "数量"}));
    EXPECT_EQ(textsAt(p, 2600), (QStringList{"单价(元)", "合计(元)"}));
    EXPECT_EQ(textsAt(p, 3000), (QStringList{"设备单价", "安装单价", "设备费", "安装费", "合计"}));
    EXPECT_EQ(textsAt(p, 3400), QStringList{"设备18"});
    // 单价(元) starts 440 before 6300 + 2 × InstallW, centred over its two columns from 6300 +
    // InstallW.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("单价(元)"))->x1, 6300 + 2 * InstallW - 440);
    // Under heading row 1 only the group headings are ruled off.
    EXPECT_EQ(test::horizontalLines(p, 6300 + InstallW, Landscape - 1500), std::vector<double>{2900});
    EXPECT_EQ(test::horizontalLines(p, 1500, Landscape - 1500), (std::vector<double>{3300}));
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const PageOp* line = test::verticalLineAt(p, 6300 + k * InstallW);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->y1, k == 2 || k >= 4 ? 2900 : 2500);
        EXPECT_EQ(line->y2, 3700);
    }
}

// Quantities take two decimals and both unit prices three, while the equipment, installation and
// total amounts follow the options.
TEST_F(PartTableTest, InstallationRowsSplitEquipmentAndInstallation) {
    clearTable("jinjie1");
    add("jinjie1", {{"number", "1"},
                    {"bianhao", " "},
                    {"name", QStringLiteral("第三部分 金结安装工程")},
                    {"shebeiheji", 5000},
                    {"anzhuangheji", 250},
                    {"heji", 5250}});
    add("jinjie1", {{"number", "1"},
                    {"name", QStringLiteral("闸门")},
                    {"unit", "t"},
                    {"num", 12.5},
                    {"unitprice", 7.5},
                    {"anprice", 20},
                    {"shebeiheji", 93.75},
                    {"anzhuangheji", 250},
                    {"heji", 343.75}});
    // A row without unitprice, shebeiheji or heji.
    add("jinjie1",
        {{"number", "1"}, {"name", QStringLiteral("埋件")}, {"num", 2}, {"anprice", 3}, {"anzhuangheji", 6}});
    setStage(QVariant());
    // Format 0 in 元 rounds 93.75 to 94 and 343.75 to 344.
    print(PrintMetalStructureTable, 1, "0");
    const auto& p = page(1);
    EXPECT_TRUE(findText(p, QStringLiteral("金属结构安装工程表")));
    EXPECT_EQ(textsAt(p, 3400), (QStringList{"第三部分 金结安装工程", "5000", "250", "5250"}));
    EXPECT_EQ(textsAt(p, 3800), (QStringList{"闸门", "t", "12.50", "7.500", "20.000", "94", "250", "344"}));
    EXPECT_EQ(textsAt(p, 4200), (QStringList{"埋件", "2.00", "3.000", "6"}))
        << "no equipment price: its price, equipment amount and total stay empty";
    // The one-letter unit t, 110 wide, centres on 5850; the last amount ends 100 inside the frame
    // at Landscape - 1500.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("t"))->x1, 5850 - 55);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("20.000"))), 6300 + 3 * InstallW - 100);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("344"))), Landscape - 1600);

    // In 万元 the root's 5000, 250 and 5250 show as 0.50, 0.03 and 0.53, and the amount group
    // heading becomes 合计(万元).
    print(PrintMetalStructureTable, 2, "0.00");
    EXPECT_EQ(textsAt(page(1), 3400), (QStringList{"第三部分 金结安装工程", "0.50", "0.03", "0.53"}));
    EXPECT_EQ(textsAt(page(1), 2600), (QStringList{"单价(元)", "合计(万元)"}));

    // An empty table only warns, for both installation reports.
    clearTable("jinjie1");
    f.prompter.clear();
    print(PrintMetalStructureTable);
    expectWarning(QStringLiteral("打印金结安装工程概算(估算)表"),
                  QStringLiteral("金结安装工程概算(估算)库无记录!"));
    clearTable("jidian1");
    f.prompter.clear();
    print(PrintElectromechanicalTable);
    expectWarning(QStringLiteral("打印机电安装工程概算(估算)表"),
                  QStringLiteral("机电安装工程概算(估算)库无记录!"));
}

}  // namespace
}  // namespace zv

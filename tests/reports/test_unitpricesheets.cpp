/*
 * Checks the building and installation unit-price sheets by reading back the page operations they
 * leave in the report document. Each test writes a head row into jdanjia1 or adanjia1 and a line
 * row with the same nn into jdanjia2 or adanjia2, then draws with a fresh context. It then finds
 * texts by exact string, by y (textsAt) or by right edge (rightEnd). Positions are in twips on a
 * page PW wide, with the frame between 1500 and PW − 1500 and rows 400 apart. Rows may be written
 * in any order before drawing, but labour rates in man are read only when a sheet is drawn.
 */
#include <QDir>
#include <QFile>
#include <limits>

#include "reportfixture.h"
#include "reports/unitpricesheets.h"

namespace zv {
namespace {

using test::findText;
using test::rightEnd;
using test::textsAt;

// Page width; the frame's sides at 1500 and PW − 1500 = 10406 are measured from it, and PW / 2 =
// 5953 is the centre titles are placed on.
constexpr double PW = 11906;
// Width of the three number columns right of the rule at 6300: 10406 − 6300 = 4106, so their rules
// fall at 6300 + W/3 ≈ 7668.7 and 6300 + 2W/3 ≈ 9037.3.
constexpr double W = PW - 1500 - 6300;

// The defaults with the given fields in their place or added.
FieldValues merged(FieldValues defaults, const FieldValues& given) {
    // Each given field replaces the default of the same name in place, so the default order is
    // kept. A name not among the defaults is appended, and a name given twice ends with its later
    // value, because the second pass finds the first one's entry.
    for (const auto& field : given) {
        const auto at =
            std::find_if(defaults.begin(), defaults.end(), [&](auto& d) { return d.first == field.first; });
        if (at != defaults.end())
            at->second = field.second;
        else
            defaults.push_back(field);
    }
    return defaults;
}

// Unit prices written straight into the result tables, as the calculations leave them.
class UnitPriceSheetTest : public test::ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        const auto man = db().readAll("man");
        const double rates[] = {10, 8, 6, 4};
        // Gives the first four rows of man the rates 10, 8, 6 and 4, which the sheets show on the
        // 工长 to 初级工 lines in that order; at() needs man to hold at least four rows.
        for (size_t g = 0; g < 4; ++g) db().editRow("man", man.at(g).rowid, {{"price2", rates[g]}});
    }

    // A building unit price with kindm materials (codes 1, 2, ...) and kindc machines (1001, ...).
    void addBuilding(int nn, int kindm, int kindc, const FieldValues& result = {},
                     const FieldValues& analysis = {}) {
        // The head amounts are stored values that the sheet prints as given, not sums it computes.
        // The expected texts follow them digit for digit, e.g. 71.6875 prints as 71.688 at three
        // decimals. Fields in result override any default by name through merged.
        add("jdanjia1", merged({{"nn", nn},
                                {"name", QStringLiteral("土方开挖")},
                                {"dinge", QStringLiteral("[10001]×1")},
                                {"unitc", QStringLiteral("100m3")},
                                {"pricezhijiegongcheng", 1234.5},
                                {"pricezhijie", 1000},
                                {"pricerengong", 600},
                                {"pricecailiao", 300},
                                {"pricejixie", 100},
                                {"feiluqtzjf", 0.025},
                                {"priceqitazhijie", 25},
                                {"jsxc", 600},
                                {"feiluxcjf", 0.05},
                                {"pricexianchang", 30},
                                {"jsjj", 1055},
                                {"feilujjf", 0.1},
                                {"pricejianjie", 105.5},
                                {"feilujhlr", 0.07},
                                {"pricejihualirun", 93.75},
                                {"feilusj", 0.05},
                                {"priceshuijin", 71.6875},
                                {"priceshashijiacha", -12.5},
                                {"price1", 1492.5},
                                {"price2", 14.925}},
                               result));
        // The line row shares nn with the head; a head without it, or a line row without a head,
        // makes the sheet warn instead of draw.
        add("jdanjia2", withLines(nn, kindm, kindc, analysis));
    }
    // Builds a line row with labour days 1 to 4 and stored pays 12, 16, 18 and 16, then kindm
    // material slots followed by kindc machine slots. Each slot i fills n, nm, nj, m and p. The
    // given fields are merged last, so they can overwrite a slot, blank it with a null, or change
    // the counts the sheet reads.
    static FieldValues withLines(int nn, int kindm, int kindc, const FieldValues& given) {
        FieldValues analysis{{"nn", nn},   {"kindm", kindm}, {"kindc", kindc}, {"day1", 1},
                             {"day2", 2},  {"day3", 3},      {"day4", 4},      {"pay1", 12},
                             {"pay2", 16}, {"pay3", 18},     {"pay4", 16}};
        for (int i = 1; i <= kindm + kindc; ++i) {
            const QString k = QString::number(i);
            // Materials take codes 1..kindm and machines continue from 1001: with kindm 2 and
            // kindc 1 the codes are 1, 2 and 1001.
            const int code = i <= kindm ? i : 1000 + i - kindm;
            // Every line gets m 1.5, nj 2 and p 3, which the sheet prints after the unit as 1.500,
            // 2.000 and 3.000, in the quantity, unit-price and total columns.
            for (const auto& [field, value] : {std::pair<QString, QVariant>{"n", code},
                                               {"nm", QStringLiteral("料%1").arg(i)},
                                               {"nj", 2},
                                               {"m", 1.5},
                                               {"p", 3}})
                analysis.emplace_back(field + k, value);
        }
        return merged(analysis, given);
    }
    void drawBuilding(int nn) {
        auto rc = context();
        // The number is narrowed to qint16 because the print functions take it in that type; the
        // warning test passes wider values through PrintUnitPriceSheet instead.
        PrintBuildingUnitPriceSheet(rc, static_cast<qint16>(nn));
    }
    void drawInstall(int nn) {
        auto rc = context();
        PrintInstallUnitPriceSheet(rc, static_cast<qint16>(nn));
    }
    // The page and y of the one line whose name is given.
    std::pair<int, double> placeOf(const QString& name) {
        // Scans pages in order and returns the first exact match, so a name drawn on two pages
        // yields the earlier one; {0, 0} means the text was drawn nowhere in the current document.
        for (int p = 1; p <= document().pageCount(); ++p)
            if (const PageOp* op = findText(page(p), name)) return {p, op->y1};
        return {0, 0};
    }
};

// With no material or machine lines, the sheet holds only its 17 fixed lines, from 一 at 4400 to 七
// at 10800, and fits one page.
TEST_F(UnitPriceSheetTest, BuildingSheetWithoutResourceLinesDrawsItsHeadFrameAndFeeChain) {
    addBuilding(12, 0, 0, {{"method", QStringLiteral("人工挖土")}});
    drawBuilding(12);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);

    // The title is centred by the number and name; the suffix of page one is one blank.
    const PageOp* title = findText(p, QStringLiteral(" 12  土方开挖 "));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font, (ReportFont{14, true}));
    // The title width counts 5 narrow units of 140 and 4 wide of 280, scaled by 1.5: 1820 × 1.5 =
    // 2730. Half of that is 1365, so x = 5953 − 1365 = 4588.
    EXPECT_DOUBLE_EQ(title->x1, PW / 2 - (5 * 140 + 4 * 280) * 1.5 / 2);
    EXPECT_EQ(title->y1, 1800);
    EXPECT_EQ(findText(p, QStringLiteral("定额及系数:[10001]×1"))->x1, 1600);
    EXPECT_EQ(findText(p, QStringLiteral("单位:100m3"))->x1, PW - 3000);
    // The method label and its text are one string at y 3200, above the frame top at 3100.
    EXPECT_EQ(textsAt(p, 3200), QStringList{"施工方法: 人工挖土"});

    const PageOp frame = test::frameOf(p);
    EXPECT_EQ(frame.penWidth, 12);
    // The frame has a pen of 12 and spans 1500..10406 across and 3100..14700 down, leaving room
    // for two method lines above its first rule.
    EXPECT_EQ((std::array{frame.x1, frame.y1, frame.x2, frame.y2}),
              (std::array{1500.0, 3100.0, PW - 1500, 14700.0}));
    std::vector<double> rules;
    // 27 rules from 3900 to 14300, 400 apart, bound the column-head row at 4000 and 26 line rows
    // whose texts sit at 4400..14400.
    for (int k = 0; k <= 26; ++k) rules.push_back(3900 + 400 * k);
    EXPECT_EQ(test::horizontalLines(p, 1500, PW - 1500), rules);
    // The five column rules cross only the table body, from 3900 to the frame's bottom, in pen
    // width 1, so the method rows stay unruled.
    for (double x : {2300.0, 5500.0, 6300.0, 6300 + W / 3, 6300 + 2 * W / 3}) {
        const PageOp* rule = test::verticalLineAt(p, x);
        ASSERT_TRUE(rule) << x;
        EXPECT_EQ(rule->y1, 3900);
        EXPECT_EQ(rule->y2, 14700);
        EXPECT_EQ(rule->penWidth, 1);
    }
    EXPECT_EQ(textsAt(p, 4000), (QStringList{"编号", "名称及规格", "单位", "数量", "单价(元)", "合价(元)"}));
    // Centred in the middle number column: its centre is 6300 + 1.5 × 4106 / 3 = 8353, less half
    // of four narrow characters at 110 and two wide at 220, i.e. 440.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("单价(元)"))->x1,
                     6300 + 1.5 * W / 3 - (4 * 110 + 2 * 220) / 2.0);

    // Fee lines print base, rate and amount. The base of 企业利润, 1340.000, is no stored field but
    // 1234.5 + 105.5, and the base of 税金, 1433.750, is 1340 + 93.75. Labour lines print days, the
    // rate from man and the stored pay, so 工长 shows 1 and 10 yet 12.
    const std::vector<std::pair<double, QStringList>> lines = {
        {4400, {"一", "直接工程费", "元", "1234.500"}},
        {4800, {"(一)", "直接费", "元", "1000.000"}},
        {5200, {"1", "人工费", "元", "600.000"}},
        {5600, {"   工  长", "工时", "1.000", "10.000", "12.000"}},
        {6800, {"   初级工", "工时", "4.000", "4.000", "16.000"}},
        {7200, {"2", "材料费", "元", "300.000"}},
        {7600, {"3", "机械费", "元", "100.000"}},
        {8000, {"(二)", "其他直接费", "元", "1000.000", "2.50%", "25.000"}},
        {8400, {"(三)", "现场经费", "元", "600.000", "5.00%", "30.000"}},
        {8800, {"二", "间接费", "元", "1055.000", "10.00%", "105.500"}},
        {9200, {"三", "企业利润", "元", "1340.000", "7.00%", "93.750"}},
        {9600, {"四", "税金", "元", "1433.750", "5.00%", "71.688"}},
        {10000, {"五", "材料价差（含税）", "元", "-12.500"}},
        {10400, {"六", "合计", "元", "1492.500"}},
        {10800, {"七", "单位平均", "元", "14.925"}},
    };
    for (const auto& [y, texts] : lines) EXPECT_EQ(textsAt(p, y), texts) << y;
    // Nothing is drawn below 七; the rows down to the frame bottom stay empty.
    EXPECT_TRUE(textsAt(p, 11200).isEmpty());

    // Codes and units centred, names from 2400, numbers ending 60 left of their column's rule.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("(一)"))->x1, 1900 - (2 * 110 + 220) / 2.0);
    // Units centre on 5900, the middle of 5500..6300; 工时 is two wide characters, so it starts 220
    // left of it.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("工时"))->x1, 5900 - 220);
    EXPECT_EQ(findText(p, QStringLiteral("其他直接费"))->x1, 2400);
    // Each column's figures end 60 short of its right rule: the amount and total column at the
    // frame's side, the rate column at the third rule, the base column at the second.
    for (const auto& [text, right] : {std::pair{"1234.500", PW - 1500},
                                      {"2.50%", 6300 + 2 * W / 3},
                                      {"1340.000", 6300 + W / 3},
                                      {"-12.500", PW - 1500}})
        EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QString::fromLatin1(text))), right - 60) << text;
    EXPECT_EQ(findText(p, QStringLiteral("七"))->font, (ReportFont{11, false}));
}

// Each case adds kindm + kindc lines to the 17 fixed ones, and a page takes 26 line rows; line n
// of a sheet therefore lands on page (n − 1) / 26 + 1, at 4400 + 400 × ((n − 1) % 26).
TEST_F(UnitPriceSheetTest, BuildingSheetBreaksItsPagesAfterTheFullRows) {
    struct Case {
        int kindm, kindc, pages;
        std::pair<int, double> machineCost, lastLine;
    };
    // With 36 materials, page one ends at 料18. Page two takes 料19..料36, then 机械费 at 11600 and the
    // seven lines after it up to 六 at 14400, which leaves 七 alone on page three.
    const Case cases[] = {
        {5, 4, 1, {1, 9600}, {1, 14400}},   // nine lines fill page one exactly
        {6, 4, 2, {1, 10000}, {2, 4400}},   // ten: 七 alone on a continuation page
        {18, 0, 2, {2, 4400}, {2, 7600}},   // the 18th material in the last row of page one
        {36, 0, 3, {2, 11600}, {3, 4400}},  // page two holds 26 lines
    };
    // nn grows per case, so each case draws its own rows while earlier rows stay in the tables.
    int nn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kindm << " materials, " << c.kindc << " machines");
        addBuilding(++nn, c.kindm, c.kindc);
        drawBuilding(nn);
        ASSERT_EQ(document().pageCount(), c.pages);
        EXPECT_EQ(placeOf(QStringLiteral("机械费")), c.machineCost);
        EXPECT_EQ(placeOf(QStringLiteral("单位平均")), c.lastLine);
        // 料1 always follows 材料费 directly, at 7600 on page one, whatever the counts.
        EXPECT_EQ(placeOf(QStringLiteral("   料1")), (std::pair<int, double>{1, 7600}));
        // Each continuation title keeps the x of page one although " 续表" makes it longer, so it is
        // not centred again.
        for (int p = 2; p <= c.pages; ++p) {
            // Every continuation page has the whole head, its title running on with " 续表".
            const PageOp* title = findText(page(p), " " + QString::number(nn) + "  土方开挖 续表");
            ASSERT_TRUE(title);
            EXPECT_EQ(title->x1, findText(page(1), " " + QString::number(nn) + "  土方开挖 ")->x1);
            // Every continuation page redraws the whole grid of 27 rules, even when only one line
            // is left for it.
            EXPECT_EQ(test::horizontalLines(page(p), 1500, PW - 1500).size(), 27u);
            // Pages before the last are filled down to the 26th row at 14400 before a break.
            EXPECT_TRUE(textsAt(page(p), 14400).size() > 0 || p == c.pages);
        }
    }
    // Checked on the last document drawn, the 36-material sheet, whose page one also ends with
    // 料18.
    EXPECT_EQ(placeOf(QStringLiteral("   料18")), (std::pair<int, double>{1, 14400}));
}

TEST_F(UnitPriceSheetTest, ResourceUnitsComeFromTheMaterialsAndMachinesOrFromTheCode) {
    clearTable("jcailiao1");
    // jcailiao1 was cleared first, so codes 720 and 3 are its only rows; code 3 has no unit and
    // shows an empty one, which textsAt does not list.
    add("jcailiao1", {{"nn", 720}, {"unit", QStringLiteral(" t ")}});
    add("jcailiao1", {{"nn", 3}});
    add("tdefeiyong", {{"nn", 1002}, {"unit", QStringLiteral("台时")}});
    // Code 750 has no jcailiao1 row yet shows m3, while 700 and 800 show 元, so that unit comes
    // from the code itself. Machine 1002 takes 台时 from tdefeiyong, and 1001 falls back to 元. A
    // null nm5 gives a nameless line.
    addBuilding(7, 5, 2, {},
                {{"n1", 750},
                 {"n2", 700},
                 {"n3", 800},
                 {"n4", 720},
                 {"n5", 3},
                 {"nm5", QVariant()},
                 {"nm1", QStringLiteral(" 混凝土 ")},
                 {"n6", 1001},
                 {"n7", 1002}});
    drawBuilding(7);
    const auto& p = page(1);
    // The name is trimmed and indented by three blanks, and the unit from jcailiao1 is trimmed
    // too.
    EXPECT_EQ(textsAt(p, 7600), (QStringList{"   混凝土", "m3", "1.500", "2.000", "3.000"}));
    EXPECT_EQ(textsAt(p, 8000).mid(0, 2), (QStringList{"   料2", "元"}));
    EXPECT_EQ(textsAt(p, 8400).mid(0, 2), (QStringList{"   料3", "元"}));
    EXPECT_EQ(textsAt(p, 8800).mid(0, 2), (QStringList{"   料4", "t"}));
    EXPECT_EQ(textsAt(p, 9200), (QStringList{"   ", "1.500", "2.000", "3.000"})) << "no name, an empty unit";
    EXPECT_EQ(textsAt(p, 10000).mid(0, 2), (QStringList{"   料6", "元"})) << "no m3 rule for machines";
    EXPECT_EQ(textsAt(p, 10400).mid(0, 2), (QStringList{"   料7", "台时"}));
    // m3 is two narrow characters, so it centres on 5900 with a start 110 to its left.
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("m3"))->x1, 5900 - 110);
}

// The machine-hour costs are rebuilt before every unit-price run: a machine they no longer hold
// takes its unit from the standard machine table of the shared database.
TEST_F(UnitPriceSheetTest, AMachineTheMachineCostsLackTakesTheUnitOfTheStandardTable) {
    f.openSharedDatabases();
    // 1901 is only in the shared tde table; 1902 is in both tde and the project's tdefeiyong, with
    // different units; 1903 is in neither, and 9999 is treated as a percent item rather than a
    // machine.
    f.ctx.SharedDatabase->addRow("tde", {{"nn", 1901}, {"unit", QStringLiteral("台时")}});
    f.ctx.SharedDatabase->addRow("tde", {{"nn", 1902}, {"unit", QStringLiteral("台时")}});
    add("tdefeiyong", {{"nn", 1902}, {"unit", QStringLiteral("组时")}});
    addBuilding(7, 0, 4, {}, {{"n1", 1901}, {"n2", 1902}, {"n3", 1903}, {"n4", 9999}});
    auto rc = context();
    // The shared database reaches the sheet only through the context's shared pointer; without it,
    // the lookup ends at tdefeiyong and then 元.
    rc.shared = f.ctx.SharedDatabase.get();
    PrintBuildingUnitPriceSheet(rc, 7);
    const auto& p = page(1);
    EXPECT_EQ(textsAt(p, 8000).mid(0, 2), (QStringList{"   料1", "台时"}));
    EXPECT_EQ(textsAt(p, 8400).mid(0, 2), (QStringList{"   料2", "组时"})) << "the machine costs come first";
    EXPECT_EQ(textsAt(p, 8800).mid(0, 2), (QStringList{"   料3", "元"})) << "in neither table";
    EXPECT_EQ(textsAt(p, 9200).mid(0, 2), (QStringList{"   料4", "元"})) << "a percent item is no machine";
    // Without the shared database (the runner without a program folder) the sheet still draws.
    drawBuilding(7);
    EXPECT_EQ(textsAt(page(1), 8000).mid(0, 2), (QStringList{"   料1", "元"}));
}

TEST_F(UnitPriceSheetTest, TheMethodRunsOverTwoLinesOf36Characters) {
    // 30 wide and 50 narrow characters; the break at 36 falls inside the narrow run, so the cut
    // counts characters, not widths.
    const QString text = QString(30, u'挖') + QString(50, u'a');
    struct Case {
        QVariant method;
        QString first, second;
    };
    // Only two pieces of 36 are drawn, so the 73rd character is dropped, and a null method draws
    // the label with nothing after it.
    const Case cases[] = {
        {text.left(36), text.left(36), {}},
        {text.left(72), text.left(36), text.mid(36, 36)},
        {text.left(73), text.left(36), text.mid(36, 36)},
        {QVariant(), {}, {}},
    };
    int nn = 0;
    for (const Case& c : cases) {
        addBuilding(++nn, 0, 0, {{"method", c.method}});
        drawBuilding(nn);
        EXPECT_EQ(textsAt(page(1), 3200), QStringList{"施工方法: " + c.first});
        // The second line is always drawn, indented by ten blanks, even when it is empty.
        EXPECT_EQ(textsAt(page(1), 3600), QStringList{QString(10, u' ') + c.second});
    }
}

// A method line that just fits its frame keeps the frame's inset from it, made smaller where it must.
TEST_F(UnitPriceSheetTest, TheMethodLineKeepsItsInsetFromTheFrame) {
    // 16 twips short of the frame's right line at full size.
    const QString method = QString(33, u'挖') + QStringLiteral("abc");
    // The text must start at 1700 and end at least 100 short of the frame's side, 10306, which it
    // can only do below font size 11.
    addBuilding(1, 0, 0, {{"method", method}});
    drawBuilding(1);
    const PageOp* line = findText(page(1), QStringLiteral("施工方法: ") + method);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x1, 1700);
    EXPECT_LE(rightEnd(*line), PW - 1500 - 100);
    EXPECT_LT(line->font.size, 11);
}

// The rows are written first and man is edited after, so the sheet shows the rates at draw time:
// 9.5 for 高级工, and none for the null 中级工 rate or the deleted 初级工 row. The stored days and pays
// still print.
TEST_F(UnitPriceSheetTest, LabourRatesAreReadWhenTheSheetIsDrawnAndMissingOnesStayEmpty) {
    addBuilding(1, 0, 0);
    const auto man = db().readAll("man");
    db().editRow("man", man.at(1).rowid, {{"price2", 9.5}});
    db().editRow("man", man.at(2).rowid, {{"price2", QVariant()}});
    db().deleteRow("man", man.at(3).rowid);
    drawBuilding(1);
    EXPECT_EQ(textsAt(page(1), 6000), (QStringList{"   高级工", "工时", "2.000", "9.500", "16.000"}));
    EXPECT_EQ(textsAt(page(1), 6400), (QStringList{"   中级工", "工时", "3.000", "18.000"}));
    EXPECT_EQ(textsAt(page(1), 6800), (QStringList{"   初级工", "工时", "4.000", "16.000"}));
    // A missing rate drops only its cell, not its line, so the sheet still fits one page.
    EXPECT_EQ(document().pageCount(), 1);
}

TEST_F(UnitPriceSheetTest, LineCountsThatAreEmptyOrBeyondTheSlotsDrawTheSlotsThatExist) {
    // A null kindm counts as zero, so machine slot 1 is line slot 1, which withLines left empty:
    // the line shows the three-blank indent and the unit 元.
    addBuilding(1, 0, 0, {}, {{"kindm", QVariant()}, {"kindc", 2}});
    drawBuilding(1);
    EXPECT_EQ(placeOf(QStringLiteral("机械费")), (std::pair<int, double>{1, 7600}));
    EXPECT_EQ(textsAt(page(1), 8000).mid(0, 2), (QStringList{"   ", "元"})) << "machine slot 1, empty";

    // 150 slots: 149 materials and the one machine slot left; a count far beyond them, or beyond
    // any whole number, reads the slots there are.
    const double kInf = std::numeric_limits<double>::infinity();
    // The table has 150 line slots. 149 materials leave one machine slot, and counts of 1e7,
    // 2147483647, 3e9 or infinity read up to slot 150, whose name 末槽 must appear.
    const std::pair<double, double> counts[] = {{149, 5},   {1e7, 0},    {2147483647.0, 2147483647.0},
                                                {3e9, 3e9}, {kInf, 1e7}, {149, kInf}};
    int nn = 1;
    for (const auto& [kindm, kindc] : counts) {
        SCOPED_TRACE(testing::Message() << kindm << " materials, " << kindc << " machines");
        add("jdanjia1", {{"nn", ++nn}});
        add("jdanjia2", {{"nn", nn}, {"kindm", kindm}, {"kindc", kindc}, {"nm150", QStringLiteral("末槽")}});
        drawBuilding(nn);
        // 17 fixed lines plus 150 slots make 167 lines; at 26 a page that is 7 pages, with 单位平均 on
        // the 7th.
        EXPECT_EQ(placeOf(QStringLiteral("单位平均")).first, 7);
        EXPECT_NE(placeOf(QStringLiteral("   末槽")).first, 0) << "the last slot drawn";
    }
    add("jdanjia1", {{"nn", ++nn}});
    // Negative counts, even below any int or minus infinity, give zero lines, and none of these
    // cases prompts.
    add("jdanjia2", {{"nn", nn}, {"kindm", -3e9}, {"kindc", -kInf}});
    drawBuilding(nn);
    EXPECT_EQ(document().pageCount(), 1) << "a negative count draws no lines";
    EXPECT_TRUE(f.prompter.asked().empty());
}

// A line value that is no number or text, an infinity or a blob, draws as an empty one; the rest of
// the sheet is drawn as usual.
TEST_F(UnitPriceSheetTest, AnInfinityOrABlobInALineDrawsAsAnEmptyValue) {
    // A one-byte blob, a value that is neither a number nor text.
    const QVariant blob = QByteArray(1, '\0');
    addBuilding(
        7, 2, 0, {},
        {{"nj1", std::numeric_limits<double>::infinity()}, {"nm2", blob}, {"p2", blob}, {"n40", blob}});
    drawBuilding(7);
    EXPECT_TRUE(f.prompter.asked().empty());
    const auto& p = page(1);
    EXPECT_EQ(textsAt(p, 7600).value(0), QStringLiteral("   料1"));
    EXPECT_FALSE(textsAt(p, 7600).contains(QStringLiteral("2.000"))) << "the infinite quantity";
    EXPECT_EQ(textsAt(p, 8000).value(0), QStringLiteral("   ")) << "the blob name";
    EXPECT_TRUE(textsAt(p, 8000).contains(QStringLiteral("1.500")));
}

// Among thirty lines, an infinity or a blob draws as an empty value wherever it stands, early or
// late, alone or with another; every other value of the sheet is drawn as it is.
TEST_F(UnitPriceSheetTest, AnInfinityOrABlobAmongManyLinesDrawsAsEmptyAndLeavesTheOthers) {
    const double kInf = std::numeric_limits<double>::infinity();
    const QVariant blob = QByteArray(1, '\0');
    constexpr int kLines = 30;
    // A baseline of 30 plain material lines records the page, y and texts of each line; the cases
    // below must match it except where they change a value.
    addBuilding(1, kLines, 0);
    drawBuilding(1);
    std::vector<std::pair<int, double>> places;
    std::vector<QStringList> drawn;
    for (int k = 1; k <= kLines; ++k) {
        places.push_back(placeOf(QStringLiteral("   料%1").arg(k)));
        ASSERT_NE(places.back().first, 0) << k;
        // The 30 lines run over two pages, so each line keeps the page it was found on with its y.
        drawn.push_back(textsAt(page(places.back().first), places.back().second));
    }
    // The line, the text it draws without the value, and the one it draws instead ("" for none).
    struct Change {
        int line;
        const char* text;
        const char* instead;
    };
    struct Case {
        const char* what;
        FieldValues values;
        std::vector<Change> changes;
    };
    // Each case changes one or two values. The expected texts are the baseline with the changed
    // text removed, or replaced when instead is not empty, as a blob name turns into the bare
    // indent.
    const Case cases[] = {
        {"an infinity alone", {{"nj1", kInf}}, {{1, "2.000", ""}}},
        {"a negative infinity in a late line", {{"m28", -kInf}}, {{28, "1.500", ""}}},
        {"a blob in a late line", {{"nm29", blob}}, {{29, "   料29", "   "}}},
        {"a blob in an early line, an infinity in a late one",
         {{"p2", blob}, {"nj30", kInf}},
         {{2, "3.000", ""}, {30, "2.000", ""}}},
    };
    int nn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addBuilding(++nn, kLines, 0, {}, c.values);
        drawBuilding(nn);
        EXPECT_TRUE(f.prompter.asked().empty());
        for (int k = 1; k <= kLines; ++k) {
            QStringList expected = drawn[size_t(k - 1)];
            for (const Change& change : c.changes) {
                if (change.line != k) continue;
                // The changed figure is found by its text in that line's baseline; each of 1.500,
                // 2.000 and 3.000 occurs once per line.
                const qsizetype at = expected.indexOf(QString::fromUtf8(change.text));
                ASSERT_GE(at, 0) << k;
                if (*change.instead)
                    expected[at] = QString::fromUtf8(change.instead);
                else
                    expected.removeAt(at);
            }
            const auto [p, y] = places[size_t(k - 1)];
            EXPECT_EQ(textsAt(page(p), y), expected) << "line " << k;
        }
    }
}

// A line's figures print as a single of the value stored prints, on the page and in the table the
// export takes. 7367.539306640625 is 15088720.5 × 2^-11, halfway between the singles
// 15088720 × 2^-11 = 7367.5390625 and 15088721 × 2^-11 = 7367.53955078125; a tie goes to the even
// one, 7367.5390625, whose seven digits print "7367.539". The value rounded to fifteen digits,
// 7367.53930664063, lies past the half and would be the other single, "7367.540".
TEST_F(UnitPriceSheetTest, AFigureHalfwayBetweenTwoSinglesPrintsAsTheStoredValue) {
    constexpr double kTie = 7367.539306640625;
    addBuilding(1, 1, 0, {}, {{"m1", kTie}, {"nj1", kTie}, {"p1", kTie}});
    std::vector<FormedTable> formed;
    auto rc = context();
    // rc.formed collects the tables a sheet forms for export; one sheet gives one table.
    rc.formed = &formed;
    PrintBuildingUnitPriceSheet(rc, 1);
    EXPECT_TRUE(f.prompter.asked().empty());
    EXPECT_EQ(textsAt(page(1), 7600).mid(2), (QStringList{"7367.539", "7367.539", "7367.539"}));
    ASSERT_EQ(formed.size(), 1u);
    const auto& rows = formed.front().form.rows;
    const auto line = std::find_if(
        rows.begin(), rows.end(), [](const auto& row) { return row.at(1).text == QStringLiteral("   料1"); });
    ASSERT_NE(line, rows.end());
    // Columns 3 to 5 follow 数量, 单价 and 合价. Each keeps the exact double as its number while its
    // text is the single-rounded 7367.539.
    for (size_t column = 3; column <= 5; ++column) {
        EXPECT_EQ(line->at(column).text, QStringLiteral("7367.539")) << column;
        EXPECT_EQ(line->at(column).number, kTie) << column;
    }
}

// A run of every sheet reads the lines of all analysis rows at once: each sheet shows the lines its
// unit price shows drawn alone, each row's as far as its own counts name, whatever its neighbours
// hold: a figure halfway between two singles, an infinity or a blob in a line, counts beyond the
// slots, no lines at all.
TEST_F(UnitPriceSheetTest, EverySheetOfARunShowsTheLinesOfItsUnitPriceDrawnAlone) {
    constexpr double kTie = 7367.539306640625;
    const QVariant blob = QByteArray(1, '\0');
    addBuilding(1, 1, 0, {}, {{"p1", kTie}});
    // nn 2 mixes a tie in m2, an infinite nj3 and a blob name in nm4 with three materials and two
    // machines.
    addBuilding(2, 3, 2, {}, {{"m2", kTie}, {"nj3", std::numeric_limits<double>::infinity()}, {"nm4", blob}});
    addBuilding(3, 0, 0);
    add("jdanjia1", {{"nn", 4}});
    // nn 4 gets a count of 1e7 and only its last slot named, so its sheet reads all 150 slots.
    add("jdanjia2", {{"nn", 4}, {"kindm", 1e7}, {"kindc", 0}, {"nm150", QStringLiteral("末槽")}});
    // nn 5 has a null kindm with two filled slots, so only one line, a machine, is drawn.
    addBuilding(5, 2, 0, {}, {{"kindm", QVariant()}, {"kindc", 1}});
    // The cells of each table formed, a number by its exact digits.
    const auto cellsOf = [](const std::vector<FormedTable>& formed) {
        std::vector<QStringList> tables;
        for (const FormedTable& table : formed) {
            QStringList cells;
            for (const auto& row : table.form.rows)
                for (const TableCell& cell : row)
                    cells << cell.text + u'|' +
                                 (cell.number ? QString::number(*cell.number, 'g', 17) : QString());
            tables.push_back(cells);
        }
        return tables;
    };
    // Installation rows hold device lines after their resource lines.
    for (int nn = 1; nn <= 3; ++nn) add("adanjia1", {{"nn", nn}});
    // Device lines: nn 1 has two, with a tie in zp2; nn 2 has one device whose zm1 is a blob; nn 3
    // has four resource lines and no devices.
    add("adanjia2", withLines(1, 2, 1, {{"zkindt", 2}, {"znm1", QStringLiteral("器1")}, {"zp2", kTie}}));
    add("adanjia2", withLines(2, 0, 0, {{"zkindt", 1}, {"znm1", QStringLiteral("器2")}, {"zm1", blob}}));
    add("adanjia2", withLines(3, 4, 0, {}));
    // For each kind, the sheets drawn one at a time form the reference. A single run must return
    // the sheet count and form identical tables in the same order.
    for (const auto& [kind, sheets] : {std::pair{UnitPriceKind::Building, 5}, {UnitPriceKind::Install, 3}}) {
        SCOPED_TRACE(kind == UnitPriceKind::Building ? "building" : "install");
        std::vector<FormedTable> alone;
        for (int nn = 1; nn <= sheets; ++nn) {
            auto rc = context();
            rc.formed = &alone;
            PrintUnitPriceSheet(rc, kind, nn);
        }
        std::vector<FormedTable> run;
        auto rc = context();
        rc.formed = &run;
        EXPECT_EQ(PrintEveryUnitPriceSheet(rc, kind), sheets);
        EXPECT_TRUE(f.prompter.asked().empty());
        ASSERT_EQ(cellsOf(run).size(), size_t(sheets));
        EXPECT_EQ(cellsOf(run), cellsOf(alone));
        // The first sheet's table keeps the tie as its exact double, so reading all rows at once
        // loses no precision.
        EXPECT_TRUE(cellsOf(run).front().contains(QStringLiteral("7367.539|7367.539306640625")));
    }
}

// The page of the analysis rows is damaged, so the file refuses every sheet's read: the sheets of
// every unit price end at the first, with one message naming the file, and draw nothing; not one
// message for each sheet after the file has refused.
TEST_F(UnitPriceSheetTest, AFileThatRefusesOneSheetOfManyEndsThemAllWithOneMessage) {
    for (int nn = 1; nn <= 3; ++nn) addBuilding(nn, 0, 0);
    const QString path = db().path();
    test::damageTablePage(db(), QStringLiteral("jdanjia2"));
    // The database is reopened after the damage, so the sheets read from the damaged file.
    f.ctx.ProjectDatabase.reset();
    f.ctx.ProjectDatabase = Database::open(path);
    auto rc = context();
    // A copy of the shown document, to prove the failed run replaced nothing.
    const auto before = surface.document();
    // The run returns 0 sheets: it stops at the first refused read instead of drawing the others.
    EXPECT_EQ(PrintEveryUnitPriceSheet(rc, UnitPriceKind::Building), 0);
    ASSERT_EQ(f.prompter.asked().size(), 1u);
    // One Critical prompt names the file by its native path; rc.failure is set and the document
    // stays the same.
    EXPECT_EQ(f.prompter.asked().front().icon, Prompter::Icon::Critical);
    EXPECT_TRUE(f.prompter.asked().front().text.contains(QDir::toNativeSeparators(path)))
        << f.prompter.asked().front().text.toStdString();
    EXPECT_TRUE(rc.failure);
    EXPECT_EQ(surface.document(), before);
}

TEST_F(UnitPriceSheetTest, AnEmptyTableOrAMissingRowShowsItsWarningAndKeepsTheDocument) {
    addBuilding(1, 0, 0);
    drawBuilding(1);
    // Pointer to the document shown after a good draw; every failing call below must leave it in
    // place.
    const PageDocument* shown = surface.document().get();
    struct Case {
        UnitPriceKind kind;
        QVariant number;
        const char* title;
        const char* text;
    };
    // nn 3 has an install head but no line row, nn 4 an install line row but no head, and nn 5 a
    // building head with no line row.
    add("adanjia1", {{"nn", 3}});
    add("adanjia2", {{"nn", 4}});
    add("jdanjia1", {{"nn", 5}});
    // A number with no rows, unmatched rows, 40000 or 1e20 beyond qint16, minus infinity and 1e20
    // as text all give the same 有错 warning.
    const Case cases[] = {
        {UnitPriceKind::Building, 2, "打印建筑单位估价表", "建筑单价库有错,请检查!"},
        {UnitPriceKind::Building, 5, "打印建筑单位估价表", "建筑单价库有错,请检查!"},
        {UnitPriceKind::Building, 40000, "打印建筑单位估价表", "建筑单价库有错,请检查!"},
        {UnitPriceKind::Building, 1e20, "打印建筑单位估价表", "建筑单价库有错,请检查!"},
        {UnitPriceKind::Building, -std::numeric_limits<double>::infinity(), "打印建筑单位估价表",
         "建筑单价库有错,请检查!"},
        {UnitPriceKind::Install, QStringLiteral("1e20"), "打印安装单位估价表", "安装单价库有错,请检查!"},
        {UnitPriceKind::Install, 3, "打印安装单位估价表", "安装单价库有错,请检查!"},
        {UnitPriceKind::Install, 4, "打印安装单位估价表", "安装单价库有错,请检查!"},
    };
    for (const Case& c : cases) {
        f.prompter.clear();
        auto rc = context();
        PrintUnitPriceSheet(rc, c.kind, c.number);
        expectWarning(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        EXPECT_EQ(surface.document().get(), shown);
    }
    // With the head tables empty, the warning changes to the 无 message whatever number is asked
    // for.
    clearTable("jdanjia1");
    clearTable("adanjia1");
    for (const auto& [kind, title, text] :
         {std::tuple{UnitPriceKind::Building, "打印建筑单位估价表", "建筑单价库中无建筑单价"},
          {UnitPriceKind::Install, "打印安装单位估价表", "安装单价库中无安装单价"}}) {
        f.prompter.clear();
        auto rc = context();
        PrintUnitPriceSheet(rc, kind, 4);
        expectWarning(QString::fromUtf8(title), QString::fromUtf8(text));
        EXPECT_EQ(surface.document().get(), shown);
    }
}

// ---- Installation

class InstallSheetTest : public UnitPriceSheetTest {
  protected:
    // Like addBuilding, with stored head amounts that the sheet prints as given, but the head
    // takes no overrides; bj and the line counts come from the caller.
    void addInstall(int nn, const QVariant& bj, int kindm, int kindc, FieldValues analysis = {}) {
        add("adanjia1", {{"nn", nn},
                         {"name", QStringLiteral("水轮机安装")},
                         {"dinge", QStringLiteral("[A01]×1")},
                         {"unitc", QStringLiteral("1台")},
                         {"bj", bj},
                         {"pricezhijiegongcheng", 1100},
                         {"pricezhijie", 1000},
                         {"pricerengong", 600},
                         {"pricecailiao", 300},
                         {"pricejixie", 100},
                         {"feiluqtzjf", 0.025},
                         {"priceqitazhijie", 25},
                         {"jsxc", 600},
                         {"feiluxcjf", 0.05},
                         {"pricexianchang", 75},
                         {"jsjj", 600},
                         {"feilujjf", 0.1},
                         {"pricejianjie", 60},
                         {"feilujhlr", 0.07},
                         {"pricejihualirun", 81.25},
                         {"pricezzcailiao", 18.75},
                         {"feilusj", 0.05},
                         {"priceshuijin", 63},
                         {"price1", 1323},
                         {"price2", 1323}});
        add("adanjia2", withLines(nn, kindm, kindc, analysis));
    }
};

// On an installation sheet, 四 becomes the 未计价装置性材料费 line followed by the device lines, 税金 moves to
// 五, and no 材料价差 line is drawn.
TEST_F(InstallSheetTest, DrawsTheDeviceMaterialsAndTaxesThemWithNoPriceDifference) {
    addInstall(8, QStringLiteral(" %"), 1, 1,
               {{"zkindt", 2},
                {"znm1", QStringLiteral(" 钢管 ")},
                {"zdw1", QStringLiteral(" t ")},
                {"zm1", 1.5},
                {"znj1", 10},
                {"zp1", 15},
                {"zn2", 0},
                {"znm2", QStringLiteral("未计价装置性材料费")},
                {"zdw2", QStringLiteral("%")},
                {"zm2", 300},
                {"znj2", 0.0125},
                {"zp2", 3.75}});
    drawInstall(8);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);
    ASSERT_TRUE(findText(p, QStringLiteral(" 8  水轮机安装 ")));
    EXPECT_EQ(textsAt(p, 3200), QStringList{"设备规格型号及施工方法: "});
    EXPECT_EQ(textsAt(p, 3600), QStringList{QString(10, u' ')});
    // The base of 企业利润, 1160, is 1100 + 60. The tax base of 1260 adds 81.25 and the device
    // materials' 18.75, so those are taxed. znj2 = 0.0125 prints as 0.013 at three decimals, and
    // code 1001 takes the machine place after 机械费.
    const std::vector<std::pair<double, QStringList>> lines = {
        {7600, {"   料1", "元", "1.500", "2.000", "3.000"}},
        {8000, {"3", "机械费", "元", "100.000"}},
        {8400, {"   料2", "元", "1.500", "2.000", "3.000"}},
        {10000, {"三", "企业利润", "元", "1160.000", "7.00%", "81.250"}},
        {10400, {"四", "未计价装置性材料费", "元", "18.750"}},
        {10800, {"   钢管", "t", "1.500", "10.000", "15.000"}},
        {11200, {"   未计价装置性材料费", "%", "300.000", "0.013", "3.750"}},
        {11600, {"五", "税金", "元", "1260.000", "5.00%", "63.000"}},
        {12000, {"六", "合计", "元", "1323.000"}},
        {12400, {"七", "单位平均", "元", "1323.000"}},
    };
    for (const auto& [y, texts] : lines) EXPECT_EQ(textsAt(p, y), texts) << y;
    EXPECT_FALSE(findText(p, QStringLiteral("材料价差（含税）")));
}

// All the counts far exceed the table. The names written into nm31 and znm9 still appear, so each
// count clamps to the slots present, and no prompt shows.
TEST_F(InstallSheetTest, HugeCountsDrawTheResourceAndDeviceSlotsTheTableHas) {
    addInstall(9, QVariant(), 0, 0,
               {{"kindm", 1e7},
                {"kindc", 3e9},
                {"zkindt", 3e9},
                {"nm31", QStringLiteral("末料")},
                {"znm9", QStringLiteral("末器")}});
    drawInstall(9);
    EXPECT_NE(placeOf(QStringLiteral("   末料")).first, 0);
    EXPECT_NE(placeOf(QStringLiteral("   末器")).first, 0);
    EXPECT_TRUE(f.prompter.asked().empty());
}

// An analysis table of two resource slots and four device slots: the device lines are counted
// within the table's own four device slots, not within its resource slots.
TEST_F(InstallSheetTest, DeviceLinesAreCountedInTheDeviceSlotsOfTheTable) {
    // Rebuilds adanjia2 with two resource slots and four device slots and nothing more, so reading
    // one slot past either set would fail.
    QStringList fields{"nn INTEGER", "kindm INTEGER", "kindc INTEGER", "zkindt INTEGER"};
    for (const char* field : {"day", "pay"})
        for (int g = 1; g <= 4; ++g) fields << QStringLiteral("%1%2 REAL").arg(field).arg(g);
    for (int i = 1; i <= 2; ++i)
        for (const char* field : {"n", "nm", "nj", "m", "p"})
            fields << QStringLiteral("%1%2").arg(field).arg(i);
    for (int k = 1; k <= 4; ++k)
        for (const char* field : {"znm", "zdw", "zm", "znj", "zp"})
            fields << QStringLiteral("%1%2").arg(field).arg(k);
    db().exec(QStringLiteral("DROP TABLE adanjia2"));
    db().exec(QStringLiteral("CREATE TABLE adanjia2 (%1)").arg(fields.join(u',')));

    struct Case {
        double kindm, kindc, zkindt;
        int resources, devices;  // the lines drawn from each kind of slot
    };
    // In {1, 1, 3}, one material and one machine fill both resource slots, plus three of the four
    // devices; the huge counts clamp to 2 and 4.
    const Case cases[] = {{2, 0, 4, 2, 4}, {1, 1, 3, 2, 3}, {1e7, 3e9, 3e9, 2, 4}};
    int nn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kindm << " " << c.kindc << " " << c.zkindt);
        FieldValues analysis{{"kindm", c.kindm}, {"kindc", c.kindc}, {"zkindt", c.zkindt}};
        for (int k = 1; k <= 4; ++k)
            analysis.emplace_back("znm" + QString::number(k), QStringLiteral("器%1").arg(k));
        // withLines fills resource slots 1 and 2 with 料1 and 料2, then the case's counts override
        // kindm and kindc.
        addInstall(++nn, QVariant(), 2, 0, analysis);
        drawInstall(nn);
        EXPECT_TRUE(f.prompter.asked().empty());
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(placeOf(QStringLiteral("   器%1").arg(k)).first != 0, k <= c.devices) << "device " << k;
            EXPECT_EQ(placeOf(QStringLiteral("   料%1").arg(k)).first != 0, k <= c.resources)
                << "resource " << k;
        }
    }
}

// Installation also has 17 fixed lines: kindm + kindc + devices = 9 reaches 26, and 10 pushes 七 to
// page two.
TEST_F(InstallSheetTest, BreaksItsPagesAsTheBuildingSheetDoes) {
    const std::tuple<int, int, int, int, std::pair<int, double>> cases[] = {
        {0, 0, 0, 1, {1, 10800}},  // seventeen lines
        {4, 3, 2, 1, {1, 14400}},  // nine lines fill page one
        {5, 3, 2, 2, {2, 4400}},   // ten: 七 alone on page two
    };
    int nn = 0;
    for (const auto& [kindm, kindc, devices, pages, lastLine] : cases) {
        SCOPED_TRACE(testing::Message() << kindm << " " << kindc << " " << devices);
        FieldValues analysis{{"zkindt", devices}};
        for (int k = 1; k <= devices; ++k) analysis.emplace_back("znm" + QString::number(k), "器材");
        addInstall(++nn, QVariant(), kindm, kindc, analysis);
        drawInstall(nn);
        EXPECT_EQ(document().pageCount(), pages);
        EXPECT_EQ(placeOf(QStringLiteral("单位平均")), lastLine);
        if (pages == 2) {
            EXPECT_TRUE(findText(page(2), " " + QString::number(nn) + "  水轮机安装 续表"));
        }
    }
    // Eighteen materials end page one; 3 机械费 opens page two.
    addInstall(++nn, QString(), 18, 0);
    drawInstall(nn);
    EXPECT_EQ(placeOf(QStringLiteral("   料18")), (std::pair<int, double>{1, 14400}));
    EXPECT_EQ(placeOf(QStringLiteral("机械费")), (std::pair<int, double>{2, 4400}));
}

// With this head and a line row holding only nn, the sheet takes a rate form. It has 13 lines,
// figures at four decimals, each rate in the quantity column and 1 in the next.
TEST_F(InstallSheetTest, ARateFormQuotaGetsOnePageOfThirteenLinesInFourDecimals) {
    add("adanjia1", {{"nn", 9},
                     {"name", QStringLiteral("电气设备安装")},
                     {"bj", QStringLiteral("%")},
                     {"unitc", QStringLiteral("%")},
                     {"feilurengong", 2.5},
                     {"pricerengong", 2.5},
                     {"feilucailiao", 1.25},
                     {"pricecailiao", 1.25},
                     {"feiluzzcailiao", 0},
                     {"pricezzcailiao", 0},
                     {"feilujixie", 0.5},
                     {"pricejixie", 0.5},
                     {"pricezhijie", 4.25},
                     {"feiluqtzjf", 0.05},
                     {"priceqitazhijie", 0.2125},
                     {"feiluxcjf", 0.45},
                     {"pricexianchang", 1.125},
                     {"pricezhijiegongcheng", 5.5875},
                     {"feilujjf", 0.5},
                     {"pricejianjie", 1.25},
                     {"feilujhlr", 0.07},
                     {"pricejihualirun", 0.47862},
                     {"feilusj", 0.0322},
                     {"priceshuijin", 0.23559},
                     {"price1", 7.55171},
                     {"price2", 0.0755171}});
    add("adanjia2", {{"nn", 9}});
    drawInstall(9);
    ASSERT_EQ(document().pageCount(), 1);
    const auto& p = page(1);
    EXPECT_TRUE(findText(p, QStringLiteral("单位:%")));
    // 0.47862, 0.23559 and 0.0755171 print rounded to four decimals as 0.4786, 0.2356 and 0.0755.
    const std::vector<std::pair<double, QStringList>> lines = {
        {4400, {"一", "直接工程费", "5.5875"}},
        {4800, {"(一)", "直接费", "4.2500"}},
        {5200, {"   人工费", "2.5000", "1", "2.5000"}},
        {5600, {"   材料费", "1.2500", "1", "1.2500"}},
        {6000, {"   装置性材料费", "0.0000", "1", "0.0000"}},
        {6400, {"   机械使用费", "0.5000", "1", "0.5000"}},
        {6800, {"(二)", "其他直接费", "0.0500", "0.2125"}},
        {7200, {"(三)", "现场经费", "0.4500", "1.1250"}},
        {7600, {"二", "间接费", "0.5000", "1.2500"}},
        {8000, {"三", "企业利润", "0.0700", "0.4786"}},
        {8400, {"四", "税金", "0.0322", "0.2356"}},
        {8800, {"五", "合计", "7.5517"}},
        {9200, {"六", "单位平均", "0.0755"}},
    };
    for (const auto& [y, texts] : lines) EXPECT_EQ(textsAt(p, y), texts) << y;
    EXPECT_TRUE(textsAt(p, 9600).isEmpty());
    // The rate ends 60 short of the first number rule, and the count 1 ends 60 short of the
    // second.
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("0.0500"))), 6300 + W / 3 - 60);
    EXPECT_DOUBLE_EQ(rightEnd(*findText(p, QStringLiteral("1"))), 6300 + 2 * W / 3 - 60);
}

// A unit price with a long name, a long unit or many quotas with their altitude factors: on every
// page each text of the head stands whole between the frame's sides, clear of the others and of the
// frame. The title keeps its place and size from page to page; the quota line is made smaller, or
// goes on over lines broken only after the "+" between two quotas.
TEST_F(InstallSheetTest, EveryHeadTextStaysWholeBetweenTheMarginsAndClearOfTheOthers) {
    const QString names = QStringLiteral(
        "引水隧洞及调压井工程（含施工支洞）坝基帷幕灌浆岩石孔深五十米以内单排每孔灌浆长度按设计孔深计算含压水"
        "试验及封孔");
    ASSERT_GE(names.size(), 50);
    // quotas(n) joins n terms such as [G40058]×1.05*1.1 with '+', the codes stepping by 114.
    const auto quotas = [](int n) {
        QStringList terms;
        for (int k = 0; k < n; ++k) terms << QStringLiteral("[G%1]×1.05*1.1").arg(40058 + 114 * k);
        return terms.join(u'+');
    };
    struct Case {
        const char* what;
        QString name, dinge, unit;
        int quotaLines;
    };
    // Only twelve quotas need three quota lines; the other cases fit one line, made smaller where
    // needed.
    const Case cases[] = {
        {"a name of 37 characters", names.left(37), quotas(1), QStringLiteral("100m3"), 1},
        {"a name of 50 characters and a long unit", names.left(50), quotas(2),
         QStringLiteral("100m3自然方（压实后计量）"), 1},
        {"five quotas with altitude factors", QStringLiteral("土方开挖"), quotas(5), QStringLiteral("100m3"),
         1},
        {"twelve quotas", QStringLiteral("土方开挖"), quotas(12), QStringLiteral("100m3"), 3},
    };
    int nn = 0;
    for (const Case& c : cases)
        for (const bool install : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (install ? ", installation" : ", building"));
            const FieldValues head{{"name", c.name}, {"dinge", c.dinge}, {"unitc", c.unit}};
            if (install) {
                // addInstall takes no head overrides, so the head fields are set by an update
                // after the row is added.
                addInstall(++nn, QVariant(), 20, 0);
                db().exec(QStringLiteral("update adanjia1 set name = ?, dinge = ?, unitc = ? where nn = ?"),
                          {c.name, c.dinge, c.unit, nn});
                drawInstall(nn);
            } else {
                addBuilding(++nn, 20, 0, head);
                drawBuilding(nn);
            }
            // 17 fixed lines plus 20 materials are 37, so each sheet has two pages and the head is
            // checked on both.
            ASSERT_EQ(document().pageCount(), 2);
            const QString title = QStringLiteral(" %1  ").arg(nn) + c.name;
            const PageOp* first = findText(page(1), title + u' ');
            ASSERT_TRUE(first);
            for (int p = 1; p <= 2; ++p) {
                SCOPED_TRACE(p);
                std::vector<const PageOp*> texts;  // above the frame
                // Texts above the frame's top at 3100 are the head: title, quota lines and unit.
                for (const PageOp& op : page(p))
                    if (op.kind == PageOp::Kind::Text && op.y1 < 3100) texts.push_back(&op);
                for (const PageOp* op : texts) {
                    EXPECT_GE(op->x1, 1500) << op->text.toStdString();
                    EXPECT_LE(rightEnd(*op), PW - 1500) << op->text.toStdString();
                    // A text's height is taken as its font size × 20, and it must end at or above
                    // the frame's top.
                    EXPECT_LE(op->y1 + op->font.size * 20, 3100) << op->text.toStdString();
                    // Each pair of head texts must be apart in x or in y, with no overlap of their
                    // boxes.
                    for (const PageOp* other : texts)
                        EXPECT_TRUE(other == op || rightEnd(*op) <= other->x1 || rightEnd(*other) <= op->x1 ||
                                    op->y1 + op->font.size * 20 <= other->y1 ||
                                    other->y1 + other->font.size * 20 <= op->y1)
                            << op->text.toStdString() << " over " << other->text.toStdString();
                }
                const PageOp* shown =
                    findText(page(p), title + (p == 1 ? QStringLiteral(" ") : QStringLiteral(" 续表")));
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->x1, first->x1);
                EXPECT_EQ(shown->font, first->font);
                EXPECT_TRUE(findText(page(p), QStringLiteral("单位:") + c.unit));
                // Whatever is neither the title nor the unit must be the quota label and its
                // pieces, so joined they equal 定额及系数: followed by dinge.
                QStringList quota;  // the head's other texts, in the order drawn
                for (const PageOp* op : texts)
                    if (op != shown && op->text != QStringLiteral("单位:") + c.unit) quota << op->text;
                EXPECT_EQ(quota.join(QString()), QStringLiteral("定额及系数:") + c.dinge);
                EXPECT_EQ(quota.size(), c.quotaLines);
                // A break may fall only between a '+' and the next '['.
                for (qsizetype l = 1; l < quota.size(); ++l)
                    EXPECT_TRUE(quota[l - 1].endsWith(u'+') && quota[l].startsWith(u'['))
                        << quota.join(u'|').toStdString();
            }
        }
}

}  // namespace
}  // namespace zv

// Every text of every report stays between its cell's lines at the sizes a large project has, and
// every figure is drawn with all its digits.

#include <functional>
#include <limits>

#include "reportfixture.h"
#include "reports/estimatereports.h"
#include "reports/pricereports.h"
#include "reports/summaryreports.h"
#include "reports/unitpricesheets.h"

namespace zv {
namespace {

using test::fixedTextWidth;

// A text's box as the test's measure places it: its width, and its size's em for its height.
struct Box {
    double x1, x2, y1, y2;
};
Box boxOf(const PageOp& op) {
    return {op.x1, op.x1 + fixedTextWidth(op.text, op.font), op.y1, op.y1 + op.font.size * 20};
}

// Every text of a document that a line runs through: a vertical line within its width over some
// of its height, or a horizontal one within its height over some of its width. The frame's sides
// count as lines.
QStringList textsOverLines(const PageDocument& document) {
    QStringList faults;
    for (int p = 0; p < document.pageCount(); ++p) {
        const std::vector<PageOp>& page = document.pages[static_cast<size_t>(p)];
        std::vector<PageOp> lines;
        for (const PageOp& op : page) {
            if (op.kind == PageOp::Kind::Line) lines.push_back(op);
            if (op.kind != PageOp::Kind::Rectangle) continue;
            for (const auto& [x1, y1, x2, y2] :
                 {std::array{op.x1, op.y1, op.x2, op.y1}, std::array{op.x1, op.y2, op.x2, op.y2},
                  std::array{op.x1, op.y1, op.x1, op.y2}, std::array{op.x2, op.y1, op.x2, op.y2}})
                lines.push_back({PageOp::Kind::Line, x1, y1, x2, y2, {}, {}, 1});
        }
        for (const PageOp& op : page) {
            if (op.kind != PageOp::Kind::Text) continue;
            const Box b = boxOf(op);
            for (const PageOp& line : lines) {
                const double lx1 = std::min(line.x1, line.x2), lx2 = std::max(line.x1, line.x2);
                const double ly1 = std::min(line.y1, line.y2), ly2 = std::max(line.y1, line.y2);
                const bool crosses = line.x1 == line.x2
                                         ? line.x1 > b.x1 && line.x1 < b.x2 && ly1 < b.y2 && ly2 > b.y1
                                         : line.y1 > b.y1 && line.y1 < b.y2 && lx1 < b.x2 && lx2 > b.x1;
                if (crosses) {
                    faults << QStringLiteral("page %1: \"%2\" (%3 pt at %4, %5) over the line at %6")
                                  .arg(p + 1)
                                  .arg(op.text)
                                  .arg(op.font.size)
                                  .arg(op.x1)
                                  .arg(op.y1)
                                  .arg(line.x1 == line.x2 ? QStringLiteral("x %1").arg(line.x1)
                                                          : QStringLiteral("y %1").arg(line.y1));
                    break;
                }
            }
        }
    }
    return faults;
}

// Whether a text is drawn whole: as one text, or (words broken over lines) as texts drawn one
// after the other that together are the text.
bool drawnWhole(const PageDocument& document, const QString& text) {
    for (const std::vector<PageOp>& page : document.pages)
        for (size_t i = 0; i < page.size(); ++i) {
            QString joined;
            for (size_t j = i; j < page.size() && page[j].kind == PageOp::Kind::Text; ++j) {
                joined += page[j].text;
                if (joined == text) return true;
                if (!text.startsWith(joined)) break;
            }
        }
    return false;
}

// Whether a figure is drawn as one text with all its characters: alone in its cell, or on a line
// of the utility sheet after its label.
bool figureDrawn(const PageDocument& document, const QString& figure) {
    for (const std::vector<PageOp>& page : document.pages)
        for (const PageOp& op : page)
            if (op.kind == PageOp::Kind::Text && (op.text == figure || op.text.contains(u' ' + figure)))
                return true;
    return false;
}

// The figures, names and formulas of a project: those of a reservoir of 41.5亿元, or an ordinary
// small one whose every text fits its cell as the columns were drawn.
struct Sizes {
    double total;      // a works total or the project's
    double negative;   // an advance recovered
    double base;       // a base amount in 元, carried as the 数量 of a computed row
    double lumpSum;    // one 项
    double equipment;  // one machine set's price
    double unitPrice;  // a unit price for its unit
    double price;      // a material's or machine's price
    double quantity;   // a works quantity or a resource's use
    QString name;      // an item's or heading's name
    QString formula;   // a formula as the tables keep it
};

const Sizes kLarge{4150000000.0,
                   -123456789.12,
                   2717164806.0,
                   85000000.0,
                   100000000.0,
                   1234567.89,
                   12345.678,
                   123456789.0,
                   QStringLiteral("引水隧洞及调压井工程（含施工支洞）一二三"),
                   QStringLiteral("(2717164806+987654321+85000000)*0.0125+1234567.89*0.35/(1-0.05)")};
const Sizes kOrdinary{1234567.89,
                      -12345.67,
                      123456.0,
                      85000.0,
                      12345.0,
                      123.45,
                      12.345,
                      1234.0,
                      QStringLiteral("土方开挖"),
                      QStringLiteral("123*0.05")};

struct Report;
// What a drawing is checked for besides its lines: the report, its pages, the tables it formed.
using DrawingCheck = std::function<void(const Report&, const PageDocument&, const std::vector<FormedTable>&)>;

class TextsInCellsTest : public test::ReportTest {
  public:
    using ReportTest::add;
    // Draws every report in each of the options, its tables filled with the sizes on a project of
    // its own: no text may run over a line, and check says what else must hold.
    void drawEvery(const Sizes& sizes, const std::vector<ReportOptions>& options, const DrawingCheck& check);
    // A project of its own for each report.
    void freshProject() {
        static int made = 0;
        f.openProject(QStringLiteral("cells%1.mdb").arg(++made));
        f.prompter.clear();
    }
    // Sets every number field of every row of a table.
    void setEveryNumber(const QString& table, double value) {
        Query q = db().exec(
            QStringLiteral("select name from pragma_table_info('%1') where type = 'REAL'").arg(table));
        QStringList fields;
        QVariantList values;
        while (q.next()) {
            fields << q.value(0).toString() + QStringLiteral(" = ?");
            values << value;
        }
        db().exec(QStringLiteral("update %1 set %2").arg(table, fields.join(u',')), values);
    }
    void setRow(const QString& table, int row, const FieldValues& values) {
        db().editRow(table, db().readAll(table).at(static_cast<size_t>(row - 1)).rowid, values);
    }
    // A unit price of a kind with two materials and a machine, every figure s's.
    void addUnitPrice(const QString& result, const QString& analysis, const Sizes& s) {
        add(result, {{"nn", 1},
                     {"name", s.name},
                     {"unit", 1},
                     {"unitc", QStringLiteral("台")},
                     {"dinge", QStringLiteral("[10001]×1")},
                     {"method", s.name + s.formula}});
        setEveryNumber(result, s.unitPrice);
        db().exec(QStringLiteral("update %1 set feiluqtzjf = 0.025, feiluxcjf = 0.05, feilujjf = 0.1, "
                                 "feilujhlr = 0.07, feilusj = 0.0328")
                      .arg(result));
        FieldValues lines{{"nn", 1}, {"kindm", 2}, {"kindc", 1}};
        for (const char* field : {"day1", "day2", "day3", "day4", "pay1", "pay2", "pay3", "pay4"})
            lines.push_back({QString::fromLatin1(field), s.quantity});
        for (int i = 1; i <= 3; ++i) {
            const QString k = QString::number(i);
            lines.push_back({"n" + k, i < 3 ? i : 1001});
            lines.push_back({"nm" + k, s.name});
            lines.push_back({"nj" + k, s.price});
            lines.push_back({"m" + k, s.quantity});
            lines.push_back({"p" + k, s.unitPrice});
        }
        if (analysis == QStringLiteral("adanjia2")) {
            lines.push_back({"zkindt", 1});
            lines.push_back({"znm1", s.name});
            lines.push_back({"zdw1", QStringLiteral("t")});
            lines.push_back({"zm1", s.quantity});
            lines.push_back({"znj1", s.price});
            lines.push_back({"zp1", s.unitPrice});
        }
        add(analysis, lines);
    }
};

struct Report {
    const char* name;
    std::function<void(ReportContext&)> print;
    // Fills the report's tables with a project's sizes.
    std::function<void(TextsInCellsTest&, const Sizes&)> fill;
    // Whether the page draws each cell of its table as a text of its own; the utility sheet draws
    // a label, its figure and unit as one line, and goes on with a long formula after its 40th
    // character.
    bool cellByCell = true;
};

void addPartRows(TextsInCellsTest& t, const QString& table, const Sizes& s) {
    t.add(table, {{"number", "1"},
                  {"bianhao", " "},
                  {"name", QStringLiteral("第一部分 建筑工程")},
                  {"heji", s.total}});
    t.add(table, {{"number", "11"}, {"bianhao", QStringLiteral("一")}, {"name", s.name}, {"heji", s.total}});
    // A computed row: the works' base amount in 元 as its 数量, the rate as its 单价.
    t.add(table, {{"number", "11"},
                  {"name", QStringLiteral("办公、生活及文化福利建筑")},
                  {"unit", QStringLiteral("元")},
                  {"num", s.base},
                  {"danjia", 0.025},
                  {"heji", s.base * 0.025}});
    t.add(table, {{"number", "11"},
                  {"name", s.name},
                  {"unit", QStringLiteral("项")},
                  {"num", 1},
                  {"danjia", s.lumpSum},
                  {"heji", s.lumpSum}});
    t.add(table, {{"number", "11"},
                  {"name", QStringLiteral("石方洞挖")},
                  {"unit", QStringLiteral("m3")},
                  {"num", s.quantity},
                  {"danjia", s.price},
                  {"heji", s.negative}});
}

void addInstallRows(TextsInCellsTest& t, const QString& table, const Sizes& s) {
    t.add(table, {{"number", "1"},
                  {"bianhao", " "},
                  {"name", QStringLiteral("第二部分 机电安装工程")},
                  {"shebeiheji", s.total},
                  {"anzhuangheji", s.total},
                  {"heji", s.total}});
    t.add(table, {{"number", "11"},
                  {"name", s.name},
                  {"unit", QStringLiteral("台")},
                  {"num", 4},
                  {"unitprice", s.equipment},
                  {"anprice", s.lumpSum},
                  {"shebeiheji", s.equipment * 4},
                  {"anzhuangheji", s.lumpSum * 4},
                  {"heji", s.negative}});
}

void addResourceRow(TextsInCellsTest& t, const Sizes& s) {
    t.add("zongcll", {{"bianhao", QStringLiteral("一")}, {"name", s.name}});
    t.setEveryNumber("zongcll", s.quantity);
}

const Report kReports[] = {
    {"总概算表", PrintTotalEstimateTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("zonggs", {{"bianhao", QStringLiteral("一")},
                          {"name", s.name},
                          {"jianan", s.base},
                          {"shebei", s.equipment},
                          {"qita", 0},
                          {"heji", s.total}});
         t.add("zonggs", {{"bianhao", " "},
                          {"name", QStringLiteral("第五部分 独立费用")},
                          {"qita", s.total},
                          {"heji", s.total}});
         t.add("zonggs", {{"name", QStringLiteral("价差预备费")}, {"heji", s.negative}});
         t.add("zonggs", {{"name", QStringLiteral("动态总投资")}, {"heji", s.total}});
     }},
    {"建筑工程概算表", PrintBuildingWorksTable,
     [](TextsInCellsTest& t, const Sizes& s) { addPartRows(t, "jianzhu1", s); }},
    {"临时工程概算表", PrintTemporaryWorksTable,
     [](TextsInCellsTest& t, const Sizes& s) { addPartRows(t, "linshi1", s); }},
    {"机电设备及安装工程概算表", PrintElectromechanicalTable,
     [](TextsInCellsTest& t, const Sizes& s) { addInstallRows(t, "jidian1", s); }},
    {"金属结构设备及安装工程概算表", PrintMetalStructureTable,
     [](TextsInCellsTest& t, const Sizes& s) { addInstallRows(t, "jinjie1", s); }},
    {"独立费用概算表", PrintIndependentCostsTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("qita1", {{"number", "1"},
                         {"bianhao", " "},
                         {"name", QStringLiteral("第五部分 独立费用")},
                         {"heji", s.total}});
         t.add("qita1", {{"number", "11"}, {"bianhao", QStringLiteral("一")}, {"name", s.name}});
         t.add("qita1", {{"number", "11"},
                         {"name", QStringLiteral("工程建设监理费")},
                         {"unit", QStringLiteral("元")},
                         {"gongshi", s.formula},
                         {"heji", s.total}});
         t.add(
             "qita1",
             {{"number", "11"}, {"name", s.name}, {"gongshi", s.formula + s.formula}, {"heji", s.negative}});
     }},
    {"分年度投资表", PrintYearlyInvestmentTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.setEveryNumber("zongyear", s.total / 4);
         t.setRow("zongyear", 11, {{"heji", s.total}});
     }},
    {"资金流量表", PrintFundFlowTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.setEveryNumber("zongliuliang", s.total / 4);
         for (int row : {4, 10}) t.setRow("zongliuliang", row, {{"x2", s.negative}, {"x8", s.negative * 8}});
     }},
    {"建筑工程单价汇总表", PrintBuildingUnitPriceSummary,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("jdanjia1", {{"nn", 1}, {"name", s.name}, {"unit", 1}});
         t.setEveryNumber("jdanjia1", s.unitPrice);
         t.setRow("jdanjia1", 1, {{"unit", 1}});
     }},
    {"安装工程单价汇总表", PrintInstallUnitPriceSummary,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("adanjia1", {{"nn", 1}, {"name", s.name}});
         t.setEveryNumber("adanjia1", s.unitPrice);
         t.setRow("adanjia1", 1, {{"unit", 1}});
     }},
    {"材料价格汇总表", PrintMaterialPriceTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("jcailiao1", {{"nn", 850}, {"name", s.name}, {"unit", QStringLiteral("m3")}});
         t.setEveryNumber("jcailiao1", s.price);
     }},
    {"机械台时费汇总表", PrintMachineHourCostTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("tdefeiyong", {{"nn", 1001}, {"name", s.name}});
         t.setEveryNumber("tdefeiyong", s.price);
     }},
    {"机械组时费计算表", PrintMachineGroupCostTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("tdefeiyong", {{"nn", 1001}, {"name", s.name}});
         t.setEveryNumber("tdefeiyong", s.price);
         t.add("bujjixiezushi", {{"nn", 8501}, {"name", s.name}, {"kindt", 1}, {"n1", 1001}});
         t.setEveryNumber("bujjixiezushi", s.price);
         t.setRow("bujjixiezushi", 1, {{"nn", 8501}, {"n1", 1001}, {"m1", s.quantity / 1000}});
     }},
    {"混凝土配合比计算表", PrintConcreteMixTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("hnt", {{"nn", 701}, {"name", s.name}, {"shuinih", 425}});
         t.setEveryNumber("hnt", s.price / 10);
     }},
    {"风、水、电计算表", PrintUtilityPriceSheet,
     [](TextsInCellsTest& t, const Sizes& s) {
         for (int row : {1, 2})
             t.setRow("elect", row,
                      {{"blv", 50},
                       {"gongshi1", s.formula},
                       {"gongshi2", s.formula},
                       {"gongshi3", s.formula + s.formula},
                       {"price1", s.price},
                       {"price2", s.price},
                       {"price3", s.price}});
         for (int row : {1, 2}) t.setRow("winwater", row, {{"gongshi", s.formula}, {"price", s.price}});
     },
     false},
    {"人工单价计算表", PrintLabourRateSheets,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.setEveryNumber("man", s.price);
         FieldValues formulas{{"price1", 0}};
         for (int i = 2; i <= 17; ++i) formulas.push_back({QStringLiteral("p%1").arg(i), s.formula});
         for (int row = 1; row <= 4; ++row) t.setRow("man", row, formulas);
     }},
    {"建设单位人员经常费用指标表", PrintOwnerStaffCostSheet,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.setEveryNumber("jingchangfeiyong", s.unitPrice);
         FieldValues formulas;
         for (int i : {2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})
             formulas.push_back({QStringLiteral("p%1").arg(i), s.formula});
         t.setRow("jingchangfeiyong", 1, formulas);
     }},
    {"工程量汇总表", PrintQuantitySummaryTable,
     [](TextsInCellsTest& t, const Sizes& s) {
         t.add("zonggcl", {{"bianhao", QStringLiteral("一")}, {"name", s.name}});
         t.setEveryNumber("zonggcl", s.quantity);
     }},
    {"主要材料用量汇总表", PrintMainMaterialSummary, addResourceRow},
    {"人工工时汇总表", PrintLabourHourSummary, addResourceRow},
    {"砂石料汇总表", PrintSandStoneSummary, addResourceRow},
    {"建筑单位估价表", [](ReportContext& rc) { PrintBuildingUnitPriceSheet(rc, 1); },
     [](TextsInCellsTest& t, const Sizes& s) { t.addUnitPrice("jdanjia1", "jdanjia2", s); }},
    {"安装单位估价表", [](ReportContext& rc) { PrintInstallUnitPriceSheet(rc, 1); },
     [](TextsInCellsTest& t, const Sizes& s) { t.addUnitPrice("adanjia1", "adanjia2", s); }},
};

void TextsInCellsTest::drawEvery(const Sizes& sizes, const std::vector<ReportOptions>& options,
                                 const DrawingCheck& check) {
    for (const Report& report : kReports) {
        freshProject();
        report.fill(*this, sizes);
        for (const ReportOptions& o : options) {
            const QString unit = o.unitFlag == 1 ? QStringLiteral(" 元 ") : QStringLiteral(" 万元 ");
            SCOPED_TRACE((QString::fromUtf8(report.name) + unit + o.numberFormat).toStdString());
            std::vector<FormedTable> formed;
            ReportContext rc{db(), f.prompter, surface, o, &formed};
            report.print(rc);
            ASSERT_TRUE(f.prompter.asked().empty()) << f.prompter.asked().front().text.toStdString();
            ASSERT_FALSE(formed.empty());
            const QStringList faults = textsOverLines(document());
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            check(report, document(), formed);
        }
    }
}

TEST_F(TextsInCellsTest, OnALargeProjectEveryTextStaysBetweenItsCellsLinesAndEveryFigureIsWhole) {
    // An ordinary project in 元 with four decimals has figures as wide as a large one's.
    drawEvery(kLarge, {{1, "0.00"}, {2, "0.00"}, {2, "0.0000"}, {1, "0.0000"}},
              [](const Report& report, const PageDocument& d, const std::vector<FormedTable>& formed) {
                  for (const FormedTable& table : formed) {
                      for (const TableHeading& heading : table.form.headings)
                          EXPECT_TRUE(drawnWhole(d, heading.text)) << heading.text.toStdString();
                      for (const auto& row : table.form.rows)
                          for (const TableCell& cell : row) {
                              if (cell.text.isEmpty()) continue;
                              if (cell.number) {
                                  EXPECT_TRUE(figureDrawn(d, cell.text)) << cell.text.toStdString();
                              } else if (report.cellByCell) {
                                  EXPECT_TRUE(drawnWhole(d, cell.text)) << cell.text.toStdString();
                              }
                          }
                  }
              });
}

TEST_F(TextsInCellsTest, OnAnOrdinaryProjectEveryTextKeepsItsSize) {
    // Wider than their columns in any project: the unit-price summaries' two long headings and two
    // of the yearly table's own captions.
    const QStringList tooWide{QStringLiteral("其他直接费"), QStringLiteral("直接工程费"),
                              QStringLiteral("（一）机电设备安装工程"),
                              QStringLiteral("（二）金属结构设备安装工程")};
    drawEvery(kOrdinary, {{1, "0.00"}, {2, "0.00"}, {2, "0.0000"}},
              [&](const Report&, const PageDocument& d, const std::vector<FormedTable>&) {
                  for (const auto& page : d.pages)
                      for (const PageOp& op : page)
                          // The test's measure makes a bold text half as wide again, which the face's
                          // does not.
                          if (op.kind == PageOp::Kind::Text && !op.font.bold && !tooWide.contains(op.text)) {
                              EXPECT_TRUE(op.font.size == 10 || op.font.size == 11 || op.font.size == 14)
                                  << op.text.toStdString() << " in " << op.font.size;
                          }
              });
}

// ---- One text in one cell of a small frame, in the fixed measure

// What drawCellText draws of a text at 11 points, its top at y, in a cell of a frame from x 1000 to
// 3000 and y 1000 to 1400.
constexpr CellBox kCell{1000, 3000, 1000, 1400};
constexpr double kTextY = 1100;
std::vector<PageOp> drawnInCell(const QString& text, const ColumnPlacement& place,
                                CellContent content = CellContent::Words) {
    PageSurface s(fixedTextWidth);
    s.startDoc(Orientation::Portrait);
    s.setFontSize(11);
    drawCellText(s, text, place, kTextY, kCell, content);
    s.endDoc();
    return test::opsOf(s.document()->pages.front(), PageOp::Kind::Text);
}

using Align = ColumnPlacement::Align;

// How far a text drawn stands from the cell's lines on its left and right.
std::pair<double, double> gapsOf(const std::vector<PageOp>& drawn) {
    double left = std::numeric_limits<double>::infinity(), right = left;
    for (const PageOp& op : drawn) {
        left = std::min(left, op.x1 - kCell.left);
        right = std::min(right, kCell.right - test::rightEnd(op));
    }
    return {left, right};
}

struct Placed {
    const char* what;
    ColumnPlacement place;
    QString text;
    double left, right;  // the least room kept from the cell's left and right line
};

CellContent contentOf(const QString& text) {
    return text.startsWith(u'-') ? CellContent::Figure : CellContent::Words;
}

// One text drawn, smaller where it must be, keeping the room the case asks from both lines.
void expectKept(const Placed& c, const std::vector<PageOp>& drawn) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(drawn.size(), 1u);
    const auto [left, right] = gapsOf(drawn);
    EXPECT_GE(left, c.left - 1e-9);
    EXPECT_GE(right, c.right - 1e-9);
    EXPECT_LT(drawn.front().font.size, 11) << "too wide for its cell at full size";
}

TEST(CellFitting, AFittedTextKeepsItsInsetOnTheFarSideAndACentredOneOnBothSides) {
    const Placed cases[] = {
        {"right, inset 100", {Align::Right, 3000, 100}, "-1234567890123.4567", 100, 100},
        {"right, inset 60", {Align::Right, 3000, 60}, "-1234567890123.4567", 60, 60},
        {"right, 200 in from its line", {Align::Right, 2800, 0}, "-1234567890123.4567", 100, 200},
        {"left, 100 in", {Align::Left, 1100, 0}, QString(10, u'洞'), 100, 100},
        {"left, 300 in", {Align::Left, 1300, 0}, QString(9, u'洞'), 300, 100},
        {"centred", {Align::Centre, 2000, 0}, QString(10, u'洞'), 50, 50},
        {"centred off the middle", {Align::Centre, 1600, 0}, QString(6, u'洞'), 50, 50},
    };
    for (const Placed& c : cases) expectKept(c, drawnInCell(c.text, c.place, contentOf(c.text)));
}

// A text that just fits at full size keeps 2 points from the line it is not set against, or is
// fitted as any text too wide is: a minus at a rule reads as part of it.
TEST(CellFitting, AFigureThatJustFitsKeepsTwoPointsFromTheLineItIsNotSetAgainst) {
    const Placed cases[] = {
        {"30 from the left line", {Align::Right, 3000, 100}, "-1234567890123.45", 100, 100},
        {"10 from the left line, set 10 in", {Align::Right, 3000, 10}, "-12345678901234.45", 40, 10},
        {"20 from the right line", {Align::Left, 1220, 0}, QString(8, u'洞'), 220, 100},
    };
    for (const Placed& c : cases) expectKept(c, drawnInCell(c.text, c.place, contentOf(c.text)));
    // With 2 points and more it stands at its place at full size.
    for (const QString& figure : {QStringLiteral("-123456789012.45"), QStringLiteral("-1234567890123.4")}) {
        const auto drawn = drawnInCell(figure, {Align::Right, 2950, 100}, CellContent::Figure);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn.front().font.size, 11) << figure.toStdString();
        EXPECT_EQ(test::rightEnd(drawn.front()), 2850);
        EXPECT_GE(gapsOf(drawn).first, 40);
    }
}

// Fitted or not, a text stands on its row: a right-aligned one ends the inset inside its x, a
// left-aligned one begins at its x, and a smaller one keeps its middle where the full one had it.
TEST(CellFitting, AFittedTextStaysOnItsLine) {
    const double middle = kTextY + 11 * 10;
    for (const QString& figure : {QStringLiteral("123.45"), QStringLiteral("-12345678901234567.89")}) {
        SCOPED_TRACE(figure.toStdString());
        for (const double inset : {0.0, 60.0, 100.0}) {
            const auto drawn = drawnInCell(figure, {Align::Right, 2900, inset}, CellContent::Figure);
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_DOUBLE_EQ(test::rightEnd(drawn.front()), 2900 - inset);
            EXPECT_DOUBLE_EQ(drawn.front().y1 + drawn.front().font.size * 10, middle);
        }
        const auto left = drawnInCell(figure, {Align::Left, 1150, 0}, CellContent::Figure);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left.front().x1, 1150);
        EXPECT_DOUBLE_EQ(left.front().y1 + left.front().font.size * 10, middle);
    }
}

// Words too long for 6 points go on over lines of 6 points or more within their row, every
// character in its order; a figure stays one text however small, its label and unit with it.
TEST(CellFitting, WordsGoOnOverLinesWithinTheirRowAndAFigureIsNeverBroken) {
    const QString words[] = {QString(30, u'洞'), QStringLiteral("引水隧洞及调压井工程（含施工支洞）"),
                             QStringLiteral("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇𠀈𠀉𠀊𠀋𠀌")};
    for (const QString& text : words) {
        SCOPED_TRACE(text.toStdString());
        const auto drawn = drawnInCell(text, {Align::Left, 1100, 0});
        ASSERT_GE(drawn.size(), 2u);
        QString joined;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const PageOp& line = drawn[i];
            joined += line.text;
            EXPECT_GE(line.font.size, 6);
            EXPECT_EQ(line.x1, 1100);
            EXPECT_LE(test::rightEnd(line), kCell.right - 100);
            EXPECT_GE(line.y1, kCell.top);
            EXPECT_LE(line.y1 + line.font.size * 20, kCell.bottom);
            if (i > 0) {
                EXPECT_GE(line.y1, drawn[i - 1].y1 + drawn[i - 1].font.size * 20);
            }
        }
        EXPECT_EQ(joined, text);
    }
    // As the utility sheet draws one, after its label and before its unit.
    const QString figure = QStringLiteral("电价: -1234567890123456789012345678901234567.89 元/kWh");
    const auto drawn = drawnInCell(figure, {Align::Right, 3000, 100}, CellContent::Figure);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.front().text, figure);
    EXPECT_LT(drawn.front().font.size, 6);
    EXPECT_GE(gapsOf(drawn).first, 100);
}

// A heading in the heading row above a column line's start spans the line's x; the rows below it
// are divided by it.
TEST(CellFitting, AHeadingSpansAColumnLineThatStartsBelowIt) {
    TableLayout layout;
    layout.left = 1000;
    layout.top = 1000;
    layout.headingRows = 2;
    layout.columnLines = {{3000, 1400}};
    PageSurface s(fixedTextWidth);
    s.startDoc(Orientation::Portrait);
    s.setFontSize(11);
    const QString heading = QStringLiteral("工程项目名称及规格");  // 1980 wide, centred on the line
    drawTableText(s, layout, heading, {Align::Centre, 3000, 0}, 1100);
    const QString figure = QStringLiteral("-1234567890123456.78");  // 2200 wide
    drawTableText(s, layout, figure, {Align::Right, 3000, 100}, 1900, CellContent::Figure);
    s.endDoc();
    const auto& page = s.document()->pages.front();
    const PageOp& above = page.at(0);
    EXPECT_EQ(above.font.size, 11) << "the line starts below the heading";
    EXPECT_DOUBLE_EQ(above.x1 + test::fixedTextWidth(heading, above.font) / 2, 3000);
    const PageOp& row = page.at(1);
    EXPECT_LT(row.font.size, 11);
    EXPECT_GE(row.x1, 1000 + 100);
    EXPECT_DOUBLE_EQ(test::rightEnd(row), 2900);
}

}  // namespace
}  // namespace zv

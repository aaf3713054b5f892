// The free-form sheets of the basic prices: the utility price sheet and the two formula sheets
// (labour rates, owner's staff cost), drawn by hand on the page surface.

#include <QSqlQuery>
#include <array>

#include "common/database.h"
#include "common/vbnum.h"
#include "reports/pricereports.h"

namespace zv {

namespace {

// Money values of the formula sheets are shown with two decimals.
const QString kMoney = QStringLiteral("0.00");

// The first `count` rows of a table in stored order; a row the table lacks stays empty, so its
// labels and frame are drawn with empty values.
std::vector<std::optional<QSqlRecord>> fixedRows(Database& db, const QString& table, int count) {
    // The vector is sized to count before reading, so callers may index every row up to count even
    // when the table holds fewer; with one stored row in elect, elect[1] stays empty and its
    // values come out empty.
    std::vector<std::optional<QSqlRecord>> rows(static_cast<size_t>(count));
    Query q = db.exec(QStringLiteral("select * from ") + Database::quoteName(table) +
                      QStringLiteral(" order by rowid"));
    // Reading stops at count rows or at the end of the result, whichever comes first; rows beyond
    // count are ignored.
    for (int i = 0; i < count && q.next(); ++i) rows[static_cast<size_t>(i)] = q.record();
    return rows;
}

// A missing row reads as a null QVariant, the same as a stored Null, so the callers need no
// separate path for it.
QVariant fieldOf(const std::optional<QSqlRecord>& row, const QString& field) {
    return row ? row->value(field) : QVariant();
}

// ---- The formula sheet: a frame of fixed rows with a group number, a label, the substituted
// formula drawn whole within its column and the value in "0.00" ending 100 inside the frame.

struct SheetHeading {
    QString text;
    // The heading's centre when centred, else its left edge.
    double x;
    bool centred;
};

struct FormulaSheet {
    // The three inner vertical lines, each drawn from the frame's top to its bottom.
    std::array<double, 3> columnLines;
    std::array<SheetHeading, 4> headings;
    // The left edge of the formula column's text.
    double formulaX;
};

struct FormulaRow {
    QString group;
    QString label;
    QString formula;
    TableCell value;
    // Set for the whole row: the surface's bold is switched before the row is drawn.
    bool bold = false;
};

// All positions are in twips from the paper's edge.
constexpr double kSheetTop = 2500;
constexpr double kSheetLeft = 1500;
constexpr double kGroupCentre = 1850;
constexpr double kLabelX = 2400;

// The sheet's frame, its columns and where their texts stand: what the page draws and the export
// takes.
TableLayout formulaSheetLayout(const FormulaSheet& sheet) {
    using Align = ColumnPlacement::Align;
    TableLayout layout;
    layout.left = kSheetLeft;
    layout.top = kSheetTop;
    // Texts stand 150 below each row's top line; pitch (400) and headingRows (1) keep their
    // defaults.
    layout.textOffset = 150;
    for (double x : sheet.columnLines) layout.columnLines.push_back({x, kSheetTop});
    // Group is centred, label and formula left-aligned, and the value ends 100 inside the frame's
    // right line.
    layout.columns = {{Align::Centre, kGroupCentre, 0},
                      {Align::Left, kLabelX, 0},
                      {Align::Left, sheet.formulaX, 0},
                      {Align::Right, layout.right(), 100}};
    return layout;
}

std::vector<TableCell> cellsOf(const FormulaRow& row) {
    return {TableCell::ofText(row.group), TableCell::ofText(row.label), TableCell::ofText(row.formula),
            row.value};
}

void drawFormulaSheet(PageSurface& surface, const FormulaSheet& sheet, const std::vector<FormulaRow>& rows) {
    using Align = ColumnPlacement::Align;
    const TableLayout layout = formulaSheetLayout(sheet);
    const double pw = surface.pageWidth();
    // One heading row plus one row per FormulaRow; with 16 rows the bottom is 2500 + 400 × 17 =
    // 9300.
    const double bottom = kSheetTop + layout.pitch * (static_cast<double>(rows.size()) + 1);
    // The outer frame is drawn with a thick pen and the inner rules with a thin one.
    surface.setPenWidth(12);
    surface.drawRectangle(kSheetLeft, kSheetTop, pw - kSheetLeft, bottom);
    surface.setPenWidth(1);
    // A rule lies under the heading and under every row; the last one, at i = rows + 1, falls on
    // the frame's bottom.
    for (size_t i = 1; i <= rows.size() + 1; ++i) {
        const double y = kSheetTop + layout.pitch * static_cast<double>(i);
        surface.drawLine(kSheetLeft, y, pw - kSheetLeft, y);
    }
    for (double x : sheet.columnLines) surface.drawLine(x, kSheetTop, x, bottom);
    surface.setFontSize(11);
    surface.setFontBold(true);
    // Headings go through drawTableText, so a heading too wide for its cell is drawn smaller
    // instead of crossing a line.
    for (const SheetHeading& h : sheet.headings)
        drawTableText(surface, layout, h.text, {h.centred ? Align::Centre : Align::Left, h.x, 0},
                      kSheetTop + layout.textOffset);
    // Row r's top line is r pitches below the frame's top, so row 1 sits just under the heading
    // row.
    for (size_t r = 1; r <= rows.size(); ++r) {
        const FormulaRow& row = rows[r - 1];
        surface.setFontBold(row.bold);
        drawTableRow(surface, layout, kSheetTop + layout.pitch * static_cast<double>(r), cellsOf(row));
    }
    // Bold is reset so later drawing does not inherit the last row's weight.
    surface.setFontBold(false);
}

TableCell money(const QVariant& value) {
    const vb::Num n = vb::Num::fromVariant(value);
    // An empty value gives a default cell with no number, which drawTableRow treats as words, not
    // as a figure.
    return n.isEmpty() ? TableCell() : TableCell::ofNumber(n.value(), kMoney);
}

// The sheet's frame and rows as a table, for the export: the same rows the page shows.
void offerFormulaSheet(ReportContext& rc, const FormulaSheet& sheet, const QString& title,
                       const std::vector<FormulaRow>& rows) {
    TableForm form;
    form.title = title;
    // The heading y of 2650 is kSheetTop plus textOffset (2500 + 150), where the page draws the
    // headings.
    for (const SheetHeading& h : sheet.headings) form.headings.push_back({h.text, h.x, 2650});
    for (const FormulaRow& row : rows) form.rows.push_back(cellsOf(row));
    // The layout is rebuilt from the same sheet, so the exported frame matches the drawn one.
    offerTable(rc, formulaSheetLayout(sheet), form);
}

// Lines of a label and a value, without a frame.
void offerLines(ReportContext& rc, const QString& title, std::vector<std::vector<TableCell>> rows) {
    using Align = ColumnPlacement::Align;
    // Only gathered for the export, never drawn: no heading block, with lines at 4400 and 7400
    // parting the label, value and unit columns.
    TableLayout layout;
    layout.headingRows = 0;
    layout.columns = {{Align::Left, 1500, 0}, {Align::Left, 4500, 0}, {Align::Left, 7500, 0}};
    layout.columnLines = {{4400, 0}, {7400, 0}};
    TableForm form;
    form.title = title;
    form.rows = std::move(rows);
    offerTable(rc, layout, form);
}

}  // namespace

// ---- Labour rates: one portrait page per grade, a formula sheet or the fixed hourly rate.

void PrintLabourRateSheets(ReportContext& rc) {
    const QString boxTitle = QStringLiteral("打印人工单价计算表");
    runReport(rc, boxTitle, [&] {
        // Four grades are always drawn; a grade missing from the table gives a sheet of labels
        // with empty values.
        const auto grades = fixedRows(rc.db, QStringLiteral("man"), 4);
        const char* const titles[] = {"工 长", "高 级 工", "中 级 工", "初 级 工"};
        struct Item {
            const char* group;
            const char* label;
            const char* formula;
            const char* value;
        };
        // Each item names the fields it reads: its formula text and its value; a null formula
        // marks a group line that shows only its value.
        static const Item items[] = {
            {"1", "基本工资", "p2", "j1"},
            {"2", "辅助工资", nullptr, "j3"},
            {"", "地区津贴", "p4", "j4"},
            {"", "施工津贴", "p5", "j5"},
            {"", "夜餐津贴", "p6", "j6"},
            {"", "节日加班津贴", "p7", "j7"},
            {"3", "工资附加费", nullptr, "j8"},
            {"", "职工福利基金", "p9", "j9"},
            {"", "工会经费", "p10", "j10"},
            {"", "养老保险费", "p11", "j11"},
            {"", "医疗保险费", "p12", "j12"},
            {"", "工伤保险费", "p13", "j13"},
            {"", "职工失业保险基金", "p14", "j14"},
            {"", "住房公积金", "p15", "j15"},
            {"4", "人工工日预算单价", "p16", "j16"},
            {"5", "人工工时预算单价", "p17", "j17"},
        };
        const FormulaSheet sheet{{2200, 4400, 9200},
                                 {{{QStringLiteral("序 号"), 1850, true},
                                   {QStringLiteral("项 目"), 3300, true},
                                   {QStringLiteral("计 算 公 式"), 6800, true},
                                   {QStringLiteral("单 价"), 9500, false}}},
                                 4500};
        // One document holds all four grades, separated by newPage.
        rc.surface.startDoc(Orientation::Portrait);
        for (int k = 0; k < 4; ++k) {
            const auto& grade = grades[static_cast<size_t>(k)];
            drawReportTitle(rc.surface, QString::fromUtf8(titles[k]), 1800);
            // A nonzero price1 means the grade has a fixed hourly rate: a single line of text
            // replaces the formula sheet, and the export gets one label and value line.
            const double fixedRate = vb::nz(fieldOf(grade, QStringLiteral("price1")));
            if (fixedRate != 0) {
                rc.surface.setFontSize(11);
                rc.surface.setFontBold(true);
                rc.surface.text(1800, 2650,
                                QStringLiteral("人工工时预算单价(元/工时）=") + vb::decimalText(fixedRate));
                offerLines(rc, QString::fromUtf8(titles[k]),
                           {{TableCell::ofText(QStringLiteral("人工工时预算单价(元/工时）")),
                             TableCell{vb::decimalText(fixedRate), fixedRate, {}}}});
            } else {
                std::vector<FormulaRow> rows;
                int r = 0;
                for (const Item& item : items) {
                    // r runs 1 to 16; rows 15 and 16, the daily and hourly unit prices, are bold.
                    ++r;
                    rows.push_back({QString::fromLatin1(item.group), QString::fromUtf8(item.label),
                                    item.formula
                                        ? vb::nzText(fieldOf(grade, QString::fromLatin1(item.formula)))
                                        : QString(),
                                    money(fieldOf(grade, QString::fromLatin1(item.value))), r >= 15});
                }
                drawFormulaSheet(rc.surface, sheet, rows);
                offerFormulaSheet(rc, sheet, QString::fromUtf8(titles[k]), rows);
            }
            // A new page only between grades, so none follows the fourth.
            if (k < 3) rc.surface.newPage();
        }
        // endDoc is inside the work, so a failure before it leaves the document to runReport to
        // drop.
        rc.surface.endDoc();
    });
}

// ---- Owner's staff cost: one formula sheet of twenty rows from the first row of the table.

void PrintOwnerStaffCostSheet(ReportContext& rc) {
    const QString boxTitle = QStringLiteral("打印建设单位人员经常费用指标表");
    runReport(rc, boxTitle, [&] {
        // front() is always valid because fixedRows returns exactly one element, though that
        // element may be empty.
        const auto staff = fixedRows(rc.db, QStringLiteral("jingchangfeiyong"), 1).front();
        struct Item {
            const char* group;
            const char* label;
            bool indented;
            bool formula;
        };
        static const Item items[] = {
            {"1", "基本工资", false, false},
            {"", "工人", true, true},
            {"", "干部", true, true},
            {"2", "辅助工资", false, false},
            {"", "地区津贴", true, true},
            {"", "施工津贴", true, true},
            {"", "夜餐津贴", true, true},
            {"", "节日加班津贴", true, true},
            {"3", "工资附加费", false, false},
            {"", "职工福利基金", true, true},
            {"", "工会经费", true, true},
            {"", "养老保险费", true, true},
            {"", "医疗保险费", true, true},
            {"", "工伤保险费", true, true},
            {"", "职工失业保险基金", true, true},
            {"", "住房公积金", true, true},
            {"", "职工教育经费", true, true},
            {"4", "劳动保护费", false, true},
            {"5", "其他费用", false, true},
        };
        std::vector<FormulaRow> rows;
        int r = 0;
        // r is the item's 1-based position and picks fields p{r} and j{r}, so item order must
        // follow the table's columns; the fifth item, 地区津贴, reads p5 and j5. Group lines show no
        // formula but still read their j field.
        for (const Item& item : items) {
            ++r;
            rows.push_back(
                {QString::fromLatin1(item.group),
                 (item.indented ? QStringLiteral("  ") : QString()) + QString::fromUtf8(item.label),
                 item.formula ? vb::nzText(fieldOf(staff, QStringLiteral("p%1").arg(r))) : QString(),
                 money(fieldOf(staff, QStringLiteral("j%1").arg(r)))});
        }
        // The total comes from price2 and is appended as the twentieth row, not bold.
        rows.push_back(
            {QString(), QStringLiteral("合计"), QString(), money(fieldOf(staff, QStringLiteral("price2")))});
        const FormulaSheet sheet{{2200, 4600, 9100},
                                 {{{QStringLiteral("序号"), 1850, true},
                                   {QStringLiteral("项 目"), 3400, true},
                                   {QStringLiteral("计 算 公 式"), 6850, true},
                                   {QStringLiteral("金额"), 9800, true}}},
                                 4700};
        rc.surface.startDoc(Orientation::Portrait);
        drawReportTitle(rc.surface, QStringLiteral("建设单位人员经常费用指标表"), 1800);
        drawFormulaSheet(rc.surface, sheet, rows);
        offerFormulaSheet(rc, sheet, QStringLiteral("建设单位人员经常费用指标表"), rows);
        rc.surface.endDoc();
    });
}

// ---- Electricity, compressed air and water: one page of three blocks.

void PrintUtilityPriceSheet(ReportContext& rc) {
    const QString boxTitle = QStringLiteral("打印风、水、电计算表");
    runReport(rc, boxTitle, [&] {
        // Both tables are read by position: elect row 0 is the grid and row 1 the diesel sets;
        // winwater row 0 is compressed air and row 1 water.
        const auto elect = fixedRows(rc.db, QStringLiteral("elect"), 2);
        const auto water = fixedRows(rc.db, QStringLiteral("winwater"), 2);
        // A row the table lacks leaves its values empty; in a row present an empty share or price
        // reads 0 and an empty formula nothing.
        const auto share = [](const std::optional<QSqlRecord>& row) {
            // A stored share of 60 shows as "60%".
            return TableCell::ofText(row ? vb::decimalText(vb::nz(row->value(QStringLiteral("blv")))) + u'%'
                                         : QString());
        };
        const auto price = [](const std::optional<QSqlRecord>& row, const char* field) {
            // A present row with an empty price shows 0.000.
            return row ? TableCell::ofNumber(vb::nz(row->value(QString::fromLatin1(field))),
                                             QStringLiteral("0.000"))
                       : TableCell();
        };
        const auto formula = [](const std::optional<QSqlRecord>& row, const char* field) {
            // cellText trims the formula, and a missing row or Null gives an empty text.
            return TableCell::ofText(cellText(fieldOf(row, QString::fromLatin1(field))));
        };
        PageSurface& s = rc.surface;
        const double pw = s.pageWidth();
        // Each block's lines as the page shows them, a unit after a price; the export writes them too.
        std::vector<std::vector<TableCell>> lines;
        // A line's text stands within the ends of the block's rule, from the line above to the next.
        const auto lineText = [&](double y, const QString& text, CellContent content) {
            // Each line's cell spans the block's full width, from 40 above the text's top to 260
            // below it.
            drawCellText(s, text, {ColumnPlacement::Align::Left, 1500, 0}, y,
                         {1500, pw - 1500, y - 40, y + 260}, content);
        };
        const auto line = [&](double y, const QString& label, const TableCell& value,
                              const QString& unit = {}) {
            // The unit is added only after a value that is not empty, and a value with a number is
            // a figure, never broken over lines.
            lineText(y, label + u' ' + value.text + (value.text.isEmpty() ? QString() : unit),
                     value.number ? CellContent::Figure : CellContent::Words);
            // The exported label drops the padding and the trailing colon: "      电网发电比例:" becomes
            // "电网发电比例".
            QString name = vb::trim(label);
            if (name.endsWith(u':')) name.chop(1);
            lines.push_back(
                {TableCell::ofText(name), value, TableCell::ofText(value.text.isEmpty() ? QString() : unit)});
        };
        const auto block = [&](const QString& title, double y) {
            // drawReportTitle leaves the font at 14-point bold, so the body font is reset after
            // it.
            drawReportTitle(s, title, y);
            s.setFontSize(11);
            s.setFontBold(false);
        };
        const auto endBlock = [&](const QString& title, double y) {
            // Each block ends with a rule; its gathered lines are then offered and the list
            // cleared for the next block.
            s.drawLine(1500, y, pw - 1500, y);
            offerLines(rc, title, std::move(lines));
            lines.clear();
        };
        s.startDoc(Orientation::Portrait);
        s.setPenWidth(12);
        block(QStringLiteral("电价计算"), 1800);
        line(2200, QStringLiteral("      电网发电比例:"), share(elect[0]));
        line(2500, QStringLiteral("    电网发电计算式:"), formula(elect[0], "gongshi1"));
        line(2800, QStringLiteral("      电网发电电价:"), price(elect[0], "price1"));
        line(3200, QStringLiteral("  柴油机组发电比例:"), share(elect[1]));
        line(3500, QStringLiteral("柴油机组发电计算式:"), formula(elect[1], "gongshi2"));
        line(3800, QStringLiteral("  柴油机组发电电价:"), price(elect[1], "price2"));
        // Only the combined formula goes on over two lines, after its 40th character.
        const TableCell combined = formula(elect[1], "gongshi3");
        // Only the first 40 characters of the combined formula are drawn on this line.
        line(4100, QStringLiteral("    综合电价计算式:"),
             TableCell::ofText(characters(combined.text, 0, 40)));
        // The exported value is replaced by the whole formula, not the drawn first 40 characters.
        lines.back()[1] = combined;
        // The rest is indented by 20 blanks; a formula of 40 characters or fewer leaves this line
        // blank.
        lineText(4400, QString(20, u' ') + characters(combined.text, 40), CellContent::Words);
        line(4700, QStringLiteral("          综合电价:"), price(elect[1], "price3"),
             QStringLiteral("(元/度)"));
        endBlock(QStringLiteral("电价计算"), 5100);
        block(QStringLiteral("风价计算"), 5500);
        line(5900, QStringLiteral("        风价计算式:"), formula(water[0], "gongshi"));
        line(6200, QStringLiteral("              风价:"), price(water[0], "price"),
             QStringLiteral("(元/立米)"));
        endBlock(QStringLiteral("风价计算"), 6600);
        block(QStringLiteral("水价计算"), 7000);
        line(7400, QStringLiteral("        水价计算式:"), formula(water[1], "gongshi"));
        line(7700, QStringLiteral("              水价:"), price(water[1], "price"),
             QStringLiteral("(元/立米)"));
        endBlock(QStringLiteral("水价计算"), 8100);
        s.endDoc();
    });
}

}  // namespace zv

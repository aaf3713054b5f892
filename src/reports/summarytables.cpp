/*
 * Builds the layout and the form of the quantity summary and of three resource summaries (sand and
 * stone, labour hours, main materials), then passes each pair with its query to printTableReport.
 * The quantity table is fixed in code. The three resource tables share one layout builder and one
 * form builder, both driven by the ResourceSummary record that summaryOf picks. Each form builder
 * takes its right edge from its layout, so its heading centres use the same column grid as the
 * column lines the layout draws. A zero quantity prints as an empty cell, while a zero resource
 * amount prints as 0.
 */
#include "common/vbnum.h"
#include "reports/pricereports.h"
#include "reports/summaryreports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

// Number format of every cell, so each amount is shown with no decimals.
const QString kWhole = QStringLiteral("0");

// The quantity table: eight equal columns right of the name.
constexpr double kQuantityStart = 6000;
constexpr int kQuantityTypes = 8;

// Headings and units pair by index with the fields gcl1 to gcl8: column k reads gcl k and takes
// entry k - 1 of both arrays.
const char* const kQuantityHeadings[] = {"土方开挖", "石方开挖", "土石回填", "洞挖石方",
                                         "砼浇筑",   "钢筋制安", "砌石工程", "灌浆工程"};
const char* const kQuantityUnits[] = {"(m3)", "(m3)", "(m3)", "(m3)", "(m3)", "(t)", "(m3)", "(m)"};

// divisor scales the stored amount before it is shown: 1000 turns a stored 2500 into 2.5 for
// petrol and diesel, and 1 leaves the amount as it is.
struct ResourceColumn {
    const char* heading;
    const char* field;
    double divisor;
};

// One member of the resource tables: two text columns, then n equal number columns from x0.
struct ResourceSummary {
    QString sql;
    QString title;
    QString emptyMessage;
    QString boxTitle;
    QString unitLabel;
    Orientation orientation;
    double left, top;
    int rowsPerPage, bodySize;
    // x1 is the line between code and name, and x0 the left edge of the number columns. The name
    // text starts 100 right of x1, codeCentre centres the code, and nameHeadingCentre places only
    // the name's heading.
    double x1, x0, codeCentre, nameHeadingCentre;
    std::vector<ResourceColumn> columns;
};

// The three records are function statics, built on the first call and then shared by layout, form
// and printing, so all three agree on the columns. MainMaterials, and any value outside the three
// listed, returns the materials record.
const ResourceSummary& summaryOf(ResourceSummaryKind kind) {
    static const ResourceSummary sandStone{
        QStringLiteral("select [bianhao],[name],[cll2],[cll3],[cll4] from zongcll order by zongcll.id"),
        QStringLiteral("砂石料汇总表"),
        QStringLiteral("砂石料汇总库无记录!"),
        QStringLiteral("打印砂石料汇总表"),
        QStringLiteral("单位:m3"),
        Orientation::Portrait,
        1500,
        2900,
        29,
        11,
        2400,
        6000,
        1950,
        4500,
        {{"砂子", "cll2", 1}, {"石子", "cll3", 1}, {"块石", "cll4", 1}}};
    static const ResourceSummary labour{
        QStringLiteral("select [bianhao],[name],[cll1],[cll12],[cll13],[cll14],[cll15] from zongcll order by "
                       "zongcll.id"),
        QStringLiteral("人工工时汇总表"),
        QStringLiteral("人工工时汇总库无记录!"),
        QStringLiteral("打印人工工时汇总表"),
        QStringLiteral("单位:工时"),
        Orientation::Portrait,
        1200,
        2900,
        29,
        11,
        2100,
        5100,
        1650,
        3600,
        {{"总工时", "cll1", 1},
         {"工长", "cll12", 1},
         {"高级工", "cll13", 1},
         {"中级工", "cll14", 1},
         {"初级工", "cll15", 1}}};
    // Reads every field because its seven amounts are cll5 to cll11. Its unit label is empty, and
    // each heading carries its own unit instead.
    static const ResourceSummary materials{QStringLiteral("select * from zongcll order by zongcll.id"),
                                           QStringLiteral("主要材料用量汇总表"),
                                           QStringLiteral("主要材料用量汇总库无记录!"),
                                           QStringLiteral("打印主要材料用量汇总表"),
                                           QString(),
                                           Orientation::Landscape,
                                           1500,
                                           2500,
                                           18,
                                           10,
                                           2400,
                                           5400,
                                           1950,
                                           3900,
                                           {{"汽油(t)", "cll5", 1000},
                                            {"柴油(t)", "cll6", 1000},
                                            {"电(Kwh)", "cll7", 1},
                                            {"水泥(t)", "cll8", 1},
                                            {"木材(m3)", "cll9", 1},
                                            {"钢筋(t)", "cll10", 1},
                                            {"炸药(t)", "cll11", 1}}};
    switch (kind) {
        case ResourceSummaryKind::SandStone:
            return sandStone;
        case ResourceSummaryKind::LabourHours:
            return labour;
        case ResourceSummaryKind::MainMaterials:
            break;
    }
    return materials;
}

}  // namespace

TableLayout quantitySummaryLayout() {
    TableLayout l;
    l.orientation = Orientation::Landscape;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 2;
    l.rowsPerPage = 16;
    l.bodySize = 11;
    // The eight number columns split the width from 6000 to R equally.
    const double R = l.right();
    // Lines at 2400 and 6000 bound the name column. The loop adds the inner lines for k 1 to 7,
    // leaving the eighth column's right side at R.
    l.columnLines = {{2400, l.top}, {kQuantityStart, l.top}};
    for (int k = 1; k < kQuantityTypes; ++k)
        l.columnLines.push_back({equalColumnX(kQuantityStart, R, kQuantityTypes, k), l.top});
    l.columns = {{Align::Centre, 1950, 0}, {Align::Left, 2500, 0}};
    // Each number is right-aligned on its column's right line, k 1 to 8, inset by 100.
    for (int k = 1; k <= kQuantityTypes; ++k)
        l.columns.push_back({Align::Right, equalColumnX(kQuantityStart, R, kQuantityTypes, k), 100});
    return l;
}

TableForm quantitySummaryForm(const std::vector<QSqlRecord>& rows) {
    // Taking R from the layout keeps the heading centres on the same column grid the printed lines
    // use.
    const double R = quantitySummaryLayout().right();
    TableForm form;
    form.title = QStringLiteral("工程量汇总表");
    form.headings = {{QStringLiteral("编号"), 1950, 2800}, {QStringLiteral("工程项目和名称"), 4200, 2800}};
    for (int k = 1; k <= kQuantityTypes; ++k) {
        // k - 0.5 puts the heading and its unit midway in column k, the heading at y 2600 and the
        // unit under it at 3000.
        const double centre = equalColumnX(kQuantityStart, R, kQuantityTypes, k - 0.5);
        form.headings.push_back({QString::fromUtf8(kQuantityHeadings[k - 1]), centre, 2600});
        form.headings.push_back({QString::fromUtf8(kQuantityUnits[k - 1]), centre, 3000});
    }
    for (const QSqlRecord& row : rows) {
        // Label and name as stored, blanks and all.
        std::vector<TableCell> cells{TableCell::ofText(vb::nzText(row.value(QStringLiteral("bianhao")))),
                                     TableCell::ofText(vb::nzText(row.value(QStringLiteral("name"))))};
        for (int k = 1; k <= kQuantityTypes; ++k) {
            std::optional<double> quantity = numberField(row, QStringLiteral("gcl%1").arg(k));
            // No quantity of a type leaves its cell empty.
            if (quantity && *quantity == 0) quantity.reset();
            cells.push_back(TableCell::ofNumber(quantity, kWhole));
        }
        form.rows.push_back(std::move(cells));
    }
    return form;
}

TableLayout resourceSummaryLayout(ResourceSummaryKind kind) {
    const ResourceSummary& s = summaryOf(kind);
    const int n = static_cast<int>(s.columns.size());
    TableLayout l;
    l.orientation = s.orientation;
    l.left = s.left;
    l.top = s.top;
    l.headingRows = 1;
    l.rowsPerPage = s.rowsPerPage;
    l.bodySize = s.bodySize;
    const double R = l.right();
    // The labour hours' label starts on the last column's left line, the sand and stone's a
    // quarter of the number columns from their right end.
    l.unitX = kind == ResourceSummaryKind::LabourHours ? equalColumnX(s.x0, R, n, n - 1)
                                                       : equalColumnX(s.x0, R, 4, 3);
    l.unitY = 2600;
    // n number columns need n - 1 inner lines after the lines at x1 and x0.
    l.columnLines = {{s.x1, l.top}, {s.x0, l.top}};
    for (int k = 1; k < n; ++k) l.columnLines.push_back({equalColumnX(s.x0, R, n, k), l.top});
    l.columns = {{Align::Centre, s.codeCentre, 0}, {Align::Left, s.x1 + 100, 0}};
    for (int k = 1; k <= n; ++k) l.columns.push_back({Align::Right, equalColumnX(s.x0, R, n, k), 100});
    return l;
}

TableForm resourceSummaryForm(ResourceSummaryKind kind, const std::vector<QSqlRecord>& rows) {
    const ResourceSummary& s = summaryOf(kind);
    const int n = static_cast<int>(s.columns.size());
    const TableLayout l = resourceSummaryLayout(kind);
    TableForm form;
    form.title = s.title;
    form.unitLabel = s.unitLabel;
    // Headings sit 100 below the top: at y 3000 for the two portrait tables and 2600 for
    // materials.
    const double y = l.top + 100;
    form.headings = {{QStringLiteral("序号"), s.codeCentre, y},
                     {QStringLiteral("工程项目及名称"), s.nameHeadingCentre, y}};
    for (int k = 1; k <= n; ++k)
        form.headings.push_back(
            {QString::fromUtf8(s.columns[k - 1].heading), equalColumnX(s.x0, l.right(), n, k - 0.5), y});
    for (const QSqlRecord& row : rows) {
        // Code and name go through cellText with 4 and 15, unlike the quantity table, which prints
        // them as stored.
        std::vector<TableCell> cells{TableCell::ofText(cellText(row.value(QStringLiteral("bianhao")), 4)),
                                     TableCell::ofText(cellText(row.value(QStringLiteral("name")), 15))};
        for (const ResourceColumn& column : s.columns) {
            // A zero amount shows as 0; an empty one leaves its cell empty.
            std::optional<double> amount = numberField(row, QString::fromLatin1(column.field));
            // Only a present amount is divided. A zero stays zero and prints as 0, unlike a zero
            // quantity.
            if (amount) *amount /= column.divisor;
            cells.push_back(TableCell::ofNumber(amount, kWhole));
        }
        form.rows.push_back(std::move(cells));
    }
    return form;
}

void PrintQuantitySummaryTable(ReportContext& rc) {
    // Pairs zonggcl's query, ordered by id, with the fixed layout and quantitySummaryForm as the
    // builder of the rows it reads.
    printTableReport(rc, QStringLiteral("zonggcl"), QStringLiteral("select * from zonggcl order by id"),
                     QStringLiteral("工程量汇总库无记录!"), QStringLiteral("打印工程量汇总表"),
                     quantitySummaryLayout(), quantitySummaryForm);
}

namespace {

void printResourceSummary(ReportContext& rc, ResourceSummaryKind kind) {
    const ResourceSummary& s = summaryOf(kind);
    // The lambda captures kind by value, so the form is built for the same summary as the layout,
    // the query and the messages taken from s.
    printTableReport(rc, QStringLiteral("zongcll"), s.sql, s.emptyMessage, s.boxTitle,
                     resourceSummaryLayout(kind),
                     [kind](const std::vector<QSqlRecord>& rows) { return resourceSummaryForm(kind, rows); });
}

}  // namespace

void PrintSandStoneSummary(ReportContext& rc) {
    printResourceSummary(rc, ResourceSummaryKind::SandStone);
}

void PrintLabourHourSummary(ReportContext& rc) {
    printResourceSummary(rc, ResourceSummaryKind::LabourHours);
}

void PrintMainMaterialSummary(ReportContext& rc) {
    printResourceSummary(rc, ResourceSummaryKind::MainMaterials);
}

}  // namespace zv

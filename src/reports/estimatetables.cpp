/*
 * Builds the forms and layouts of the total estimate, the yearly investment and the fund flow
 * tables, and prints each through printTableReport. Each Print function hands printTableReport the
 * source table, a query in rowid order, the empty-source warning, a caption, the layout and a
 * lambda that turns the rows read into the form. The two yearly tables share yearLayout and
 * yearForm and differ only in a YearTable of geometry and in which rows carry single-precision
 * values. Each form places its headings with the same equalColumnX calls as its layout, so a
 * change to one must be matched in the other.
 */
#include "common/vbnum.h"
#include "reports/estimatereports.h"
#include "reports/pricereports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

// The eight year headings; kYearFields below adds heji, the total, as a ninth field, in the order
// of the amount columns.
const char* const kYears[] = {"第一年", "第二年", "第三年", "第四年", "第五年", "第六年", "第七年", "第八年"};
const char* const kYearFields[] = {"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "heji"};

// Flag 1 gives 元 and any other value 万元; the caller passes the colon because the yearly tables use
// an ASCII colon and the total estimate a full-width one.
QString unitLabel(const ReportOptions& options, const QString& colon) {
    return QStringLiteral("单位") + colon +
           (options.unitFlag == 1 ? QStringLiteral("元") : QStringLiteral("万元"));
}

// An amount of the yearly tables: nothing for an empty or zero stored value, whatever the unit.
TableCell blankZeroAmount(const QVariant& value, const ReportOptions& options, bool single) {
    const vb::Num n = vb::Num::fromVariant(value);
    // A stored 0 and an empty value alike give an empty cell, so a year without investment shows
    // blank rather than a formatted zero.
    if (n.isEmpty() || n.value() == 0) return {};
    return TableCell::ofAmount(value, options, single);
}

// The name column and nine amount columns (eight years and the total) of the yearly investment
// and the fund flow, which differ only in their geometry.
struct YearTable {
    // nameRight is the right edge of the name column and the start of the nine equal amount
    // columns; headingCentre is the x of the name column's heading.
    double left, top, pitch, titleY, unitX, unitY, nameRight, headingCentre;
    int rowsPerPage;
};

TableLayout yearLayout(const YearTable& t) {
    TableLayout l;
    l.orientation = Orientation::Landscape;
    l.left = t.left;
    l.top = t.top;
    l.pitch = t.pitch;
    l.headingRows = 1;
    l.rowsPerPage = t.rowsPerPage;
    l.titleY = t.titleY;
    l.bodySize = 11;
    l.unitX = t.unitX;
    l.unitY = t.unitY;
    // The span from nameRight to R is split into nine equal columns; only the eight inner
    // boundaries are drawn as lines, R being the table's edge.
    const double R = l.right();
    l.columnLines = {{t.nameRight, l.top}};
    for (int k = 1; k <= 8; ++k) l.columnLines.push_back({equalColumnX(t.nameRight, R, 9, k), l.top});
    l.columns = {{Align::Left, 1600, 0}};
    // Amount k is right-aligned at boundary k, so the ninth, the total, sits at boundary 9.
    for (int k = 1; k <= 9; ++k) l.columns.push_back({Align::Right, equalColumnX(t.nameRight, R, 9, k), 100});
    return l;
}

// singleRow says which rows hold values kept in single precision; a unit flag other than 1 and 2
// draws the names only.
template <typename SingleRow>
TableForm yearForm(const YearTable& t, const QString& title, const std::vector<QSqlRecord>& rows,
                   const ReportOptions& options, SingleRow singleRow) {
    const TableLayout l = yearLayout(t);
    const double R = l.right();
    // Headings sit on the first row, lowered by the layout's text offset.
    const double y = t.top + l.textOffset;
    TableForm form;
    form.title = title;
    form.unitLabel = unitLabel(options, QStringLiteral(":"));
    form.headings = {{QStringLiteral("工程项目名称"), t.headingCentre, y}};
    for (int k = 1; k <= 8; ++k)
        form.headings.push_back(
            {QString::fromUtf8(kYears[k - 1]), equalColumnX(t.nameRight, R, 9, k - 0.5), y});
    form.headings.push_back({QStringLiteral("合计"), equalColumnX(t.nameRight, R, 9, 8.5), y});
    const bool amounts = options.unitFlag == 1 || options.unitFlag == 2;
    for (size_t r = 0; r < rows.size(); ++r) {
        const QSqlRecord& row = rows[r];
        std::vector<TableCell> cells{TableCell::ofText(cellText(row.value(QStringLiteral("name")), 14))};
        // singleRow takes the row's 1-based position: fund flow row 22 is rows[21].
        const bool single = singleRow(static_cast<int>(r) + 1);
        // Every row gets nine amount cells, empty ones included, so the rows keep the column count
        // the headings have.
        for (const char* field : kYearFields)
            cells.push_back(amounts ? blankZeroAmount(row.value(QString::fromLatin1(field)), options, single)
                                    : TableCell{});
        form.rows.push_back(std::move(cells));
    }
    return form;
}

// The yearly investment is as long as its eleven fixed rows; a landscape page holds 22 rows.
const YearTable kYearly{1500, 2500, 400, 1800, Paper::LongSide - 3000, 2200, 4000, 2750, 22};
// The fund flow's 22 fixed rows fit a page; a landscape page holds 25.
const YearTable kFundFlow{1200, 1900, 380, 1200, Paper::LongSide - 2400, 1600, 4700, 3100, 25};

// The fund-flow row the total estimate keeps in single precision: the dynamic total investment. The
// advance recoveries (rows 4 and 10) add a double to their single instalments and are doubles.
bool singleFundFlowRow(int row) {
    // Only row 22 is single; the advance recoveries at rows 4 and 10 stay double.
    return row == 22;
}

// The total estimate's own single-precision figure: the dynamic total investment.
const QString kDynamicTotal = QStringLiteral("动态总投资");

// The x where the four amount columns of the total estimate begin; they split 5400 to R equally.
constexpr double kAmountSpan = 5400;

}  // namespace

TableLayout totalEstimateLayout() {
    TableLayout l;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 1;
    l.rowsPerPage = 30;
    l.bodySize = 10;
    l.unitX = Paper::ShortSide - 2500;
    l.unitY = 2300;
    const double R = l.right();
    // 2400 separates the number from the name, kAmountSpan the name from the amounts.
    l.columnLines = {{2400, l.top}, {kAmountSpan, l.top}};
    for (int k = 1; k <= 3; ++k) l.columnLines.push_back({equalColumnX(kAmountSpan, R, 4, k), l.top});
    l.columns = {{Align::Centre, 1950, 0}, {Align::Left, 2500, 0}};
    for (int k = 1; k <= 4; ++k) l.columns.push_back({Align::Right, equalColumnX(kAmountSpan, R, 4, k), 100});
    return l;
}

TableForm totalEstimateForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options,
                            const QString& stageWord) {
    // R comes from the layout so that the heading centres match the layout's columns.
    const double R = totalEstimateLayout().right();
    TableForm form;
    form.title = estimateTitle(QStringLiteral("工程总"), stageWord);
    form.unitLabel = unitLabel(options, QStringLiteral("："));
    // Headings sit at a fixed y of 2600, 100 below the layout's top of 2500.
    form.headings = {{QStringLiteral("序号"), 1950, 2600}, {QStringLiteral("工程项目及名称"), 3900, 2600}};
    const char* const headings[] = {"建安费", "设备费", "独立费用", "合计"};
    for (int k = 1; k <= 4; ++k)
        form.headings.push_back(
            {QString::fromUtf8(headings[k - 1]), equalColumnX(kAmountSpan, R, 4, k - 0.5), 2600});
    for (const QSqlRecord& row : rows) {
        const QString name = cellText(row.value(QStringLiteral("name")));
        // The single-precision row is found by its name text, not its position, so any row named
        // 动态总投资 is drawn as single.
        const bool single = name == kDynamicTotal;
        std::vector<TableCell> cells{TableCell::ofText(cellText(row.value(QStringLiteral("bianhao")), 4)),
                                     TableCell::ofText(cellText(row.value(QStringLiteral("name")), 20))};
        for (const char* field : {"jianan", "shebei", "qita", "heji"})
            cells.push_back(TableCell::ofAmount(row.value(QString::fromLatin1(field)), options, single));
        form.rows.push_back(std::move(cells));
    }
    return form;
}

void PrintTotalEstimateTable(ReportContext& rc) {
    printTableReport(rc, QStringLiteral("zonggs"), QStringLiteral("select * from zonggs order by rowid"),
                     QStringLiteral("工程总概算(估算)库无记录!"), QStringLiteral("打印工程总概算(估算)表"),
                     totalEstimateLayout(), [&](const std::vector<QSqlRecord>& rows) {
                         // The stage word is read from the database each time the form is built,
                         // so the title follows the project properties at print time.
                         return totalEstimateForm(rows, rc.options, readStageWord(rc.db));
                     });
}

TableLayout yearlyInvestmentLayout() {
    return yearLayout(kYearly);
}

TableForm yearlyInvestmentForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options) {
    // No row of the yearly investment is single precision.
    return yearForm(kYearly, QStringLiteral("分年度投资表"), rows, options, [](int) { return false; });
}

void PrintYearlyInvestmentTable(ReportContext& rc) {
    printTableReport(
        rc, QStringLiteral("zongyear"), QStringLiteral("select * from zongyear order by rowid"),
        QStringLiteral("分年投资库无记录!"), QStringLiteral("打印分年投资表"), yearlyInvestmentLayout(),
        [&](const std::vector<QSqlRecord>& rows) { return yearlyInvestmentForm(rows, rc.options); });
}

TableLayout fundFlowLayout() {
    return yearLayout(kFundFlow);
}

TableForm fundFlowForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options) {
    return yearForm(kFundFlow, QStringLiteral("资金流量表"), rows, options, singleFundFlowRow);
}

void PrintFundFlowTable(ReportContext& rc) {
    printTableReport(rc, QStringLiteral("zongliuliang"),
                     QStringLiteral("select * from zongliuliang order by rowid"),
                     QStringLiteral("资金流量库无记录!"), QStringLiteral("打印资金流量表"), fundFlowLayout(),
                     [&](const std::vector<QSqlRecord>& rows) { return fundFlowForm(rows, rc.options); });
}

}  // namespace zv

/*
 * Prints the summary table of calculated unit prices for the building or the installation kind.
 * summaryOf picks the kind's table, titles and count of equal number columns.
 * unitPriceSummaryLayout places the landscape page, with the number columns dividing the width
 * from kNumberStart to the right edge. unitPriceSummaryForm turns the queried rows into headings
 * and cells. printSummary hands the query, the layout and the form builder to printTableReport.
 */
#include "common/vbnum.h"
#include "reports/pricereports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

// The settings that differ between the two kinds; summaryOf keeps one static instance per kind.
struct Summary {
    QString table;
    QString title;
    QString emptyMessage;
    QString boxTitle;
    int equalColumns;  // 单价 and the cost parts
    bool singlePrice;  // price2 kept as the engine's single, not with three decimals
};

// Any kind other than Building gets the installation settings.
const Summary& summaryOf(UnitPriceKind kind) {
    static const Summary building{QStringLiteral("jdanjia1"),
                                  QStringLiteral("建筑工程单价汇总表"),
                                  QStringLiteral("建筑工程单价汇总库无记录!"),
                                  QStringLiteral("打印建筑工程单价汇总表"),
                                  11,
                                  false};
    // With 10 equal columns the loops over k = 2..n reach kCostParts[0..8], so the install summary
    // leaves out priceshashijiacha (材差); building's 11 columns reach all ten.
    static const Summary install{QStringLiteral("adanjia1"),
                                 QStringLiteral("安装工程单价汇总表"),
                                 QStringLiteral("安装工程单价汇总库无记录!"),
                                 QStringLiteral("打印安装工程单价汇总表"),
                                 10,
                                 true};
    return kind == UnitPriceKind::Building ? building : install;
}

// Parallel to kCostHeadings: column k takes the field and the heading at index k - 2.
const char* const kCostParts[] = {"pricerengong",   "pricecailiao",         "pricejixie",   "priceqitazhijie",
                                  "pricexianchang", "pricezhijiegongcheng", "pricejianjie", "pricejihualirun",
                                  "priceshuijin",   "priceshashijiacha"};
const char* const kCostHeadings[] = {"人工费",     "材料费", "机械费",   "其他直接费", "现场经费",
                                     "直接工程费", "间接费", "计划利润", "税金",       "材差"};

constexpr double kNumberStart = 4700;

}  // namespace

// An empty value gives nullopt rather than 0, so a missing number stays distinct from a zero.
std::optional<double> numberField(const QSqlRecord& row, const QString& field) {
    const vb::Num n = vb::Num::fromVariant(row.value(field));
    if (n.isEmpty()) return std::nullopt;
    return n.value();
}

TableLayout unitPriceSummaryLayout(UnitPriceKind kind) {
    const int n = summaryOf(kind).equalColumns;
    TableLayout l;
    l.orientation = Orientation::Landscape;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 2;
    l.rowsPerPage = 18;
    l.bodySize = 10;
    l.textOffset = 100;
    const double R = l.right();
    l.unitX = Paper::LongSide - 2800;
    l.unitY = 2200;
    // x(1) is the line right of 单价; x(n) is the last number column's line.
    const auto x = [&](double k) { return equalColumnX(kNumberStart, R, n, k); };
    // The number, the name and the 单价 columns are divided by lines that run the full height from
    // the top.
    l.columnLines = {{2200, l.top}, {kNumberStart, l.top}, {x(1), l.top}};
    // The lines between cost parts start at 2900, below the 其中 heading row, which is closed by the
    // heading line from x(1) to R.
    for (int k = 2; k <= n - 1; ++k) l.columnLines.push_back({x(k), 2900});
    l.headingLines = {{x(1), R, 2900}};
    l.columns = {{Align::Centre, 1850, 0}, {Align::Left, 2300, 0}};
    // Each of the n number columns is right-aligned at its line x(k) with an inset of 60.
    for (int k = 1; k <= n; ++k) l.columns.push_back({Align::Right, x(k), 60});
    return l;
}

TableForm unitPriceSummaryForm(UnitPriceKind kind, const std::vector<QSqlRecord>& rows) {
    const Summary& s = summaryOf(kind);
    const int n = s.equalColumns;
    const TableLayout l = unitPriceSummaryLayout(kind);
    const double R = l.right();
    // Half a column back from x(k), so a heading sits between the lines of its column.
    const auto centre = [&](double k) { return equalColumnX(kNumberStart, R, n, k - 0.5); };
    TableForm form;
    form.title = s.title;
    form.unitLabel = QStringLiteral("单位: 元");
    form.headings = {{QStringLiteral("序号"), 1850, 2800},
                     {QStringLiteral("工程单价名称"), 3450, 2800},
                     {QStringLiteral("其中"), Paper::LongSide - (Paper::LongSide - 4100) * 0.5, 2600},
                     {QStringLiteral("单价"), centre(1), 2800}};
    // The cost-part headings sit at 3000, on the row below 其中 (at 2600), which spans them.
    for (int k = 2; k <= n; ++k)
        form.headings.push_back({QString::fromUtf8(kCostHeadings[k - 2]), centre(k), 3000});
    const QString money = QStringLiteral("0.00");
    for (const QSqlRecord& row : rows) {
        std::vector<TableCell> cells;
        cells.push_back(TableCell::ofText(cellText(row.value(QStringLiteral("nn")), 4)));
        cells.push_back(TableCell::ofText(cellText(row.value(QStringLiteral("name")), 12)));
        cells.push_back(
            TableCell::ofNumber(numberField(row, QStringLiteral("price2")), money, s.singlePrice));
        // The cost parts are kept for one quota unit: shown for one unit of measure. Without a
        // unit count there is nothing to divide by, and the cells stay empty.
        const std::optional<double> unit = numberField(row, QStringLiteral("unit"));
        for (int k = 2; k <= n; ++k) {
            const std::optional<double> cost = numberField(row, QString::fromLatin1(kCostParts[k - 2]));
            std::optional<double> perUnit;
            // For example, a cost of 1250 with a unit of 100 shows 12.50; a unit of 0 leaves the
            // cell empty rather than dividing by zero.
            if (cost && unit && *unit != 0) perUnit = *cost / *unit;
            cells.push_back(TableCell::ofNumber(perUnit, money, true));
        }
        form.rows.push_back(std::move(cells));
    }
    return form;
}

namespace {

void printSummary(ReportContext& rc, UnitPriceKind kind) {
    const Summary& s = summaryOf(kind);
    // Ordering by rowid after nn keeps rows that share a number in the order they were stored.
    printTableReport(
        rc, s.table, QStringLiteral("select * from ") + s.table + QStringLiteral(" order by nn, rowid"),
        s.emptyMessage, s.boxTitle, unitPriceSummaryLayout(kind),
        [kind](const std::vector<QSqlRecord>& rows) { return unitPriceSummaryForm(kind, rows); });
}

}  // namespace

void PrintBuildingUnitPriceSummary(ReportContext& rc) {
    printSummary(rc, UnitPriceKind::Building);
}

void PrintInstallUnitPriceSummary(ReportContext& rc) {
    printSummary(rc, UnitPriceKind::Install);
}

}  // namespace zv

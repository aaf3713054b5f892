/*
 * Builds the layouts and forms of the material-price, machine-hour-cost and concrete-mix tables,
 * prints each from its database table, and maps report names to their print functions. Each layout
 * fixes the frame, rules and column placements in twips. Its form reads the same layout's right
 * edge, so heading centres fall on the same equal-width grid as the rules. Each form turns a
 * record into one cell per layout column, in column order, because rows pair cells with columns by
 * index. The print functions pass the table, its query, the messages, the layout and the form
 * builder to printTableReport.
 */
#include "common/vbnum.h"
#include "reports/estimatereports.h"
#include "reports/pricereports.h"
#include "reports/summaryreports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

// Two decimals, shared by the machine and concrete tables.
const QString kMoney = QStringLiteral("0.00");

// A number shown in a fixed format, with an empty value drawn as 0.
TableCell zeroIfEmpty(const QSqlRecord& row, const char* field, const QString& format) {
    // Null or unreadable text becomes 0, so the cell shows "0.00" rather than staying blank.
    return TableCell::ofNumber(numberField(row, QString::fromLatin1(field)).value_or(0.0), format);
}
TableCell number(const QSqlRecord& row, const char* field, const QString& format) {
    // An empty value gives an empty cell, drawn blank.
    return TableCell::ofNumber(numberField(row, QString::fromLatin1(field)), format);
}
TableCell text(const QSqlRecord& row, const char* field, int length = -1) {
    // The text is trimmed. A non-negative length keeps at most that many characters, counting a
    // surrogate pair as one, while -1 keeps it whole.
    return TableCell::ofText(cellText(row.value(QString::fromLatin1(field)), length));
}

}  // namespace

// ---- Material prices: 30 materials a portrait page, four prices with three decimals.

TableLayout materialPriceLayout() {
    TableLayout l;
    l.left = 1500;
    l.top = 2300;
    l.headingRows = 1;
    l.rowsPerPage = 30;
    l.bodySize = 11;
    l.textOffset = 150;
    const double R = l.right();
    l.columnLines = {{2100, l.top}, {4100, l.top}, {4700, l.top}};
    // Three rules split the span from 4700 to the right edge into four equal price columns. With a
    // right edge of 10700, they stand at 6200, 7700 and 9200.
    for (int k = 1; k <= 3; ++k) l.columnLines.push_back({equalColumnX(4700, R, 4, k), l.top});
    l.columns = {{Align::Left, 1600, 0}, {Align::Left, 2250, 0}, {Align::Left, 4200, 0}};
    // Each price is right-aligned 100 twips inside the right rule of its quarter. The fourth
    // quarter's right rule is the frame's edge.
    for (int k = 1; k <= 4; ++k) l.columns.push_back({Align::Right, equalColumnX(4700, R, 4, k), 100});
    return l;
}

TableForm materialPriceForm(const std::vector<QSqlRecord>& rows) {
    // Taken from the layout so the heading centres match its rules.
    const double R = materialPriceLayout().right();
    TableForm form;
    form.title = QStringLiteral("材料价格汇总表");
    form.headings = {{QStringLiteral("编号"), 1800, 2450},
                     {QStringLiteral("材料名称"), 3100, 2450},
                     {QStringLiteral("单位"), 4400, 2450}};
    const char* const money[] = {"原价(元)", "运杂费(元)", "采管费(元)", "预算价(元)"};
    // k - 0.5 centres each heading in its quarter. With the right edge of 10700, the first heading
    // is centred at 5450.
    for (int k = 1; k <= 4; ++k)
        form.headings.push_back({QString::fromUtf8(money[k - 1]), equalColumnX(4700, R, 4, k - 0.5), 2450});
    const QString format = QStringLiteral("0.000");
    // Names are cut to 9 characters. An empty price leaves its cell blank.
    for (const QSqlRecord& row : rows)
        form.rows.push_back({text(row, "nn"), text(row, "name", 9), text(row, "unit"),
                             number(row, "price1", format), number(row, "price2", format),
                             number(row, "price3", format), number(row, "price4", format)});
    return form;
}

void PrintMaterialPriceTable(ReportContext& rc) {
    // Rows are ordered by nn, and rowid keeps rows with equal numbers in a fixed order.
    printTableReport(rc, QStringLiteral("jcailiao1"),
                     QStringLiteral("select * from jcailiao1 order by nn, rowid"),
                     QStringLiteral("材料库中无计算的材料"), QStringLiteral("打印材料价格表"),
                     materialPriceLayout(), materialPriceForm);
}

// ---- Machine-hour costs: 27 machines a portrait page, the six components under "其  中".

TableLayout machineHourCostLayout() {
    TableLayout l;
    l.left = 1200;
    l.top = 2600;
    l.headingRows = 3;
    l.rowsPerPage = 27;
    l.bodySize = 10;
    l.textOffset = 150;
    l.unitX = Paper::ShortSide - 1400;
    l.unitY = 2300;
    l.unitRightAligned = true;
    const double R = l.right();
    l.columnLines = {{1800, l.top}, {4200, l.top}, {5000, l.top}};
    // The five rules between the six components start at 3000, below the band that holds "其  中".
    for (int k = 1; k <= 5; ++k) l.columnLines.push_back({equalColumnX(5000, R, 6, k), 3000});
    // This rule closes that band over the six component columns only.
    l.headingLines = {{5000, R, 3000}};
    // The total price is right-aligned against the rule at 5000, where the components begin.
    l.columns = {{Align::Left, 1250, 0}, {Align::Left, 1900, 0}, {Align::Right, 5000, 50}};
    for (int k = 1; k <= 6; ++k) l.columns.push_back({Align::Right, equalColumnX(5000, R, 6, k), 50});
    return l;
}

TableForm machineHourCostForm(const std::vector<QSqlRecord>& rows) {
    const double R = machineHourCostLayout().right();
    // The centre of the k-th sixth. Two-word headings stack at 3150 and 3550, and one-word
    // headings sit between them at 3350.
    const auto centre = [&](double k) { return equalColumnX(5000, R, 6, k - 0.5); };
    TableForm form;
    form.title = QStringLiteral("机械台时费汇总表");
    form.unitLabel = QStringLiteral("单位：元");
    form.headings = {{QStringLiteral("编号"), 1500, 3150},
                     {QStringLiteral("机械名称"), 3000, 3150},
                     {QStringLiteral("台时费"), 4600, 3150},
                     {QStringLiteral("折旧费"), centre(1), 3350},
                     {QStringLiteral("修理"), centre(2), 3150},
                     {QStringLiteral("替换费"), centre(2), 3550},
                     {QStringLiteral("安装"), centre(3), 3150},
                     {QStringLiteral("拆卸费"), centre(3), 3550},
                     {QStringLiteral("人工费"), centre(4), 3350},
                     {QStringLiteral("动力"), centre(5), 3150},
                     {QStringLiteral("燃料费"), centre(5), 3550},
                     {QStringLiteral("其他费"), centre(6), 3350},
                     {QStringLiteral("其  中"), equalColumnX(5000, R, 6, 3), 2700}};
    for (const QSqlRecord& row : rows)
        form.rows.push_back({text(row, "nn"), text(row, "name", 12), zeroIfEmpty(row, "price", kMoney),
                             number(row, "zhejiu", kMoney), number(row, "xiuli", kMoney),
                             number(row, "anchai", kMoney), number(row, "rengong", kMoney),
                             number(row, "dongli", kMoney), number(row, "qita", kMoney)});
    return form;
}

void PrintMachineHourCostTable(ReportContext& rc) {
    printTableReport(rc, QStringLiteral("tdefeiyong"),
                     QStringLiteral("select * from tdefeiyong order by nn, rowid"),
                     QStringLiteral("机械库中无计算的机械"), QStringLiteral("打印机械台时费表"),
                     machineHourCostLayout(), machineHourCostForm);
}

// ---- Concrete mixes: 17 mixes a landscape page, six quantities and six prices.

TableLayout concreteMixLayout() {
    TableLayout l;
    l.orientation = Orientation::Landscape;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 3;
    l.rowsPerPage = 17;
    l.bodySize = 10;
    l.textOffset = 100;
    const double R = l.right();
    l.columnLines = {{2100, l.top}, {4600, l.top}, {5400, l.top}, {6600, l.top}};
    // Eleven rules split the span after 6600 into twelve columns: six quantities, then six prices.
    for (int k = 1; k <= 11; ++k)
        l.columnLines.push_back({equalColumnX(6600, R, 12, k), k == 6 ? l.top : 2900});
    l.headingLines = {{6600, R, 2900}};
    l.columns = {
        {Align::Centre, 1800, 0}, {Align::Left, 2150, 0}, {Align::Left, 4950, 0}, {Align::Right, 6550, 0}};
    // Quantities and prices are right-aligned 10 twips inside their rules. The unit price stops 50
    // short of the rule at 6600.
    for (int k = 1; k <= 12; ++k) l.columns.push_back({Align::Right, equalColumnX(6600, R, 12, k), 10});
    return l;
}

TableForm concreteMixForm(const std::vector<QSqlRecord>& rows) {
    const double R = concreteMixLayout().right();
    // Unlike the machine table, this lambda gives a rule, not a column's middle. centre(3) and
    // centre(9) are the middles of the two groups, and centre(k - 0.5) is the middle of column k.
    const auto centre = [&](double k) { return equalColumnX(6600, R, 12, k); };
    TableForm form;
    form.title = QStringLiteral("混凝土配合比计算表");
    form.headings = {
        {QStringLiteral("编号"), 1850, 3050},           {QStringLiteral("混凝土配合比名称"), 3350, 3050},
        {QStringLiteral("水泥号"), 5000, 3050},         {QStringLiteral("单价"), 6000, 2900},
        {QStringLiteral("(元/m3)"), 6000, 3200},        {QStringLiteral("预算量"), centre(3), 2600},
        {QStringLiteral("材料预算价"), centre(9), 2600}};
    const char* const names[] = {"水泥", "砂子", "石子", "水", "粉煤灰", "外加剂"};
    const char* const units[] = {"(t)",    "(m3)",    "(m3)",    "(m3)",    "(kg)",    "(kg)",
                                 "(元/t)", "(元/m3)", "(元/m3)", "(元/m3)", "(元/kg)", "(元/kg)"};
    // The six names repeat for both groups, and each name gets its unit below it. Columns 1 to 6
    // take quantity units, and 7 to 12 take price units.
    for (int k = 1; k <= 12; ++k) {
        form.headings.push_back({QString::fromUtf8(names[(k - 1) % 6]), centre(k - 0.5), 3100});
        form.headings.push_back({QString::fromUtf8(units[k - 1]), centre(k - 0.5), 3400});
    }
    // The suffix-1 fields are quantities and the suffix-2 fields are prices, in the same order as
    // the headings.
    const char* const fields[] = {"shuini1", "sha1", "shi1", "water1", "fen1", "wai1",
                                  "shuini2", "sha2", "shi2", "water2", "fen2", "wai2"};
    for (const QSqlRecord& row : rows) {
        // The name is neither trimmed nor cut. Every figure, including the unit price, shows 0.00
        // when empty.
        std::vector<TableCell> cells = {text(row, "nn"), TableCell::ofText(vb::nzText(row.value("name"))),
                                        text(row, "shuinih"), zeroIfEmpty(row, "price", kMoney)};
        for (const char* field : fields) cells.push_back(zeroIfEmpty(row, field, kMoney));
        form.rows.push_back(std::move(cells));
    }
    return form;
}

void PrintConcreteMixTable(ReportContext& rc) {
    printTableReport(rc, QStringLiteral("hnt"), QStringLiteral("select * from hnt order by nn, rowid"),
                     QStringLiteral("混凝土库中无无混凝土配合比资料"),
                     QStringLiteral("打印混凝土配合比计算表"), concreteMixLayout(), concreteMixForm);
}

const std::vector<NamedReport>& namedReports() {
    // This is built once, on the first call. The 21 names are all distinct, so a lookup can match
    // at most one entry.
    static const std::vector<NamedReport> reports = {
        {"total", PrintTotalEstimateTable},
        {"building", PrintBuildingWorksTable},
        {"electromechanical", PrintElectromechanicalTable},
        {"metal", PrintMetalStructureTable},
        {"temporary", PrintTemporaryWorksTable},
        {"independent", PrintIndependentCostsTable},
        {"yearly", PrintYearlyInvestmentTable},
        {"fundflow", PrintFundFlowTable},
        {"building-summary", PrintBuildingUnitPriceSummary},
        {"install-summary", PrintInstallUnitPriceSummary},
        {"materials", PrintMaterialPriceTable},
        {"machines", PrintMachineHourCostTable},
        {"groups", PrintMachineGroupCostTable},
        {"mixes", PrintConcreteMixTable},
        {"utilities", PrintUtilityPriceSheet},
        {"labour", PrintLabourRateSheets},
        {"staff", PrintOwnerStaffCostSheet},
        {"quantities", PrintQuantitySummaryTable},
        {"main-materials", PrintMainMaterialSummary},
        {"labour-hours", PrintLabourHourSummary},
        {"sand-stone", PrintSandStoneSummary},
    };
    return reports;
}

const NamedReport* findNamedReport(const QString& name) {
    // The exact, case-sensitive name is matched. The pointer refers into the static table and
    // stays valid.
    for (const NamedReport& r : namedReports())
        if (name == QLatin1String(r.name)) return &r;
    // An unknown name gives null.
    return nullptr;
}

}  // namespace zv

/*
 * Builds the estimate tables of the five parts of the works and prints each one. A part's fixed
 * texts (table name, title word, empty message, box title) come from partOf. Its page geometry and
 * columns come from partTableLayout, and partTableForm turns the rows into headings and cells.
 * printPart selects every row of the part's table ordered by number then id. It hands
 * printTableReport the layout and a callback that builds the form from those rows, titled with the
 * part's word and the stage word read from the database. The electromechanical and metal-structure
 * parts share the landscape installation layout and form; the other three use the portrait works
 * layout, and the independent costs replace quantity and unit price with a formula column.
 */
#include "reports/estimatereports.h"
#include "reports/pricereports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

struct PartTable {
    QString table;
    QString titleWord;
    QString emptyMessage;
    QString boxTitle;
};

// The five tables are built once, on the first call. Independent breaks out of the switch, so it
// and any value the switch does not name get the independent costs' texts.
const PartTable& partOf(EstimatePart part) {
    static const PartTable building{QStringLiteral("jianzhu1"), QStringLiteral("建筑工程"),
                                    QStringLiteral("建筑工程概算(估算)库无记录!"),
                                    QStringLiteral("打印建筑工程概算(估算)表")};
    static const PartTable electromechanical{QStringLiteral("jidian1"), QStringLiteral("机电安装工程"),
                                             QStringLiteral("机电安装工程概算(估算)库无记录!"),
                                             QStringLiteral("打印机电安装工程概算(估算)表")};
    static const PartTable metal{QStringLiteral("jinjie1"), QStringLiteral("金属结构安装工程"),
                                 QStringLiteral("金结安装工程概算(估算)库无记录!"),
                                 QStringLiteral("打印金结安装工程概算(估算)表")};
    static const PartTable temporary{QStringLiteral("linshi1"), QStringLiteral("临时工程"),
                                     QStringLiteral("临时工程概算(估算)库无记录!"),
                                     QStringLiteral("打印临时工程概算(估算)表")};
    static const PartTable independent{QStringLiteral("qita1"), QStringLiteral("独立费用"),
                                       QStringLiteral("独立费用库无记录!"),
                                       QStringLiteral("打印独立费用概算(估算)表")};
    switch (part) {
        case EstimatePart::Building:
            return building;
        case EstimatePart::Electromechanical:
            return electromechanical;
        case EstimatePart::MetalStructure:
            return metal;
        case EstimatePart::Temporary:
            return temporary;
        case EstimatePart::Independent:
            break;
    }
    return independent;
}

bool installationPart(EstimatePart part) {
    return part == EstimatePart::Electromechanical || part == EstimatePart::MetalStructure;
}

// A row without a label is an item; the part root's label is a single blank, so it is a heading.
bool itemRow(const QSqlRecord& row) {
    const QVariant label = row.value(QStringLiteral("bianhao"));
    return label.isNull() || label.toString().isEmpty();
}

TableCell text(const QSqlRecord& row, const char* field, int length = -1) {
    return TableCell::ofText(cellText(row.value(QString::fromLatin1(field)), length));
}
// A fixed-format figure of an item row; heading rows leave the cell empty.
TableCell itemNumber(const QSqlRecord& row, bool item, const char* field, const char* format) {
    if (!item) return {};
    return TableCell::ofNumber(numberField(row, QString::fromLatin1(field)), QString::fromLatin1(format));
}
TableCell amount(const QSqlRecord& row, const char* field, const ReportOptions& options) {
    return TableCell::ofAmount(row.value(QString::fromLatin1(field)), options);
}

// Parts one, four and five: portrait, 30 rows under one heading row; the span right of 6200 is
// three equal columns (the independent costs join the first two for the formula).
constexpr double kWorksSpan = 6200;
// Parts two and three: landscape, 17 rows under two heading rows; six equal columns right of 6300.
constexpr double kInstallSpan = 6300;

// All positions are twips from the paper's edge. The lines at 2400, 5400 and 6200 close the
// number, name and unit columns, whose texts centre at 1950, align left at 2500 and centre at
// 5750. Everything right of 6200 is divided into three equal parts through x(k).
TableLayout worksLayout(EstimatePart part) {
    TableLayout l;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 1;
    l.rowsPerPage = 30;
    l.bodySize = 11;
    const double R = l.right();
    const auto x = [&](double k) { return equalColumnX(kWorksSpan, R, 3, k); };
    l.columnLines = {{2400, l.top}, {5400, l.top}, {kWorksSpan, l.top}};
    if (part == EstimatePart::Independent) {
        // Only one line is added inside the span: the formula takes the first two thirds, up to
        // x(2), and the amount the last third up to R.
        l.columnLines.push_back({x(2), l.top});
        // The formula keeps to its column, smaller or over two lines where it is long, so that the
        // amount beside it stays readable.
        l.columns = {{Align::Centre, 1950, 0},
                     {Align::Left, 2500, 0},
                     {Align::Centre, 5750, 0},
                     {Align::Left, 6300, 0},
                     {Align::Right, R, 100}};
    } else {
        // Quantity, unit price and amount each align right on their own column's right edge: x(1),
        // x(2) and R.
        l.columnLines.push_back({x(1), l.top});
        l.columnLines.push_back({x(2), l.top});
        l.columns = {{Align::Centre, 1950, 0},  {Align::Left, 2500, 0},    {Align::Centre, 5750, 0},
                     {Align::Right, x(1), 100}, {Align::Right, x(2), 100}, {Align::Right, R, 100}};
    }
    return l;
}

TableLayout installLayout() {
    TableLayout l;
    l.orientation = Orientation::Landscape;
    l.left = 1500;
    l.top = 2500;
    l.headingRows = 2;
    l.rowsPerPage = 17;
    l.bodySize = 11;
    const double R = l.right();
    // The top of the second heading row. Lines starting here split only that row and the body, so
    // the heading above them spans two or three columns.
    const double below = l.top + l.pitch;
    const auto x = [&](double k) { return equalColumnX(kInstallSpan, R, 6, k); };
    // x(2), x(4) and x(5) start at below: 单价(元) spans the columns between x(1) and x(3), and 合计
    // spans those from x(3) to R. headingLines rules the line under both groups, from x(1) to R.
    l.columnLines = {{2400, l.top}, {5400, l.top}, {kInstallSpan, l.top}, {x(1), l.top},
                     {x(2), below}, {x(3), l.top}, {x(4), below},         {x(5), below}};
    l.headingLines = {{x(1), R, below}};
    l.columns = {{Align::Centre, 1950, 0}, {Align::Left, 2500, 0}, {Align::Centre, 5850, 0}};
    // Six figure columns, each aligned right on its right line x(1) to x(6).
    for (int k = 1; k <= 6; ++k) l.columns.push_back({Align::Right, x(k), 100});
    return l;
}

// unitFlag 1 shows amounts in 元; any other value shows them in 万元.
QString amountHeading(const char* word, const ReportOptions& options) {
    return QString::fromUtf8(word) +
           (options.unitFlag == 1 ? QStringLiteral("(元)") : QStringLiteral("(万元)"));
}

TableForm worksForm(EstimatePart part, const std::vector<QSqlRecord>& rows, const ReportOptions& options) {
    const double R = worksLayout(part).right();
    const auto centre = [&](double k) { return equalColumnX(kWorksSpan, R, 3, k); };
    TableForm form;
    form.headings = {{QStringLiteral("序号"), 1950, 2600},
                     {QStringLiteral("工程项目及名称"), 3900, 2600},
                     {QStringLiteral("单位"), 5800, 2600}};
    // For the independent costs, the formula heading centres at centre(1), the middle of its
    // two-thirds column, and the amount at centre(2.5).
    if (part == EstimatePart::Independent) {
        form.headings.push_back({QStringLiteral("计算公式"), centre(1), 2600});
        form.headings.push_back({amountHeading("合价", options), centre(2.5), 2600});
        for (const QSqlRecord& row : rows) {
            // An amount the evaluation left empty is shown as 0.
            QVariant heji = row.value(QStringLiteral("heji"));
            if (!numberField(row, QStringLiteral("heji"))) heji = 0.0;
            form.rows.push_back({text(row, "bianhao", 4), text(row, "name", 15), text(row, "unit", 5),
                                 text(row, "gongshi"), TableCell::ofAmount(heji, options)});
        }
        return form;
    }
    form.headings.push_back({QStringLiteral("数量"), centre(0.5), 2600});
    form.headings.push_back({QStringLiteral("单价(元)"), centre(1.5), 2600});
    form.headings.push_back({amountHeading("合价", options), centre(2.5), 2600});
    // Item rows show the quantity with two decimals and the unit price with three. Heading rows
    // leave those two cells empty but still show their amount.
    for (const QSqlRecord& row : rows) {
        const bool item = itemRow(row);
        form.rows.push_back({text(row, "bianhao", 4), text(row, "name", 15), text(row, "unit", 5),
                             itemNumber(row, item, "num", "0.00"), itemNumber(row, item, "danjia", "0.000"),
                             amount(row, "heji", options)});
    }
    return form;
}

TableForm installForm(const std::vector<QSqlRecord>& rows, const ReportOptions& options) {
    const double R = installLayout().right();
    const auto x = [&](double k) { return equalColumnX(kInstallSpan, R, 6, k); };
    TableForm form;
    // Headings at 2600 stand in the first heading row and those at 3000 in the second. Those at
    // 2800 sit between the two, on columns that are not grouped. For example, 单价(元) centres at
    // x(2) over 设备单价 at x(1.5) and 安装单价 at x(2.5).
    form.headings = {
        {QStringLiteral("序号"), 1950, 2800},       {QStringLiteral("设备名称及规格型号"), 3900, 2800},
        {QStringLiteral("单位"), 5850, 2800},       {QStringLiteral("数量"), x(0.5), 2800},
        {QStringLiteral("单价(元)"), x(2), 2600},   {QStringLiteral("设备单价"), x(1.5), 3000},
        {QStringLiteral("安装单价"), x(2.5), 3000}, {amountHeading("合计", options), x(4.5), 2600},
        {QStringLiteral("设备费"), x(3.5), 3000},   {QStringLiteral("安装费"), x(4.5), 3000},
        {QStringLiteral("合计"), x(5.5), 3000}};
    for (const QSqlRecord& row : rows) {
        const bool item = itemRow(row);
        // Both unit prices appear only on item rows. The equipment, installation and total amounts
        // appear on every row.
        form.rows.push_back({text(row, "bianhao", 4), text(row, "name", 15), text(row, "unit", 5),
                             itemNumber(row, item, "num", "0.00"),
                             itemNumber(row, item, "unitprice", "0.000"),
                             itemNumber(row, item, "anprice", "0.000"), amount(row, "shebeiheji", options),
                             amount(row, "anzhuangheji", options), amount(row, "heji", options)});
    }
    return form;
}

// The callback captures rc by reference and reads the stage word from rc.db each time it builds a
// form.
void printPart(ReportContext& rc, EstimatePart part) {
    const PartTable& p = partOf(part);
    printTableReport(
        rc, p.table, QStringLiteral("select * from ") + p.table + QStringLiteral(" order by number, id"),
        p.emptyMessage, p.boxTitle, partTableLayout(part), [&](const std::vector<QSqlRecord>& rows) {
            return partTableForm(part, rows, rc.options, readStageWord(rc.db));
        });
}

}  // namespace

TableLayout partTableLayout(EstimatePart part) {
    return installationPart(part) ? installLayout() : worksLayout(part);
}

TableForm partTableForm(EstimatePart part, const std::vector<QSqlRecord>& rows, const ReportOptions& options,
                        const QString& stageWord) {
    // The title is set here, after either form is built, so both kinds get it from estimateTitle
    // in the same way.
    TableForm form = installationPart(part) ? installForm(rows, options) : worksForm(part, rows, options);
    form.title = estimateTitle(partOf(part).titleWord, stageWord);
    return form;
}

// Each public entry point fixes one part and leaves the rest to printPart.
void PrintBuildingWorksTable(ReportContext& rc) {
    printPart(rc, EstimatePart::Building);
}

void PrintTemporaryWorksTable(ReportContext& rc) {
    printPart(rc, EstimatePart::Temporary);
}

void PrintIndependentCostsTable(ReportContext& rc) {
    printPart(rc, EstimatePart::Independent);
}

void PrintElectromechanicalTable(ReportContext& rc) {
    printPart(rc, EstimatePart::Electromechanical);
}

void PrintMetalStructureTable(ReportContext& rc) {
    printPart(rc, EstimatePart::MetalStructure);
}

}  // namespace zv

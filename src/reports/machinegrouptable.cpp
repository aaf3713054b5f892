/*
 * Prints the supplementary machine-group cost table. Each group from bujjixiezushi becomes one
 * row, followed by one row per member machine. A member row multiplies the member quantity m1..m6
 * by the rates of machine code n1..n6, which are looked up in tdefeiyong. machineGroupLayout gives
 * the page geometry, and drawFormedTable lays out the form's headings and rows, with the frame
 * size chosen from the line count.
 */
#include <QHash>
#include <QSqlQuery>
#include <algorithm>

#include "common/database.h"
#include "common/vbnum.h"
#include "reports/pricereports.h"

namespace zv {

namespace {

using Align = ColumnPlacement::Align;

const QString kMoney = QStringLiteral("0.00");
constexpr int kLinesPerPage = 28;

// Five equal columns between x = 5000 and the right edge R hold the figures. The lines at x(3) and
// x(4) start at 3000 instead of the top, and a heading line from x(2) to R at 3000 closes the "其
// 中" band over the three class columns.
TableLayout machineGroupLayout(int frameRows) {
    TableLayout l;
    l.left = 1200;
    l.top = 2600;
    l.headingRows = 2;
    l.rowsPerPage = kLinesPerPage;
    l.frameRows = frameRows;
    l.bodySize = 10;
    l.textOffset = 150;
    l.unitX = Paper::ShortSide - 1400;
    l.unitY = 2300;
    l.unitRightAligned = true;
    const double R = l.right();
    const auto x = [&](double k) { return equalColumnX(5000, R, 5, k); };
    l.columnLines = {{1800, l.top}, {5000, l.top}, {x(1), l.top}, {x(2), l.top}, {x(3), 3000}, {x(4), 3000}};
    l.headingLines = {{x(2), R, 3000}};
    l.columns = {{Align::Left, 1250, 0}, {Align::Left, 1900, 0}};
    // The figure columns are right-aligned at the column lines x(1)..x(5), each with an offset of
    // 50.
    for (int k = 1; k <= 5; ++k) l.columns.push_back({Align::Right, x(k), 50});
    return l;
}

// A group's member count: kindt as a whole number from 0 to 6, an empty one counting 0.
int memberCount(const QSqlRecord& group) {
    const double kindt = vb::nz(group.value(QStringLiteral("kindt")));
    return vb::wholeWithin(vb::roundHalfEven(kindt), 0, 6);
}

// classOne sums zhejiu, xiuli and anchai, classTwo sums rengong and dongli, and classThree is
// qita; the name is cut to 15 characters.
struct Machine {
    QString name;
    double price, classOne, classTwo, classThree;
};

// The machine-hour costs by code, the first row of a code in stored order, read once.
QHash<double, Machine> machinesByCode(Database& db) {
    QHash<double, Machine> machines;
    Query q = db.exec(QStringLiteral("select * from tdefeiyong order by rowid"));
    while (q.next()) {
        const QSqlRecord r = q.record();
        const double code = vb::nz(r.value(QStringLiteral("nn")));
        // When a code appears twice, the first stored row wins and later rows are skipped.
        if (machines.contains(code)) continue;
        const auto v = [&](const char* field) { return vb::nz(r.value(QString::fromLatin1(field))); };
        machines.insert(code,
                        {characters(vb::nzText(r.value(QStringLiteral("name"))), 0, 15), v("price"),
                         v("zhejiu") + v("xiuli") + v("anchai"), v("rengong") + v("dongli"), v("qita")});
    }
    return machines;
}

}  // namespace

void PrintMachineGroupCostTable(ReportContext& rc) {
    const QString boxTitle = QStringLiteral("打印机械组时计算表");
    runReport(rc, boxTitle, [&] {
        const auto groups = openReportRecords(rc, QStringLiteral("bujjixiezushi"),
                                              QStringLiteral("select * from bujjixiezushi order by rowid"),
                                              QStringLiteral("机械组时库中无补充机械组时"), boxTitle);
        // An empty result from openReportRecords ends the report before anything is drawn.
        if (!groups) return;
        const QHash<double, Machine> machines = machinesByCode(rc.db);

        TableForm form;
        form.title = QStringLiteral("机械组时费计算表");
        form.unitLabel = QStringLiteral("单位：元");
        // The layout is used here only for R, so that the heading centres centre(0.5)..centre(4.5)
        // fall midway between the column lines.
        const double R = machineGroupLayout(0).right();
        const auto centre = [&](double k) { return equalColumnX(5000, R, 5, k); };
        form.headings = {{QStringLiteral("编号"), 1500, 2950},
                         {QStringLiteral("机械名称"), 3400, 2950},
                         {QStringLiteral("数量"), centre(0.5), 2950},
                         {QStringLiteral("组时费"), centre(1.5), 2950},
                         {QStringLiteral("一类费用"), centre(2.5), 3150},
                         {QStringLiteral("二类费用"), centre(3.5), 3150},
                         {QStringLiteral("三类费用"), centre(4.5), 3150},
                         {QStringLiteral("其  中"), centre(3.5), 2700}};
        for (const QSqlRecord& group : *groups) {
            const auto figure = [&](const char* field) {
                return TableCell::ofNumber(numberField(group, QString::fromLatin1(field)), kMoney);
            };
            // The group row leaves the quantity blank and prints the group's stored price and
            // pricefeiyong1..3.
            form.rows.push_back({TableCell::ofText(vb::nzText(group.value(QStringLiteral("nn")))),
                                 TableCell::ofText(cellText(group.value(QStringLiteral("name")), 15)),
                                 TableCell(), figure("price"), figure("pricefeiyong1"),
                                 figure("pricefeiyong2"), figure("pricefeiyong3")});
            for (int i = 1; i <= memberCount(group); ++i) {
                const double code = vb::nz(group.value(QStringLiteral("n%1").arg(i)));
                const auto found = machines.constFind(code);
                const bool known = found != machines.constEnd();
                // An unknown machine code still prints a row, with an empty name and quantity 0,
                // so every amount shows 0.00.
                const Machine m = known ? *found : Machine{};
                const double q = known ? vb::nz(group.value(QStringLiteral("m%1").arg(i))) : 0.0;
                const auto amount = [&](double v) { return TableCell::ofNumber(v, kMoney); };
                form.rows.push_back({TableCell(), TableCell::ofText(m.name), amount(q), amount(q * m.price),
                                     amount(q * m.classOne), amount(q * m.classTwo),
                                     amount(q * m.classThree)});
            }
        }
        // Once the lines reach 27, every page has the frame of a full page.
        const int lines = static_cast<int>(form.rows.size());
        // For example, 10 lines give a 10-row frame, 26 lines a 26-row frame, and 27 lines or more
        // the full 28 rows on each page.
        const int frameRows = lines >= 27 ? kLinesPerPage : lines;
        drawFormedTable(rc, machineGroupLayout(frameRows), form);
    });
}

}  // namespace zv

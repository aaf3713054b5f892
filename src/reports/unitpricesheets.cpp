#include "reports/unitpricesheets.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "common/database.h"
#include "common/prompter.h"
#include "common/quotadata.h"
#include "common/unitpriceresults.h"
#include "common/vbnum.h"

namespace zv {

namespace {

// ---- The page frame: every position in twips from the paper's top-left corner.

constexpr double kTitleY = 1800;
constexpr double kTitleSize = 14;
constexpr double kQuotaX = 1600;
constexpr double kQuotaY = 2400;
constexpr double kUnitY = 2800;
constexpr double kFrameLeft = 1500;
constexpr double kFrameTop = 3100;
constexpr double kFrameBottom = 14700;
constexpr double kHeadingTop = 3900;
constexpr double kPitch = 400;
constexpr int kBodyRows = 26;
constexpr double kCodeCentre = 1900;
constexpr double kNameX = 2400;
constexpr double kUnitCentre = 5900;
constexpr double kNumbersLeft = 6300;
constexpr double kNumberInset = 60;
constexpr int kMethodPiece = 36;
// Page one holds 18 counted lines under its eight fixed ones, every later page 26.
constexpr int kFirstPageLines = 18;
constexpr double kFirstBase = 7200;
constexpr double kContinuationBase = 4000;

const QString kContinued = QStringLiteral(" 续表");
const QString kAmount = QStringLiteral("0.000");
const QString kRateForm = QStringLiteral("0.0000");

struct Kind {
    QString resultTable;
    QString analysisTable;
    QString methodLabel;
    QString boxTitle;
    QString emptyMessage;
    QString missingMessage;
};

const Kind& kindOf(UnitPriceKind kind) {
    static const Kind building{QStringLiteral("jdanjia1"),
                               QStringLiteral("jdanjia2"),
                               QStringLiteral("施工方法: "),
                               QStringLiteral("打印建筑单位估价表"),
                               QStringLiteral("建筑单价库中无建筑单价"),
                               QStringLiteral("建筑单价库有错,请检查!")};
    static const Kind install{QStringLiteral("adanjia1"),
                              QStringLiteral("adanjia2"),
                              QStringLiteral("设备规格型号及施工方法: "),
                              QStringLiteral("打印安装单位估价表"),
                              QStringLiteral("安装单价库中无安装单价"),
                              QStringLiteral("安装单价库有错,请检查!")};
    return kind == UnitPriceKind::Building ? building : install;
}

// The column rules of the numbers: W is the width of the three number columns together.
struct Columns {
    double pw, x4, x5, right;
    explicit Columns(double pageWidth)
        : pw(pageWidth),
          x4(kNumbersLeft + (pageWidth - 1500 - 6300) / 3),
          x5(kNumbersLeft + 2 * (pageWidth - 1500 - 6300) / 3),
          right(pageWidth - 1500) {}
    double headingCentre(double k) const { return kNumbersLeft + k * (pw - 1500 - 6300) / 3; }
};

// A row's fields by their names in lower case: a record looks a name up field by field.
class Fields {
  public:
    explicit Fields(const QSqlRecord& record) {
        for (int i = 0; i < record.count(); ++i)
            fields_.insert(record.fieldName(i).toLower(), record.value(i));
    }
    QVariant value(const char* field) const { return fields_.value(QString::fromLatin1(field)); }

  private:
    QHash<QString, QVariant> fields_;
};

// The texts of the head: title, quota, unit and the method in its two pieces.
struct SheetHead {
    QString title, quota, unit, method1, method2;
    SheetHead(const Kind& kind, const Fields& row)
        : title(vb::str(vb::nz(row.value("nn"))) + QStringLiteral("  ") + vb::nzText(row.value("name"))),
          quota(QStringLiteral("定额及系数:") + vb::nzText(row.value("dinge"))),
          unit(QStringLiteral("单位:") + vb::nzText(row.value("unitc"))) {
        const QString method = vb::nzText(row.value("method"));
        method1 = kind.methodLabel + characters(method, 0, kMethodPiece);
        method2 = QString(10, u' ') + characters(method, kMethodPiece, kMethodPiece);
    }
};

// The frame, its rules and columns and where their texts stand, in the frame's rows: the method
// fills the first two, undivided, and the columns start below it. The page and the export take it.
TableLayout sheetLayout() {
    using Align = ColumnPlacement::Align;
    const Columns c(Paper::ShortSide);
    TableLayout layout;
    layout.left = kFrameLeft;
    layout.top = kFrameTop;
    layout.pitch = kPitch;
    layout.headingRows = 3;
    layout.textOffset = 100;
    layout.headingLines = {{kFrameLeft, c.right, kHeadingTop}};
    for (double x : {2300.0, 5500.0, kNumbersLeft, c.x4, c.x5})
        layout.columnLines.push_back({x, kHeadingTop});
    layout.columns = {{Align::Centre, kCodeCentre, 0},    {Align::Left, kNameX, 0},
                      {Align::Centre, kUnitCentre, 0},    {Align::Right, c.x4, kNumberInset},
                      {Align::Right, c.x5, kNumberInset}, {Align::Right, c.right, kNumberInset}};
    return layout;
}

const std::pair<const char*, double> kColumnHeadings[] = {
    {"编号", kCodeCentre}, {"名称及规格", 3900}, {"单位", kUnitCentre}};
const char* const kNumberHeadings[] = {"数量", "单价(元)", "合价(元)"};

// The quota line in its terms, each quota reference with its coefficient and the "+" after it: a
// line of it breaks only between quotas.
QStringList quotaTerms(const QString& quota) {
    QStringList terms;
    qsizetype from = 0;
    for (qsizetype at = quota.indexOf(QStringLiteral("+[")); at >= 0;
         at = quota.indexOf(QStringLiteral("+["), at + 1)) {
        terms << quota.mid(from, at + 1 - from);
        from = at + 1;
    }
    terms << quota.mid(from);
    return terms;
}

// The title, the quota line and the unit label, each whole between the frame's sides and clear of
// the others: a long name makes the title smaller, many quotas the line smaller or over lines.
void drawHeadTexts(PageSurface& s, const Columns& c, const SheetHead& head, const QString& suffix) {
    using Align = ColumnPlacement::Align;
    const double titleBottom = kTitleY + kTitleSize * Paper::TwipsPerPoint;
    s.setFontSize(kTitleSize);
    s.setFontBold(true);
    // Centred by the number and name alone, so that " 续表" runs on to their right: in the size in
    // which it would fit on both sides, so that the title stands alike on every page.
    const double size = cellTextSize(s, kContinued + head.title + kContinued, {Align::Centre, c.pw * 0.5, 0},
                                     {kFrameLeft, c.right, kTitleY, titleBottom});
    s.setFontSize(size);
    s.text(c.pw * 0.5 - s.textWidth(head.title) * 0.5,
           kTitleY + (kTitleSize - size) * Paper::TwipsPerPoint / 2, head.title + suffix);
    s.setFontSize(11);
    s.setFontBold(false);
    drawCellTerms(s, quotaTerms(head.quota), {Align::Left, kQuotaX, 0}, kQuotaY,
                  {kFrameLeft, c.right, titleBottom, kUnitY});
    const double unitX = c.pw - 3000;
    drawCellText(s, head.unit, {Align::Left, unitX, 0}, kUnitY,
                 {unitX - (kQuotaX - kFrameLeft), c.right, kUnitY, kFrameTop}, CellContent::Figure);
}

// The head of every page: title, quota and unit labels, frame, rules, method and column headings.
// It leaves the body font and the thin pen for the lines of the page.
void drawSheetHead(PageSurface& s, const TableLayout& layout, const SheetHead& head, const QString& suffix) {
    using Align = ColumnPlacement::Align;
    const Columns c(s.pageWidth());
    drawHeadTexts(s, c, head, suffix);
    s.setPenWidth(12);
    s.drawRectangle(kFrameLeft, kFrameTop, c.right, kFrameBottom);
    s.setPenWidth(1);
    for (int k = 0; k <= kBodyRows; ++k)
        s.drawLine(kFrameLeft, kHeadingTop + kPitch * k, c.right, kHeadingTop + kPitch * k);
    for (const auto& line : layout.columnLines) s.drawLine(line.x, line.fromY, line.x, kFrameBottom);
    drawTableText(s, layout, head.method1, {Align::Left, 1700, 0}, 3200);
    drawTableText(s, layout, head.method2, {Align::Left, 1700, 0}, 3600);
    for (const auto& [text, centre] : kColumnHeadings)
        drawTableText(s, layout, QString::fromUtf8(text), {Align::Centre, centre, 0}, 4000);
    for (int k = 0; k < 3; ++k)
        drawTableText(s, layout, QString::fromUtf8(kNumberHeadings[k]),
                      {Align::Centre, c.headingCentre(k + 0.5), 0}, 4000);
}

// ---- Numbers: the stored figures are singles, so they print as a single prints.

vb::Num numberOf(const QVariant& value) {
    return vb::Num::fromVariant(value);
}

TableCell figure(const vb::Num& value, const QString& format = kAmount) {
    return value.isEmpty() ? TableCell() : TableCell::ofNumber(value.value(), format, true);
}

// A single added to a single gives a single.
vb::Num singleSum(std::initializer_list<vb::Num> parts) {
    vb::Num sum = 0.0;
    for (const vb::Num& part : parts) {
        sum = sum + part;
        if (!sum.isEmpty()) sum = vb::widenSingle(vb::toSingle(sum.value()));
    }
    return sum;
}

// A fee rate kept as a fraction, shown as a percentage with two decimals. The number behind it is
// the percentage printed, as a fraction, so that a spreadsheet shows the same figure.
TableCell percent(const vb::Num& rate) {
    if (rate.isEmpty()) return {};
    const QString shown = formatSingleNumber(rate.value() * 100, QStringLiteral("0.00"));
    return {shown + u'%', shown.toDouble() / 100, QStringLiteral("0.00%")};
}

// ---- The lines of a sheet

struct Line {
    QString code;
    QString name;
    QString unit;
    TableCell quantity;
    TableCell price;
    TableCell amount;
};

// A line as a row of the sheet's table: the texts and figures the page shows.
std::vector<TableCell> cellsOf(const Line& line) {
    return {TableCell::ofText(line.code),
            TableCell::ofText(line.name),
            TableCell::ofText(vb::trim(line.unit)),
            line.quantity,
            line.price,
            line.amount};
}

// The counted lines after the first eight: a page that is full after a line gets a new page and
// its head with " 续表" before the next line. Every line goes to `rows` too, when given.
class Pager {
  public:
    Pager(PageSurface& s, const TableLayout& layout, std::function<void(const QString&)> head,
          std::vector<std::vector<TableCell>>* rows)
        : s_(s), layout_(layout), head_(std::move(head)), rows_(rows) {}

    void fixed(int row, const Line& line) { draw(4000 + kPitch * row, line); }
    void counted(const Line& line) {
        last(line);
        ++counter_;
        if (counter_ > (page_ == 1 ? kFirstPageLines : kBodyRows)) {
            s_.newPage();
            counter_ = 1;
            base_ = kContinuationBase;
            head_(kContinued);
            ++page_;
        }
    }
    // The last line of a sheet: no test after it.
    void last(const Line& line) { draw(base_ + kPitch * counter_, line); }

  private:
    // A line whose texts stand at y, in the row below the rule just above them.
    void draw(double y, const Line& line) {
        std::vector<TableCell> cells = cellsOf(line);
        drawTableRow(s_, layout_, y - layout_.textOffset, cells);
        if (rows_) rows_->push_back(std::move(cells));
    }

    PageSurface& s_;
    const TableLayout& layout_;
    std::function<void(const QString&)> head_;
    std::vector<std::vector<TableCell>>* rows_;
    int page_ = 1;
    int counter_ = 1;
    double base_ = kFirstBase;
};

// The numbered lines of an analysis row: resource lines n, nm, nj, m, p and device-material
// lines znm, zdw, zm, znj, zp, each five values in that order.
using Slot = std::array<QVariant, 5>;

struct Analysis {
    std::array<QVariant, 4> hours, pays;
    std::vector<Slot> materials, machines, devices;
};

// The analysis row of a unit price, its first in stored order, with the lines its counts name
// (lineCounts, which keeps them within the slots the table has before they shape the statement).
// Only the fields the sheet shows are read: the row has some eight hundred. Its lines are taken
// from those read before for a run of sheets (every) when they were read for these counts.
std::optional<Analysis> readAnalysis(Database& db, const QString& table, qint16 nn, bool devices,
                                     const AnalysisSlots& room, const QHash<qint64, RowSlots>& every) {
    const QString name = Database::quoteName(table);
    const auto head =
        db.readFirst(QStringLiteral("select rowid, kindm, kindc, ") +
                         (devices ? QStringLiteral("zkindt") : QStringLiteral("0")) +
                         QStringLiteral(", day1, day2, day3, day4, pay1, pay2, pay3, pay4 from ") + name +
                         QStringLiteral(" where nn = ? collate nocase order by rowid limit 1"),
                     {nn});
    if (!head) return std::nullopt;
    const QVariantList& h = *head;
    Analysis a;
    for (size_t g = 0; g < 4; ++g) {
        a.hours[g] = h[static_cast<int>(4 + g)];
        a.pays[g] = h[static_cast<int>(8 + g)];
    }
    const LineCounts counts = lineCounts(room, h[1], h[2], h[3]);
    const auto [materials, machines, deviceCount] = counts;
    if (materials + machines + deviceCount == 0) return a;
    std::optional<QVariantList> lines;
    if (const auto read = every.find(h[0].toLongLong()); read != every.end() && read->lines == counts) {
        lines = read->values;
    } else {
        // The statements of so many lines, made once.
        static std::map<std::tuple<QString, int, int>, SlotReader> readers;
        const int resources = materials + machines;
        const auto reader =
            readers.try_emplace({table, resources, deviceCount}, table, resources, deviceCount).first;
        lines = reader->second.read(db, h[0]);
    }
    if (!lines) return std::nullopt;
    int column = 0;
    const auto take = [&](std::vector<Slot>& into, int n) {
        into.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Slot slot;
            for (QVariant& v : slot) v = std::move((*lines)[column++]);
            into.push_back(std::move(slot));
        }
    };
    take(a.materials, materials);
    take(a.machines, machines);
    take(a.devices, deviceCount);
    return a;
}

// The unit of each resource code that has a row in a material or machine table: its first row's,
// in stored order.
QHash<double, QVariant> unitsOf(Database& db, const QString& table) {
    QHash<double, QVariant> units;
    Query q = db.exec(QStringLiteral("select nn, unit from ") + Database::quoteName(table) +
                      QStringLiteral(" order by rowid"));
    while (q.next()) {
        const vb::Num code = vb::Num::fromVariant(q.value(0));
        if (!code.isEmpty() && !units.contains(code.value())) units.insert(code.value(), q.value(1));
    }
    return units;
}

// price2 of the first four rows of man; a grade the table lacks has no rate.
std::array<vb::Num, 4> labourRates(Database& db) {
    std::array<vb::Num, 4> rates;
    Query q = db.exec(QStringLiteral("select price2 from man order by rowid limit 4"));
    for (size_t g = 0; g < rates.size() && q.next(); ++g) rates[g] = numberOf(q.value(0));
    return rates;
}

// The machine units of the machine-hour costs, and for a machine they lack (its costs rebuilt
// since the unit price was calculated) the unit of the standard machine table. A percent item is
// no machine and keeps the unit of money.
QHash<double, QVariant> machineUnitsOf(const ReportContext& rc, UnitPriceKind kind) {
    QHash<double, QVariant> units = unitsOf(rc.db, QStringLiteral("tdefeiyong"));
    if (rc.shared && rc.shared->hasTable(QStringLiteral("tde"))) {
        const auto isMachine = kind == UnitPriceKind::Building ? isBuildingMachine : isInstallMachine;
        const QHash<double, QVariant> standard = unitsOf(*rc.shared, QStringLiteral("tde"));
        for (auto it = standard.begin(); it != standard.end(); ++it)
            if (!units.contains(it.key()) && it.key() == std::floor(it.key()) && std::abs(it.key()) < 1e9 &&
                isMachine(static_cast<int>(it.key())))
                units.insert(it.key(), it.value());
    }
    return units;
}

// What the sheets read besides their own rows, as it stands when they are drawn: the hourly rates
// of the four grades, the units of the resources and the line slots of the analysis table; for a
// run of every sheet, the lines of every analysis row too. A run of sheets reads it once.
struct SheetSources {
    std::array<vb::Num, 4> rates;
    QHash<double, QVariant> materialUnits, machineUnits;
    AnalysisSlots lineSlots;
    QHash<qint64, RowSlots> lines;
    SheetSources(const ReportContext& rc, UnitPriceKind kind, bool everySheet = false)
        : rates(labourRates(rc.db)),
          materialUnits(unitsOf(rc.db, QStringLiteral("jcailiao1"))),
          machineUnits(machineUnitsOf(rc, kind)),
          lineSlots(rc.db, kindOf(kind).analysisTable) {
        if (!everySheet) return;
        try {
            lines = readEveryRowSlots(rc.db, kindOf(kind).analysisTable, lineSlots,
                                      kind == UnitPriceKind::Install);
        } catch (const FileRefusedError&) {
            throw;
        } catch (const DbError&) {
            // A table without its count fields: each sheet reads its own row and tells what fails it.
        }
    }
};

// What a sheet draws from: the unit price's two rows and the sources.
struct SheetData {
    Fields result;
    Analysis analysis;
    const SheetSources& sources;

    vb::Num result_(const char* field) const { return numberOf(result.value(field)); }
    TableCell amount(const char* field) const { return figure(result_(field)); }
    Line resource(const Slot& slot, bool machine) const {
        const vb::Num code = vb::Num::fromVariant(slot[0]);
        const QHash<double, QVariant>& units = machine ? sources.machineUnits : sources.materialUnits;
        QString unit;
        if (!code.isEmpty() && units.contains(code.value())) {
            unit = vb::nzText(units.value(code.value()));
        } else {
            const double n = code.value();
            unit = !machine && n > 700 && n < 800 ? QStringLiteral("m3") : QStringLiteral("元");
        }
        return {{},
                QStringLiteral("   ") + vb::trim(vb::nzText(slot[1])),
                unit,
                figure(numberOf(slot[3])),
                figure(numberOf(slot[2])),
                figure(numberOf(slot[4]))};
    }
    Line device(const Slot& slot) const {
        return {{},
                QStringLiteral("   ") + vb::trim(vb::nzText(slot[0])),
                vb::nzText(slot[1]),
                figure(numberOf(slot[2])),
                figure(numberOf(slot[3])),
                figure(numberOf(slot[4]))};
    }
    Line labour(int grade, const char* name) const {
        const auto g = static_cast<size_t>(grade - 1);
        return {{},
                QString::fromUtf8(name),
                QStringLiteral("工时"),
                figure(numberOf(analysis.hours[g])),
                figure(sources.rates[g]),
                figure(numberOf(analysis.pays[g]))};
    }
};

Line total(const char* code, const char* name, const TableCell& amount) {
    return {QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("元"), {}, {}, amount};
}

Line fee(const char* code, const char* name, const vb::Num& base, const vb::Num& rate,
         const TableCell& amount) {
    return {QString::fromUtf8(code), QString::fromUtf8(name),
            QStringLiteral("元"),    figure(base),
            percent(rate),           amount};
}

// Lines 1 to 8 of page one, the materials, 3 机械费, the machines and the fees up to 三 企业利润,
// which both quantity forms share.
void drawResourcesAndFees(Pager& pager, const SheetData& d) {
    pager.fixed(1, total("一", "直接工程费", d.amount("pricezhijiegongcheng")));
    pager.fixed(2, total("(一)", "直接费", d.amount("pricezhijie")));
    pager.fixed(3, total("1", "人工费", d.amount("pricerengong")));
    const char* const grades[] = {"   工  长", "   高级工", "   中级工", "   初级工"};
    for (int g = 1; g <= 4; ++g) pager.fixed(3 + g, d.labour(g, grades[g - 1]));
    pager.fixed(8, total("2", "材料费", d.amount("pricecailiao")));
    for (const Slot& slot : d.analysis.materials) pager.counted(d.resource(slot, false));
    pager.counted(total("3", "机械费", d.amount("pricejixie")));
    for (const Slot& slot : d.analysis.machines) pager.counted(d.resource(slot, true));
    pager.counted(fee("(二)", "其他直接费", d.result_("pricezhijie"), d.result_("feiluqtzjf"),
                      d.amount("priceqitazhijie")));
    pager.counted(
        fee("(三)", "现场经费", d.result_("jsxc"), d.result_("feiluxcjf"), d.amount("pricexianchang")));
    pager.counted(fee("二", "间接费", d.result_("jsjj"), d.result_("feilujjf"), d.amount("pricejianjie")));
    pager.counted(fee("三", "企业利润",
                      singleSum({d.result_("pricezhijiegongcheng"), d.result_("pricejianjie")}),
                      d.result_("feilujhlr"), d.amount("pricejihualirun")));
}

void drawBuildingBody(Pager& pager, const SheetData& d) {
    drawResourcesAndFees(pager, d);
    pager.counted(fee("四", "税金",
                      singleSum({d.result_("pricezhijiegongcheng"), d.result_("pricejianjie"),
                                 d.result_("pricejihualirun")}),
                      d.result_("feilusj"), d.amount("priceshuijin")));
    pager.counted(total("五", "材料价差（含税）", d.amount("priceshashijiacha")));
    pager.counted(total("六", "合计", d.amount("price1")));
    pager.last(total("七", "单位平均", d.amount("price2")));
}

void drawInstallBody(Pager& pager, const SheetData& d) {
    drawResourcesAndFees(pager, d);
    pager.counted(total("四", "未计价装置性材料费", d.amount("pricezzcailiao")));
    for (const Slot& slot : d.analysis.devices) pager.counted(d.device(slot));
    pager.counted(fee("五", "税金",
                      singleSum({d.result_("pricezhijiegongcheng"), d.result_("pricejianjie"),
                                 d.result_("pricejihualirun"), d.result_("pricezzcailiao")}),
                      d.result_("feilusj"), d.amount("priceshuijin")));
    pager.counted(total("六", "合计", d.amount("price1")));
    pager.last(total("七", "单位平均", d.amount("price2")));
}

// The one page of a quota in rate form: the stored figures, rates included, in "0.0000".
void drawRateFormBody(Pager& pager, const SheetData& d) {
    const auto f = [&](const char* field) { return figure(d.result_(field), kRateForm); };
    const auto component = [&](const char* name, const char* rate, const char* amount) {
        return Line{
            {}, QString::fromUtf8(name), {}, f(rate), TableCell::ofNumber(1, QStringLiteral("0")), f(amount)};
    };
    const auto line = [&](const char* code, const char* name, const char* rate, const char* amount) {
        return Line{QString::fromUtf8(code),
                    QString::fromUtf8(name),
                    {},
                    rate ? f(rate) : TableCell(),
                    {},
                    f(amount)};
    };
    const Line lines[] = {
        line("一", "直接工程费", nullptr, "pricezhijiegongcheng"),
        line("(一)", "直接费", nullptr, "pricezhijie"),
        component("   人工费", "feilurengong", "pricerengong"),
        component("   材料费", "feilucailiao", "pricecailiao"),
        component("   装置性材料费", "feiluzzcailiao", "pricezzcailiao"),
        component("   机械使用费", "feilujixie", "pricejixie"),
        line("(二)", "其他直接费", "feiluqtzjf", "priceqitazhijie"),
        line("(三)", "现场经费", "feiluxcjf", "pricexianchang"),
        line("二", "间接费", "feilujjf", "pricejianjie"),
        line("三", "企业利润", "feilujhlr", "pricejihualirun"),
        line("四", "税金", "feilusj", "priceshuijin"),
        line("五", "合计", nullptr, "price1"),
        line("六", "单位平均", nullptr, "price2"),
    };
    int row = 0;
    for (const Line& l : lines) pager.fixed(++row, l);
}

// The sheet as one table for the export: its head, the column headings and every line, the
// continuation pages' lines following on without their heads.
void offerSheet(ReportContext& rc, const SheetHead& head, TableForm form) {
    const Columns c(Paper::ShortSide);
    form.title = vb::trim(head.title);
    form.notes = {head.quota};
    form.unitLabel = head.unit;
    form.headings.push_back({head.method1, 1700, 3200});
    if (!vb::trim(head.method2).isEmpty()) form.headings.push_back({head.method2, 1700, 3600});
    for (const auto& [text, centre] : kColumnHeadings)
        form.headings.push_back({QString::fromUtf8(text), centre, 4000});
    for (int k = 0; k < 3; ++k)
        form.headings.push_back({QString::fromUtf8(kNumberHeadings[k]), c.headingCentre(k + 0.5), 4000});
    offerTable(rc, sheetLayout(), form);
}

std::optional<QSqlRecord> rowOf(Database& db, const QString& table, qint16 nn) {
    const auto row = db.seekFirst(table, QStringLiteral("nn"), nn);
    return row ? std::optional(row->record) : std::nullopt;
}

// One sheet drawn from the sources given; a number that names no unit price shows the missing
// warning.
void drawSheet(ReportContext& rc, UnitPriceKind which, std::optional<qint16> nn,
               const SheetSources& sources) {
    const Kind& kind = kindOf(which);
    const auto result = nn ? rowOf(rc.db, kind.resultTable, *nn) : std::nullopt;
    const auto analysis = nn ? readAnalysis(rc.db, kind.analysisTable, *nn, which == UnitPriceKind::Install,
                                            sources.lineSlots, sources.lines)
                             : std::nullopt;
    if (!result || !analysis) {
        rc.prompter.warning(kind.boxTitle, kind.missingMessage);
        return;
    }
    const SheetData d{Fields(*result), *analysis, sources};
    PageSurface& s = rc.surface;
    const SheetHead texts(kind, d.result);
    const TableLayout layout = sheetLayout();
    const auto head = [&](const QString& suffix) { drawSheetHead(s, layout, texts, suffix); };
    TableForm form;
    s.startDoc(Orientation::Portrait);
    head(QStringLiteral(" "));
    Pager pager(s, layout, head, rc.formed ? &form.rows : nullptr);
    if (which == UnitPriceKind::Building)
        drawBuildingBody(pager, d);
    else if (d.result.value("bj").toString() == QStringLiteral("%"))
        drawRateFormBody(pager, d);
    else
        drawInstallBody(pager, d);
    s.endDoc();
    if (rc.formed) offerSheet(rc, texts, std::move(form));
}

// The sheet of one unit price, or the warning of an empty table.
void printSheet(ReportContext& rc, UnitPriceKind which, std::optional<qint16> nn) {
    const Kind& kind = kindOf(which);
    runReport(rc, kind.boxTitle, [&] {
        if (rc.db.count(kind.resultTable) == 0) {
            rc.prompter.warning(kind.boxTitle, kind.emptyMessage);
            return;
        }
        drawSheet(rc, which, nn, SheetSources(rc, which));
    });
}

}  // namespace

void PrintBuildingUnitPriceSheet(ReportContext& rc, qint16 nn) {
    printSheet(rc, UnitPriceKind::Building, nn);
}

void PrintInstallUnitPriceSheet(ReportContext& rc, qint16 nn) {
    printSheet(rc, UnitPriceKind::Install, nn);
}

void PrintUnitPriceSheet(ReportContext& rc, UnitPriceKind kind, const QVariant& number) {
    printSheet(rc, kind, unitPriceNumber(number));
}

int PrintEveryUnitPriceSheet(ReportContext& rc, UnitPriceKind kind) {
    const Kind& k = kindOf(kind);
    int sheets = 0;
    runReport(rc, k.boxTitle, [&] {
        Query q = rc.db.exec(QStringLiteral("select nn from ") + Database::quoteName(k.resultTable) +
                             QStringLiteral(" order by nn, rowid"));
        std::vector<QVariant> numbers;
        while (q.next()) numbers.push_back(q.value(0));
        if (numbers.empty()) {
            rc.prompter.warning(k.boxTitle, k.emptyMessage);
            return;
        }
        const SheetSources sources(rc, kind, true);
        // Each sheet on its own: one that fails shows why, and the next is drawn.
        for (const QVariant& number : numbers) {
            runReport(rc, k.boxTitle, [&] { drawSheet(rc, kind, unitPriceNumber(number), sources); });
            ++sheets;
        }
    });
    return sheets;
}

void PrintBuildingUnitPriceSheets(ReportContext& rc) {
    PrintEveryUnitPriceSheet(rc, UnitPriceKind::Building);
}

void PrintInstallUnitPriceSheets(ReportContext& rc) {
    PrintEveryUnitPriceSheet(rc, UnitPriceKind::Install);
}

}  // namespace zv

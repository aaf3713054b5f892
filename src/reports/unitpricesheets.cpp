#include "reports/unitpricesheets.h"

#include <QSqlQuery>
#include <array>
#include <functional>

#include "common/database.h"
#include "common/prompter.h"
#include "common/vbnum.h"

namespace zv {

namespace {

// ---- The page frame: every position in twips from the paper's top-left corner.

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

// Characters of a text, a character outside the basic plane counting one as well.
QString characters(const QString& text, int from, int count) {
    const QList<uint> all = text.toUcs4();
    if (from >= all.size()) return {};
    const QList<uint> piece = all.mid(from, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(piece.constData()), piece.size());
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

// The head of every page: title, quota and unit labels, frame, rules, method and column headings.
// It leaves the body font and the thin pen for the lines of the page.
void drawSheetHead(PageSurface& s, const Kind& kind, const QSqlRecord& row, const QString& suffix) {
    const Columns c(s.pageWidth());
    s.setFontSize(14);
    s.setFontBold(true);
    const QString title = vb::str(vb::nz(row.value(QStringLiteral("nn")))) + QStringLiteral("  ") +
                          vb::nzText(row.value(QStringLiteral("name")));
    // Centred by the number and name alone, so that " 续表" runs on to their right.
    s.text(c.pw * 0.5 - s.textWidth(title) * 0.5, 1800, title + suffix);
    s.setFontSize(11);
    s.setFontBold(false);
    s.text(1600, 2400, QStringLiteral("定额及系数:") + vb::nzText(row.value(QStringLiteral("dinge"))));
    s.text(c.pw - 3000, 2800, QStringLiteral("单位:") + vb::nzText(row.value(QStringLiteral("unitc"))));
    s.setPenWidth(12);
    s.drawRectangle(kFrameLeft, kFrameTop, c.right, kFrameBottom);
    s.setPenWidth(1);
    for (int k = 0; k <= kBodyRows; ++k)
        s.drawLine(kFrameLeft, kHeadingTop + kPitch * k, c.right, kHeadingTop + kPitch * k);
    for (double x : {2300.0, 5500.0, kNumbersLeft, c.x4, c.x5}) s.drawLine(x, kHeadingTop, x, kFrameBottom);
    const QString method = vb::nzText(row.value(QStringLiteral("method")));
    s.text(1700, 3200, kind.methodLabel + characters(method, 0, kMethodPiece));
    s.text(1700, 3600, QString(10, u' ') + characters(method, kMethodPiece, kMethodPiece));
    const std::pair<const char*, double> headings[] = {{"编号", kCodeCentre},
                                                       {"名称及规格", 3900},
                                                       {"单位", kUnitCentre},
                                                       {"数量", c.headingCentre(0.5)},
                                                       {"单价(元)", c.headingCentre(1.5)},
                                                       {"合价(元)", c.headingCentre(2.5)}};
    for (const auto& [text, centre] : headings) drawCentredText(s, QString::fromUtf8(text), centre, 4000);
}

// ---- Numbers: the stored figures are singles, so they print as a single prints.

vb::Num numberOf(const QVariant& value) {
    return vb::Num::fromVariant(value);
}

QString figure(const vb::Num& value, const QString& format = kAmount) {
    return value.isEmpty() ? QString() : formatSingleNumber(value.value(), format);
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

// A fee rate kept as a fraction, shown as a percentage with two decimals.
QString percent(const vb::Num& rate) {
    if (rate.isEmpty()) return {};
    return vb::formatSingle(vb::toSingle(rate.value() * 100), QStringLiteral("0.00")) + u'%';
}

// ---- The lines of a sheet

struct Line {
    QString code;
    QString name;
    QString unit;
    QString quantity;
    QString price;
    QString amount;
};

void drawLine(PageSurface& s, const Columns& c, double y, const Line& line) {
    if (!line.code.isEmpty()) drawCentredText(s, line.code, kCodeCentre, y);
    s.text(kNameX, y, line.name);
    const QString unit = vb::trim(line.unit);
    if (!unit.isEmpty()) drawCentredText(s, unit, kUnitCentre, y);
    const std::pair<const QString*, double> numbers[] = {
        {&line.quantity, c.x4}, {&line.price, c.x5}, {&line.amount, c.right}};
    for (const auto& [text, right] : numbers)
        if (!text->isEmpty()) drawRightAlignedText(s, *text, right, y, kNumberInset);
}

// The counted lines after the first eight: a page that is full after a line gets a new page and
// its head with " 续表" before the next line.
class Pager {
  public:
    Pager(PageSurface& s, std::function<void(const QString&)> head)
        : s_(s), columns_(s.pageWidth()), head_(std::move(head)) {}

    void fixed(int row, const Line& line) { drawLine(s_, columns_, 4000 + kPitch * row, line); }
    void counted(const Line& line) {
        last(line);
        ++counter_;
        if (counter_ > (page_ == 1 ? kFirstPageLines : kBodyRows)) {
            s_.newPage();
            counter_ = 1;
            base_ = kContinuationBase;
            head_(QStringLiteral(" 续表"));
            ++page_;
        }
    }
    // The last line of a sheet: no test after it.
    void last(const Line& line) { drawLine(s_, columns_, base_ + kPitch * counter_, line); }

  private:
    PageSurface& s_;
    Columns columns_;
    std::function<void(const QString&)> head_;
    int page_ = 1;
    int counter_ = 1;
    double base_ = kFirstBase;
};

// What every sheet reads: the unit price's two rows, the hourly rates of the four grades as
// they stand now, and the units of the resources.
struct SheetData {
    Database& db;
    QSqlRecord result;
    QSqlRecord analysis;
    std::array<vb::Num, 4> rates;

    vb::Num result_(const char* field) const { return numberOf(result.value(QString::fromLatin1(field))); }
    vb::Num analysis_(const QString& field) const { return numberOf(analysis.value(field)); }
    QString amount(const char* field) const { return figure(result_(field)); }

    // The number of numbered lines a count names, within the slots the row has: an empty count
    // is 0, and a count beyond the slots draws the slots there are.
    int lineCount(const char* countField, const QString& firstField, int from = 0) const {
        const int count = static_cast<int>(vb::nz(analysis.value(QString::fromLatin1(countField))));
        int n = 0;
        while (n < count && analysis.indexOf(firstField + QString::number(from + n + 1)) >= 0) ++n;
        return n;
    }
    Line resource(int i, bool machine) const {
        const QString k = QString::number(i);
        const QVariant code = analysis.value(QStringLiteral("n") + k);
        QString unit;
        if (const auto row =
                db.seekFirst(machine ? QStringLiteral("tdefeiyong") : QStringLiteral("jcailiao1"),
                             QStringLiteral("nn"), code)) {
            unit = vb::nzText(row->value(QStringLiteral("unit")));
        } else {
            const double n = vb::nz(code);
            unit = !machine && n > 700 && n < 800 ? QStringLiteral("m3") : QStringLiteral("元");
        }
        return {{},
                QStringLiteral("   ") + vb::trim(vb::nzText(analysis.value(QStringLiteral("nm") + k))),
                unit,
                figure(analysis_(QStringLiteral("m") + k)),
                figure(analysis_(QStringLiteral("nj") + k)),
                figure(analysis_(QStringLiteral("p") + k))};
    }
    Line labour(int grade, const char* name) const {
        const QString g = QString::number(grade);
        return {{},
                QString::fromUtf8(name),
                QStringLiteral("工时"),
                figure(analysis_(QStringLiteral("day") + g)),
                figure(rates[static_cast<size_t>(grade - 1)]),
                figure(analysis_(QStringLiteral("pay") + g))};
    }
};

Line total(const char* code, const char* name, const QString& amount) {
    return {QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("元"), {}, {}, amount};
}

Line fee(const char* code, const char* name, const vb::Num& base, const vb::Num& rate,
         const QString& amount) {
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
    const int materials = d.lineCount("kindm", QStringLiteral("n"));
    for (int i = 1; i <= materials; ++i) pager.counted(d.resource(i, false));
    pager.counted(total("3", "机械费", d.amount("pricejixie")));
    const int machines = d.lineCount("kindc", QStringLiteral("n"), materials);
    for (int i = materials + 1; i <= materials + machines; ++i) pager.counted(d.resource(i, true));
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
    const int devices = d.lineCount("zkindt", QStringLiteral("zn"));
    for (int k = 1; k <= devices; ++k) {
        const QString n = QString::number(k);
        pager.counted(
            {{},
             QStringLiteral("   ") + vb::trim(vb::nzText(d.analysis.value(QStringLiteral("znm") + n))),
             vb::nzText(d.analysis.value(QStringLiteral("zdw") + n)),
             figure(d.analysis_(QStringLiteral("zm") + n)),
             figure(d.analysis_(QStringLiteral("znj") + n)),
             figure(d.analysis_(QStringLiteral("zp") + n))});
    }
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
        return Line{{}, QString::fromUtf8(name), {}, f(rate), QStringLiteral("1"), f(amount)};
    };
    const auto line = [&](const char* code, const char* name, const char* rate, const char* amount) {
        return Line{
            QString::fromUtf8(code), QString::fromUtf8(name), {}, rate ? f(rate) : QString(), {}, f(amount)};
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

// price2 of the first four rows of man; a grade the table lacks has no rate.
std::array<vb::Num, 4> labourRates(Database& db) {
    std::array<vb::Num, 4> rates;
    QSqlQuery q = db.exec(QStringLiteral("select price2 from man order by rowid limit 4"));
    for (size_t g = 0; g < rates.size() && q.next(); ++g) rates[g] = numberOf(q.value(0));
    return rates;
}

std::optional<QSqlRecord> rowOf(Database& db, const QString& table, qint16 nn) {
    const auto row = db.seekFirst(table, QStringLiteral("nn"), nn);
    return row ? std::optional(row->record) : std::nullopt;
}

void printSheet(ReportContext& rc, UnitPriceKind which, std::optional<qint16> nn) {
    const Kind& kind = kindOf(which);
    runReport(rc, kind.boxTitle, [&] {
        SheetData d{rc.db, {}, {}, labourRates(rc.db)};
        if (rc.db.count(kind.resultTable) == 0) {
            rc.prompter.warning(kind.boxTitle, kind.emptyMessage);
            return;
        }
        const auto result = nn ? rowOf(rc.db, kind.resultTable, *nn) : std::nullopt;
        const auto analysis = nn ? rowOf(rc.db, kind.analysisTable, *nn) : std::nullopt;
        if (!result || !analysis) {
            rc.prompter.warning(kind.boxTitle, kind.missingMessage);
            return;
        }
        d.result = *result;
        d.analysis = *analysis;
        PageSurface& s = rc.surface;
        const auto head = [&](const QString& suffix) { drawSheetHead(s, kind, d.result, suffix); };
        s.startDoc(Orientation::Portrait);
        head(QStringLiteral(" "));
        Pager pager(s, head);
        if (which == UnitPriceKind::Building)
            drawBuildingBody(pager, d);
        else if (d.result.value(QStringLiteral("bj")).toString() == QStringLiteral("%"))
            drawRateFormBody(pager, d);
        else
            drawInstallBody(pager, d);
        s.endDoc();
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
    std::optional<qint16> nn;
    double value = 0;
    if (number.isValid() && !number.isNull() && vb::parseNumber(number.toString(), &value) &&
        value == static_cast<double>(static_cast<qint64>(value)) && value >= -32768 && value <= 32767)
        nn = static_cast<qint16>(value);
    printSheet(rc, kind, nn);
}

}  // namespace zv

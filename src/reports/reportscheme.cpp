#include "reports/reportscheme.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "common/database.h"
#include "common/estimateoptions.h"
#include "common/prompter.h"
#include "common/vbnum.h"

namespace zv {

ReportOptions reportOptionsOf(const EstimateOptions& options) {
    return {static_cast<qint16>(options.amountsInTenThousands() ? 2 : 1), options.amountFormat()};
}

ReportOptions readReportOptions(Database& db) {
    return reportOptionsOf(readEstimateOptions(db));
}

std::exception_ptr DrawFromOneState(Database& project, Database* shared, Prompter& prompter,
                                    PageSurface& surface, const std::function<void(ReportContext&)>& draw) {
    std::exception_ptr told;
    try {
        ReadOneState(project, shared, [&](Database& state) {
            ReportContext rc{state, prompter, surface};
            rc.shared = shared;
            const auto noted = qScopeGuard([&] { told = rc.failure; });
            draw(rc);
        });
    } catch (const std::exception&) {
        // The end of a read a report's failure ended is that failure, told already; any other failure
        // of the end is the caller's to tell.
        if (!told || std::current_exception() != told) throw;
    }
    return told;
}

namespace {

void requireFinite(double value) {
    if (!std::isfinite(value)) throw ReportSourceError(QStringLiteral("中有不是有限数的金额"));
}

}  // namespace

QString formatNumber(double value, const QString& format) {
    requireFinite(value);
    return format.isEmpty() ? vb::cstr(value) : vb::format(value, format);
}

QString formatSingleNumber(double value, const QString& format) {
    requireFinite(value);
    const float single = vb::toSingle(value);
    return format.isEmpty() ? vb::cstrSingle(single) : vb::formatSingle(single, format);
}

namespace {

std::optional<double> shownAmount(const QVariant& value, const ReportOptions& options) {
    const vb::Num amount = vb::Num::fromVariant(value);
    if (amount.isEmpty()) return std::nullopt;
    return options.unitFlag == 1 ? amount.value() : amount.value() / 10000.0;
}

}  // namespace

QString formatReportAmount(const QVariant& value, const ReportOptions& options, bool single) {
    const std::optional<double> shown = shownAmount(value, options);
    if (!shown) return {};
    return single ? formatSingleNumber(*shown, options.numberFormat)
                  : formatNumber(*shown, options.numberFormat);
}

namespace {

// Where the character n characters on from index `at` starts.
qsizetype charactersOn(const QString& text, qsizetype at, qsizetype n) {
    for (; n > 0 && at < text.size(); --n)
        at +=
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return at;
}

}  // namespace

QString characters(const QString& text, int from, int count) {
    const qsizetype begin = charactersOn(text, 0, std::max(from, 0));
    if (count < 0) return text.mid(begin);
    return text.mid(begin, charactersOn(text, begin, count) - begin);
}

QString cellText(const QVariant& value, int length) {
    const QString text = vb::trim(vb::nzText(value));
    return length < 0 ? text : characters(text, 0, length);
}

QString readStageWord(Database& db) {
    const std::vector<Row> rows = db.readAll(QStringLiteral("shuxing"));
    if (rows.empty()) return {};
    return vb::nzText(rows.front().value(QStringLiteral("jieduan")));
}

QString estimateTitle(const QString& word, const QString& stageWord) {
    return vb::trim(word + stageWord + QStringLiteral("表"));
}

std::optional<std::vector<QSqlRecord>> openReportRecords(ReportContext& rc, const QString& table,
                                                         const QString& sql, const QString& emptyMessage,
                                                         const QString& boxTitle) {
    if (!rc.db.hasTable(table)) throw ReportSourceError(QStringLiteral("没有这个表: ") + table);
    Query query = rc.db.exec(sql);
    std::vector<QSqlRecord> rows;
    while (query.next()) rows.push_back(query.record());
    if (rows.empty()) {
        rc.prompter.warning(boxTitle, emptyMessage);
        return std::nullopt;
    }
    return rows;
}

void drawReportTitle(PageSurface& surface, const QString& text, double y) {
    surface.setFontSize(14);
    surface.setFontBold(true);
    surface.text(surface.pageWidth() * 0.5 - surface.textWidth(text) * 0.5, y, text);
}

namespace {

using Align = ColumnPlacement::Align;

// A text at full size keeps at least the least inset from the line it is not set against, since
// this face's minus and digits have almost no side bearing and a figure nearer its rule reads as
// part of it; a centred one keeps the clearance from both. One that does not is fitted to keep from
// the other line the inset it keeps from its own (at least the least, at most the widest), or when
// centred the centred inset from both.
constexpr double kLeastInset = 40;
constexpr double kWidestInset = 100;
constexpr double kClearance = 10;
constexpr double kCentredInset = 50;
// Words are not made smaller than this; past it they go on over lines.
constexpr double kSmallestWords = 6;
// The most lines words are broken into, and the room they keep from the cell's top and bottom.
constexpr int kMostLines = 8;
constexpr double kLinesInset = 20;
// The least size a figure is drawn in, so that the search for its size ends.
constexpr double kLeastSize = 1.0 / Paper::TwipsPerPoint;

// The width a text has at its place within its cell, at full size or fitted.
double roomOf(const ColumnPlacement& place, const CellBox& cell, bool fitted) {
    const auto far = [&](double near) {
        return fitted ? std::clamp(near, kLeastInset, kWidestInset) : kLeastInset;
    };
    switch (place.align) {
        case Align::Left:
            return cell.right - far(std::max(place.x - cell.left, 0.0)) - place.x;
        case Align::Right: {
            const double end = place.x - place.inset;
            return end - cell.left - far(std::max(cell.right - end, 0.0));
        }
        case Align::Centre:
            break;
    }
    return 2 * (std::min(place.x - cell.left, cell.right - place.x) - (fitted ? kCentredInset : kClearance));
}

double leftEdge(const ColumnPlacement& place, double width) {
    switch (place.align) {
        case Align::Left:
            return place.x;
        case Align::Right:
            return place.x - width - place.inset;
        case Align::Centre:
            break;
    }
    return place.x - width / 2;
}

// The largest size in whole twentieths of a point, at most `from`, at which every line is no wider
// than room, the widest being `widest` in the surface's font; each line's width at that size into
// widths. The widths scale with the size (the face is drawn unhinted, each advance within 1/64 of
// its pixel, a twip), so the first guess mostly holds; the measure decides, unless the lines stand
// at a place their widths do not move and the guess keeps clear of that rounding at both sizes.
double fittingSize(PageSurface& s, const QStringList& lines, double widest, double from, double room,
                   bool placedByWidth, std::vector<double>& widths) {
    const double base = s.font().size;
    double size = std::min(from, widest > 0 ? base * std::max(room, 0.0) / widest : from);
    size = std::max(std::floor(size * Paper::TwipsPerPoint + 1e-9) / Paper::TwipsPerPoint, kLeastSize);
    if (!placedByWidth) {
        qsizetype longest = 0;
        for (const QString& line : lines) longest = std::max(longest, line.size());
        const double scaled = widest * size / base;
        if (scaled + static_cast<double>(longest) / 32 <= room) {
            widths.assign(static_cast<size_t>(lines.size()), scaled);
            return size;
        }
    }
    for (;;) {
        s.setFontSize(size);
        widths.clear();
        bool fits = true;
        for (const QString& line : lines) {
            widths.push_back(s.textWidth(line));
            fits = fits && widths.back() <= room;
        }
        if (fits || size <= kLeastSize) break;
        size = std::max(size - kLeastSize, kLeastSize);
    }
    s.setFontSize(base);
    return size;
}

// The size a text stands in on one line at its place: its own where it keeps clear of the cell's
// lines, else just small enough to fit; its width at that size into width.
double oneLineSize(PageSurface& s, const QString& text, const ColumnPlacement& place, const CellBox& cell,
                   double& width) {
    const double base = s.font().size;
    width = s.textWidth(text);
    if (width <= roomOf(place, cell, false)) return base;
    std::vector<double> widths;
    const double size =
        fittingSize(s, {text}, width, base, roomOf(place, cell, true), place.align != Align::Left, widths);
    width = widths.front();
    return size;
}

bool isOneOf(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}

bool isOperator(char32_t c) {
    return isOneOf(c, U"+-*/\\^=<>&×÷");
}

bool isOpening(char32_t c) {
    return isOneOf(c, U"([{（［｛【〔《");
}

// Marks that close what stands before them: a line never begins with one.
bool isClosing(char32_t c) {
    return isOneOf(c, U")]}）］｝】〕》,，、;；:：。!！?？%％");
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\u3000';
}

// A character of a CJK name: a line may begin before or after it.
bool isWide(char32_t c) {
    return c >= 0x2E80 && !QChar::isDigit(c);
}

// The places a text may go on to a next line, as indexes of the text: after an operator, a closing
// bracket, a comma or a space, and between the characters of a CJK name; never inside a number
// (its digits and point, and an exponent or a sign written with it), never after an opening
// bracket nor before a closing mark.
std::vector<qsizetype> lineBreaksOf(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    const auto n = codes.size();
    std::vector<qsizetype> units;  // where each character starts in the text
    units.reserve(static_cast<size_t>(n) + 1);
    qsizetype at = 0;
    for (const uint code : codes) {
        units.push_back(at);
        at += QChar::requiresSurrogates(code) ? 2 : 1;
    }
    const auto c = [&](qsizetype i) { return static_cast<char32_t>(codes[i]); };
    const auto digit = [&](qsizetype i) { return i < n && QChar::isDigit(c(i)); };
    // The number each character belongs to, -1 for none.
    std::vector<int> number(static_cast<size_t>(n), -1);
    int numbers = 0;
    for (qsizetype i = 0; i < n;) {
        if (!digit(i) && !(c(i) == U'.' && digit(i + 1))) {
            ++i;
            continue;
        }
        qsizetype from = i, to = i;
        while (digit(to) || (to < n && c(to) == U'.')) ++to;
        if (to < n && (c(to) == U'E' || c(to) == U'e')) {
            qsizetype e = to + 1;
            if (e < n && (c(e) == U'+' || c(e) == U'-')) ++e;
            if (digit(e))
                for (to = e; digit(to);) ++to;
        }
        // A sign at the start or after an operator, a bracket, a comma or a space is the number's.
        if (from > 0 && (c(from - 1) == U'+' || c(from - 1) == U'-') &&
            (from == 1 || isOperator(c(from - 2)) || isOpening(c(from - 2)) || isSpace(c(from - 2)) ||
             isOneOf(c(from - 2), U",，、;；:：")))
            --from;
        for (qsizetype k = from; k < to; ++k) number[static_cast<size_t>(k)] = numbers;
        ++numbers;
        i = to;
    }
    std::vector<qsizetype> breaks;
    for (qsizetype i = 1; i < n; ++i) {
        const char32_t before = c(i - 1), after = c(i);
        const int inNumber = number[static_cast<size_t>(i)];
        if ((inNumber >= 0 && inNumber == number[static_cast<size_t>(i - 1)]) || isClosing(after) ||
            isOpening(before))
            continue;
        if (isOperator(before) || isOneOf(before, U")]}）］｝】〕》,，、;；:：") || isSpace(before) ||
            isWide(before) || isWide(after))
            breaks.push_back(units[static_cast<size_t>(i)]);
    }
    return breaks;
}

// A text over lines, broken where it may be: for each count of lines up to the most, the breaks that
// make the widest line as narrow as it can be.
class LineBreaking {
  public:
    LineBreaking(PageSurface& s, const QString& text) : LineBreaking(s, text, lineBreaksOf(text)) {}
    // Broken only at the places given, in order.
    LineBreaking(PageSurface& s, const QString& text, const std::vector<qsizetype>& breaks) : text_(text) {
        at_.push_back(0);
        for (qsizetype b : breaks) at_.push_back(b);
        at_.push_back(text.size());
        // The width of the text before each place, from the widths of its pieces.
        width_.push_back(0);
        for (size_t k = 1; k < at_.size(); ++k)
            width_.push_back(width_.back() + s.textWidth(text.mid(at_[k - 1], at_[k] - at_[k - 1])));
        const size_t places = at_.size();
        widest_.assign(kMostLines + 1, std::vector<double>(places, kNone));
        from_.assign(kMostLines + 1, std::vector<size_t>(places, 0));
        for (size_t j = 1; j < places; ++j) widest_[1][j] = width_[j];
        for (int k = 2; k <= kMostLines; ++k)
            for (size_t j = 1; j < places; ++j)
                for (size_t i = 1; i < j; ++i) {
                    const double widest = std::max(widest_[k - 1][i], width_[j] - width_[i]);
                    if (widest < widest_[k][j]) {
                        widest_[k][j] = widest;
                        from_[k][j] = i;
                    }
                }
    }

    // The text in n lines, together the text; fewer when it has fewer places to break.
    QStringList lines(int n) const {
        const size_t last = at_.size() - 1;
        while (n > 1 && widest_[n][last] == kNone) --n;
        QStringList lines;
        for (size_t j = last; n >= 1; --n) {
            const size_t i = n > 1 ? from_[n][j] : 0;
            lines.prepend(text_.mid(at_[i], at_[j] - at_[i]));
            j = i;
        }
        return lines;
    }

  private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    const QString& text_;
    std::vector<qsizetype> at_;  // the text's start, the places it may break, its end
    std::vector<double> width_;
    // For k lines ending at place j: the widest of them, and where the last begins.
    std::vector<std::vector<double>> widest_;
    std::vector<std::vector<size_t>> from_;
};

}  // namespace

void drawCellText(PageSurface& s, const QString& text, const ColumnPlacement& place, double y,
                  const CellBox& cell, CellContent content) {
    if (text.isEmpty()) return;
    const double base = s.font().size;
    const double fits = roomOf(place, cell, false);
    // A left-aligned plain text that fits by its bound needs no measure.
    if (place.align == Align::Left && !s.font().bold && s.textWidthBound(text) <= fits) {
        s.text(place.x, y, text);
        return;
    }
    double width = 0;
    double size = oneLineSize(s, text, place, cell, width);
    if (size >= base) {
        s.text(leftEdge(place, width), y, text);
        return;
    }
    const double room = roomOf(place, cell, true);
    std::vector<double> widths{width};
    QStringList lines{text};
    const bool placedByWidth = place.align != Align::Left;
    if (content == CellContent::Words && size < kSmallestWords) {
        // Over lines, in the size that lets the most of them fit the cell's height and width.
        const double height = cell.bottom - cell.top - 2 * kLinesInset;
        std::vector<double> fewestWidths;
        QStringList fewest;
        double fewestSize = size;
        const LineBreaking breaking(s, text);
        for (int n = 2; n <= kMostLines && fewestSize < kSmallestWords; ++n) {
            const QStringList broken = breaking.lines(n);
            if (broken.size() < n) break;
            const double tallest = std::max(height / n / Paper::TwipsPerPoint, kLeastSize);
            double widest = 0;
            for (const QString& line : broken) widest = std::max(widest, s.textWidth(line));
            std::vector<double> brokenWidths;
            const double brokenSize =
                fittingSize(s, broken, widest, std::min(base, tallest), room, placedByWidth, brokenWidths);
            if (brokenSize > fewestSize) {
                fewest = broken;
                fewestSize = brokenSize;
                fewestWidths = std::move(brokenWidths);
            }
        }
        if (!fewest.isEmpty()) {
            lines = fewest;
            size = fewestSize;
            widths = std::move(fewestWidths);
        }
    }
    // The lines stand about the middle of the text they replace, within the cell's height.
    const double lineHeight = size * Paper::TwipsPerPoint;
    const double block = lineHeight * static_cast<double>(lines.size());
    double top = y + (base * Paper::TwipsPerPoint - block) / 2;
    if (lines.size() > 1)
        top = std::clamp(top, cell.top + kLinesInset,
                         std::max(cell.top + kLinesInset, cell.bottom - kLinesInset - block));
    s.setFontSize(size);
    for (qsizetype i = 0; i < lines.size(); ++i)
        s.text(leftEdge(place, widths[static_cast<size_t>(i)]), top + lineHeight * static_cast<double>(i),
               lines[i]);
    s.setFontSize(base);
}

TableCell TableCell::ofNumber(std::optional<double> value, const QString& format, bool single) {
    if (!value) return {};
    return {single ? formatSingleNumber(*value, format) : formatNumber(*value, format), value, format};
}

TableCell TableCell::ofAmount(const QVariant& value, const ReportOptions& options, bool single) {
    const std::optional<double> shown = shownAmount(value, options);
    if (!shown) return {};
    return {formatReportAmount(value, options, single), shown, options.numberFormat};
}

CellBox tableCellAt(const TableLayout& l, double x, double y) {
    const double T = l.top;
    const double P = l.pitch;
    const double below = T + P * l.headingRows;
    CellBox cell{l.left, l.right(), T, below};
    // Below the headings every row is a cell's height; the frame's bottom is the last row's.
    if (y >= below) {
        cell.top = T + P * std::floor((y - T) / P);
        cell.bottom = cell.top + P;
    }
    for (const auto& line : l.columnLines) {
        if (line.fromY > y) continue;
        if (line.x <= x)
            cell.left = std::max(cell.left, line.x);
        else
            cell.right = std::min(cell.right, line.x);
    }
    for (const auto& line : l.headingLines) {
        if (x < line.x1 || x > line.x2) continue;
        if (line.y <= y)
            cell.top = std::max(cell.top, line.y);
        else
            cell.bottom = std::min(cell.bottom, line.y);
    }
    return cell;
}

void drawTableText(PageSurface& surface, const TableLayout& layout, const QString& text,
                   const ColumnPlacement& place, double y, CellContent content) {
    if (text.isEmpty()) return;
    // The point the text stands on: just inside its edge at its place, half its height down.
    const double x = place.align == Align::Right ? place.x - place.inset - 1 : place.x;
    const CellBox cell = tableCellAt(layout, x, y + surface.font().size * Paper::TwipsPerPoint / 2);
    drawCellText(surface, text, place, y, cell, content);
}

void drawTableRow(PageSurface& surface, const TableLayout& layout, double rowTop,
                  const std::vector<TableCell>& cells) {
    const double y = rowTop + layout.textOffset;
    for (size_t c = 0; c < cells.size() && c < layout.columns.size(); ++c)
        drawTableText(surface, layout, cells[c].text, layout.columns[c], y,
                      cells[c].number ? CellContent::Figure : CellContent::Words);
}

double equalColumnX(double x0, double right, int n, double k) {
    return x0 + k * (right - x0) / n;
}

void drawTableReport(PageSurface& surface, const TableLayout& layout, const TableForm& form) {
    const double L = layout.left;
    const double R = layout.right();
    const double T = layout.top;
    const double P = layout.pitch;
    const int H = layout.headingRows;
    surface.startDoc(layout.orientation);
    size_t next = 0;
    size_t remaining = form.rows.size();
    while (remaining > 0) {
        drawReportTitle(surface, form.title, layout.titleY);
        surface.setFontSize(layout.bodySize);
        surface.setFontBold(false);
        if (!form.unitLabel.isEmpty()) {
            const double x =
                layout.unitRightAligned ? layout.unitX - surface.textWidth(form.unitLabel) : layout.unitX;
            surface.text(x, layout.unitY, form.unitLabel);
        }
        const size_t rows = std::min(remaining, static_cast<size_t>(layout.rowsPerPage));
        const int frameRows = layout.frameRows > 0 ? layout.frameRows : static_cast<int>(rows);
        const double B = T + P * (frameRows + H);
        surface.setPenWidth(12);
        surface.drawRectangle(L, T, R, B);
        surface.setPenWidth(1);
        for (int k = H; k <= frameRows + H - 1; ++k) surface.drawLine(L, T + P * k, R, T + P * k);
        for (const auto& line : layout.headingLines) surface.drawLine(line.x1, line.y, line.x2, line.y);
        for (const auto& line : layout.columnLines) surface.drawLine(line.x, line.fromY, line.x, B);
        for (const TableHeading& h : form.headings)
            drawTableText(surface, layout, h.text, {ColumnPlacement::Align::Centre, h.centre, 0}, h.y);
        for (size_t i = 1; i <= rows; ++i, ++next)
            drawTableRow(surface, layout, T + P * (H + static_cast<double>(i) - 1), form.rows[next]);
        remaining -= rows;
        if (remaining != 0) surface.newPage();
    }
    surface.endDoc();
}

void offerTable(ReportContext& rc, const TableLayout& layout, const TableForm& form) {
    if (rc.formed) rc.formed->push_back({form, layout});
}

void drawFormedTable(ReportContext& rc, const TableLayout& layout, const TableForm& form) {
    offerTable(rc, layout, form);
    drawTableReport(rc.surface, layout, form);
}

void reportFailed(ReportContext& rc, const QString& boxTitle, const std::exception_ptr& failure) {
    rc.surface.abandonDoc();
    if (!rc.failure) rc.failure = failure;
    QString text = boxTitle + QStringLiteral("出错! ");
    try {
        std::rethrow_exception(failure);
    } catch (const ReportSourceError& e) {
        text += QStringLiteral("文件 %1 %2。")
                    .arg(QDir::toNativeSeparators(rc.db.path()), QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        text += QString::fromStdString(e.what());
    } catch (...) {
    }
    rc.prompter.critical(boxTitle, text);
}

double cellTextSize(PageSurface& s, const QString& text, const ColumnPlacement& place, const CellBox& cell) {
    double width = 0;
    return oneLineSize(s, text, place, cell, width);
}

void drawCellTerms(PageSurface& s, const QStringList& terms, const ColumnPlacement& place, double y,
                   const CellBox& cell) {
    const QString text = terms.join(QString());
    if (terms.size() < 2) {
        drawCellText(s, text, place, y, cell, CellContent::Figure);
        return;
    }
    const double base = s.font().size;
    QStringList lines{text};
    double size = cellTextSize(s, text, place, cell);
    // Below the least size of words, over the lines that let them be largest: more lines while the
    // cell's height leaves room for a larger size.
    const double room = roomOf(place, cell, true);
    const double height = cell.bottom - cell.top - 2 * kLinesInset;
    const bool over = size < kSmallestWords;
    // Broken between its terms alone.
    std::vector<qsizetype> between;
    for (qsizetype at = 0, k = 0; over && k + 1 < terms.size(); ++k) between.push_back(at += terms[k].size());
    std::optional<LineBreaking> breaking;
    if (over) breaking.emplace(s, text, between);
    for (int n = 2; over && n <= kMostLines && height / n / Paper::TwipsPerPoint > size; ++n) {
        const QStringList broken = breaking->lines(n);
        if (broken.size() < n) break;
        double widest = 0;
        for (const QString& line : broken) widest = std::max(widest, s.textWidth(line));
        std::vector<double> widths;
        const double tallest = std::max(height / n / Paper::TwipsPerPoint, kLeastSize);
        const double brokenSize =
            fittingSize(s, broken, widest, std::min(base, tallest), room, place.align != Align::Left, widths);
        if (brokenSize > size) {
            lines = broken;
            size = brokenSize;
        }
    }
    if (lines.size() == 1) {
        drawCellText(s, text, place, y, cell, CellContent::Figure);
        return;
    }
    // The lines stand about the middle of the text they replace, within the cell's height; each fits
    // its place at this size, so drawCellText puts it there as it is.
    const double lineHeight = size * Paper::TwipsPerPoint;
    const double block = lineHeight * static_cast<double>(lines.size());
    const double top = std::clamp(y + (base * Paper::TwipsPerPoint - block) / 2, cell.top + kLinesInset,
                                  std::max(cell.top + kLinesInset, cell.bottom - kLinesInset - block));
    s.setFontSize(size);
    for (qsizetype i = 0; i < lines.size(); ++i)
        drawCellText(s, lines[i], place, top + lineHeight * static_cast<double>(i), cell,
                     CellContent::Figure);
    s.setFontSize(base);
}

}  // namespace zv

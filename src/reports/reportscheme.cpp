#include "reports/reportscheme.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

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

void drawCentredText(PageSurface& surface, const QString& text, double centre, double y) {
    surface.text(centre - surface.textWidth(text) / 2, y, text);
}

void drawRightAlignedText(PageSurface& surface, const QString& text, double right, double y, double inset) {
    surface.text(right - surface.textWidth(text) - inset, y, text);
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

double TableLayout::right() const {
    return (orientation == Orientation::Landscape ? Paper::LongSide : Paper::ShortSide) - left;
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
        for (const TableHeading& h : form.headings) drawCentredText(surface, h.text, h.centre, h.y);
        for (size_t i = 1; i <= rows; ++i, ++next) {
            const double y = T + layout.textOffset + P * (H + static_cast<double>(i) - 1);
            const std::vector<TableCell>& cells = form.rows[next];
            for (size_t c = 0; c < cells.size() && c < layout.columns.size(); ++c) {
                const ColumnPlacement& place = layout.columns[c];
                const QString& text = cells[c].text;
                if (text.isEmpty()) continue;
                switch (place.align) {
                    case ColumnPlacement::Align::Left:
                        surface.text(place.x, y, text);
                        break;
                    case ColumnPlacement::Align::Centre:
                        drawCentredText(surface, text, place.x, y);
                        break;
                    case ColumnPlacement::Align::Right:
                        drawRightAlignedText(surface, text, place.x, y, place.inset);
                        break;
                }
            }
        }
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

}  // namespace zv

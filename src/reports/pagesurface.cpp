#include "reports/pagesurface.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace zv {

namespace {

// The report face's size in twips, its pixel: a whole number, as the face is made.
int facePixels(const ReportFont& font) {
    return std::max(1, static_cast<int>(font.size * Paper::TwipsPerPoint + 0.5));
}

QPageLayout::Orientation pageOrientation(Orientation o) {
    return o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Pages first to last, counted from 0.
void renderPages(QPainter& painter, QPagedPaintDevice& device, const PageDocument& document,
                 double pixelsPerTwip, int first, int last) {
    for (int page = first; page <= last; ++page) {
        if (page > first) device.newPage();
        renderPage(painter, document, page, pixelsPerTwip);
    }
}

// Whether the face the font resolves to has a bold of its own; without one the device makes it bold.
bool hasOwnBold(const QFont& font) {
    const QString family = QFontInfo(font).family();
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

}  // namespace

double PageDocument::pageWidth() const {
    return orientation == Orientation::Landscape ? Paper::LongSide : Paper::ShortSide;
}

double PageDocument::pageHeight() const {
    return orientation == Orientation::Landscape ? Paper::ShortSide : Paper::LongSide;
}

QFont reportQFont(const ReportFont& font) {
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPixelSize(facePixels(font));
    f.setBold(font.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

TextMeasurer fontTextMeasurer() {
    // Making the face is dear, and a document measures thousands of texts, most of them again and
    // again (labels, units, headings), in two or three faces, and a few in the sizes they were
    // fitted to their cells.
    struct Face {
        QFontMetricsF metrics;
        QHash<QString, double> widths;
        // The advances of the figure characters by their code from '%' to '9', measured on first use
        // (0: not yet).
        std::array<double, u'9' - u'%' + 1> figureWidths{};
    };
    struct Faces {
        // By the face's pixel size in twips and its weight.
        std::unordered_map<int, Face> byKey;
        int lastKey = -1;
        Face* last = nullptr;
    };
    auto faces = std::make_shared<Faces>();
    return [faces](const QString& text, const ReportFont& font) {
        const int key = facePixels(font) * 2 + (font.bold ? 1 : 0);
        if (key != faces->lastKey) {
            auto found = faces->byKey.find(key);
            if (found == faces->byKey.end())
                found = faces->byKey.emplace(key, Face{QFontMetricsF(reportQFont(font)), {}}).first;
            faces->lastKey = key;
            faces->last = &found->second;
        }
        Face* face = faces->last;
        // A figure is as wide as its characters together: the face has no kerning, and figures no
        // ligatures. Its characters' advances are kept apart, so a figure costs no look-up by text.
        double figureWidth = 0;
        bool figure = !text.isEmpty();
        for (qsizetype i = 0; figure && i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            figure = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'%';
            if (!figure) break;
            double& advance = face->figureWidths[c - u'%'];
            if (advance == 0) advance = face->metrics.horizontalAdvance(QString(text[i]));
            figureWidth += advance;
        }
        if (figure) return figureWidth;
        if (const auto known = face->widths.constFind(text); known != face->widths.constEnd()) return *known;
        if (face->widths.size() > 4096) face->widths.clear();
        const double width = face->metrics.horizontalAdvance(text);
        face->widths.insert(text, width);
        return width;
    };
}

PageSurface::PageSurface(TextMeasurer measurer) : measurer_(std::move(measurer)) {
    shown_ = std::make_shared<PageDocument>();
}

namespace {

// A character no wider than its em in the report face and the faces it falls back on: the CJK
// ideographs, their punctuation and the full-width forms; either half of a character outside the
// basic plane counts one em.
bool atMostAnEm(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x3000 && c <= 0x3029) ||
           (c >= 0x3030 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xD800 && c <= 0xDFFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFFE0 && c <= 0xFFE6);
}

}  // namespace

double PageSurface::textWidthBound(const QString& text) const {
    if (widestLatin_.empty() || !(widestLatin_[lastLatin_].first == font_)) {
        const auto known = std::find_if(widestLatin_.begin(), widestLatin_.end(),
                                        [&](const auto& k) { return k.first == font_; });
        lastLatin_ = static_cast<size_t>(known - widestLatin_.begin());
        if (known == widestLatin_.end()) {
            double width = 0;
            for (char16_t c = 0x20; c < 0x7F; ++c)
                width = std::max(width, measurer_(QString(QChar(c)), font_));
            widestLatin_.emplace_back(font_, width);
        }
    }
    double latin = 0, wide = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F)
            ++latin;
        else if (atMostAnEm(u))
            ++wide;
        else
            return std::numeric_limits<double>::infinity();
    }
    return latin * widestLatin_[lastLatin_].second + wide * font_.size * Paper::TwipsPerPoint;
}

void PageSurface::startDoc(Orientation orientation) {
    draft_ = std::make_unique<PageDocument>();
    draft_->orientation = orientation;
    draft_->pages.emplace_back();
}

void PageSurface::newPage() {
    if (draft_) draft_->pages.emplace_back();
}

void PageSurface::endDoc() {
    if (draft_) shown_ = std::shared_ptr<const PageDocument>(draft_.release());
}

void PageSurface::abandonDoc() {
    draft_.reset();
}

void PageSurface::clearDoc() {
    draft_.reset();
    shown_ = std::make_shared<PageDocument>();
}

double PageSurface::pageWidth() const {
    return draft_ ? draft_->pageWidth() : shown_->pageWidth();
}

void PageSurface::add(PageOp op) {
    if (!draft_) return;
    op.font = font_;
    op.penWidth = penWidth_;
    draft_->pages.back().push_back(std::move(op));
}

void PageSurface::text(double x, double y, const QString& text) {
    if (text.isEmpty()) return;
    PageOp op;
    op.kind = PageOp::Kind::Text;
    op.x1 = x;
    op.y1 = y;
    op.text = text;
    add(std::move(op));
}

void PageSurface::drawLine(double x1, double y1, double x2, double y2) {
    add({PageOp::Kind::Line, x1, y1, x2, y2, {}, {}, 0});
}

void PageSurface::drawRectangle(double x1, double y1, double x2, double y2) {
    add({PageOp::Kind::Rectangle, x1, y1, x2, y2, {}, {}, 0});
}

void renderPage(QPainter& painter, const PageDocument& document, int page, double pixelsPerTwip) {
    if (page < 0 || page >= document.pageCount()) return;
    painter.save();
    painter.scale(pixelsPerTwip, pixelsPerTwip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // A line never thinner than one device pixel, so the thin rules stay visible on every device.
    const double onePixel = 1.0 / pixelsPerTwip;
    // A bold without a face of its own: the PDF writer strokes the outline of the plain face, while
    // the screen under the page's scale would draw it plain. Elsewhere the outline is filled and
    // stroked about as thick, so that the preview shows the weight that prints.
    const bool pdf = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    // The faces of the page, each made once: a row's texts fitted to their cells go back and forth
    // between the body's size and their own.
    struct Face {
        ReportFont font;
        QFont qfont;
        double ascent;
        bool strokeBold;
    };
    std::vector<Face> faces;
    size_t current = 0;
    for (const PageOp& op : document.pages[static_cast<size_t>(page)]) {
        if (op.kind == PageOp::Kind::Text) {
            if (faces.empty() || !(op.font == faces[current].font)) {
                const auto known = std::find_if(faces.begin(), faces.end(),
                                                [&](const Face& f) { return f.font == op.font; });
                current = static_cast<size_t>(known - faces.begin());
                if (known == faces.end()) {
                    const QFont qfont = reportQFont(op.font);
                    faces.push_back({op.font, qfont, QFontMetricsF(qfont).ascent(),
                                     op.font.bold && !pdf && !hasOwnBold(qfont)});
                }
                painter.setFont(faces[current].qfont);
            }
            const Face& face = faces[current];
            const QFont& qfont = face.qfont;
            const QPointF at(op.x1, op.y1 + face.ascent);
            if (face.strokeBold) {
                QPainterPath outline;
                outline.addText(at, qfont, op.text);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.fillPath(outline, Qt::black);
                painter.strokePath(outline, QPen(Qt::black, qfont.pixelSize() / 48.0));
                painter.restore();
                continue;
            }
            painter.setPen(Qt::black);
            painter.drawText(at, op.text);
            continue;
        }
        QPen pen(Qt::black, std::max(op.penWidth, onePixel));
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        if (op.kind == PageOp::Kind::Line)
            painter.drawLine(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2));
        else
            painter.drawRect(QRectF(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2)).normalized());
    }
    painter.restore();
}

bool printDocument(QPrinter& printer, const PageDocument& document) {
    // The range the print dialog was given, from and to counted from 1; a "to" past the end or none
    // means the last page.
    int first = 0;
    int last = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        if (printer.toPage() > 0) last = std::min(last, printer.toPage() - 1);
    }
    if (first > last) return true;
    const QPageLayout userLayout = printer.pageLayout();
    const bool userFullPage = printer.fullPage();
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(pageOrientation(document.orientation));
    bool started = false;
    {
        QPainter painter;
        started = painter.begin(&printer);
        if (started)
            renderPages(painter, printer, document, printer.resolution() / Paper::TwipsPerInch, first, last);
    }
    printer.setFullPage(userFullPage);
    printer.setPageLayout(userLayout);
    return started;
}

bool writePdf(const QString& path, const PageDocument& document) {
    QPdfWriter writer(path);
    writer.setResolution(static_cast<int>(Paper::TwipsPerInch));
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), pageOrientation(document.orientation), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    renderPages(painter, writer, document, 1.0, 0, document.pageCount() - 1);
    return painter.end();
}

}  // namespace zv

/*
 * Paints a recorded PageDocument as white pages with shadows on a grey background. A page's pixel
 * size is its twip size times pixelsPerTwip: logical DPI divided by twips per inch, times
 * zoom/100. Mode 0 centres page_ and sets a minimum size so that a scroll area can scroll it. Mode
 * 1 clears the minimum size and refits the zoom to the parent's height on every resize, then lays
 * pages left to right from page_.
 */
#include "reports/pagepreview.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zv {

namespace {
constexpr int kMargin = 12;  // pixels of grey around and between pages
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 400;
}  // namespace

PagePreview::PagePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VSPrinter1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
}

void PagePreview::setDocument(std::shared_ptr<const PageDocument> document) {
    document_ = std::move(document);
    // A new document always starts at its first page.
    page_ = 1;
    if (mode_ == 1) fitSeveralPages();
    updateGeometry();
    setMinimumSize(mode_ == 0 ? (pageSize().toSize() + QSize(2 * kMargin, 2 * kMargin)) : QSize());
    update();
}

void PagePreview::setPreviewPage(int page) {
    // With max(1, …) the upper bound never falls below 1, so an empty document still clamps to
    // page 1.
    page_ = std::clamp(page, 1, std::max(1, pageCount()));
    update();
}

void PagePreview::setZoom(int percent) {
    mode_ = 0;
    changeZoom(std::clamp(percent, kMinZoom, kMaxZoom));
    setMinimumSize(pageSize().toSize() + QSize(2 * kMargin, 2 * kMargin));
    update();
}

void PagePreview::setZoomMode(int mode) {
    mode_ = mode == 1 ? 1 : 0;
    if (mode_ == 1) {
        setMinimumSize(0, 0);
        fitSeveralPages();
    } else {
        setMinimumSize(pageSize().toSize() + QSize(2 * kMargin, 2 * kMargin));
    }
    update();
}

void PagePreview::changeZoom(int percent) {
    // The signal is emitted only on a real change, so setting the same zoom again sends nothing.
    if (percent == zoom_) return;
    zoom_ = percent;
    emit zoomChanged(zoom_);
}

double PagePreview::pixelsPerTwip() const {
    return logicalDpiX() / Paper::TwipsPerInch * zoom_ / 100.0;
}

QSizeF PagePreview::pageSize() const {
    const PageDocument blank;
    // Without a document, a default PageDocument supplies the page size.
    const PageDocument& d = document_ ? *document_ : blank;
    return QSizeF(d.pageWidth(), d.pageHeight()) * pixelsPerTwip();
}

void PagePreview::fitSeveralPages() {
    const PageDocument blank;
    const PageDocument& d = document_ ? *document_ : blank;
    // The view the preview sits in, when there is one: its own height may still be a page's.
    const QWidget* view = parentWidget() ? parentWidget() : this;
    const double available = std::max(1, view->height() - 2 * kMargin);
    const double perHundred = d.pageHeight() * logicalDpiX() / Paper::TwipsPerInch / 100.0;
    // At 96 dpi with 1440 twips per inch, a 15840-twip page gives 10.56 pixels per percent; an
    // available height of 800 gives 75.
    changeZoom(std::clamp(static_cast<int>(std::floor(available / perHundred)), kMinZoom, kMaxZoom));
}

void PagePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mode_ == 1) fitSeveralPages();
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!document_ || document_->pageCount() == 0) return;
    const QSizeF size = pageSize();
    const double scale = pixelsPerTwip();
    double x = kMargin;
    if (mode_ == 0) x = std::max<double>(kMargin, (width() - size.width()) / 2);
    for (int page = page_; page <= pageCount(); ++page) {
        // In mode 1 the first page is always drawn, and each later page only if it fits wholly
        // within the width.
        if (mode_ == 1 && page > page_ && x + size.width() > width()) break;
        const QRectF paper(QPointF(x, kMargin), size);
        painter.fillRect(paper.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.translate(paper.topLeft());
        // The clip keeps anything drawn by renderPage inside the paper rectangle.
        painter.setClipRect(QRectF(QPointF(0, 0), size));
        renderPage(painter, *document_, page - 1, scale);
        painter.restore();
        if (mode_ == 0) break;
        x += size.width() + kMargin;
    }
}

}  // namespace zv

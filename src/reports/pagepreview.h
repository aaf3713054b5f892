#pragma once

#include <QWidget>
#include <memory>

#include "reports/pagesurface.h"

namespace zv {

// The preview of a recorded document: one page at Zoom percent (100 is paper size at the screen's
// logical resolution), or, in zoom mode 1, as many pages side by side as the view holds, each as
// high as the view.
class PagePreview : public QWidget {
    Q_OBJECT
  public:
    explicit PagePreview(QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const PageDocument> document);
    const PageDocument* document() const { return document_.get(); }

    int pageCount() const { return document_ ? document_->pageCount() : 0; }
    // The page shown, kept within 1 to pageCount (1 while there is no page).
    int previewPage() const { return page_; }
    void setPreviewPage(int page);
    int zoom() const { return zoom_; }
    // Shows one page at this zoom, 10 to 400 percent.
    void setZoom(int percent);
    int zoomMode() const { return mode_; }
    // 0: one page at Zoom; 1: several pages, Zoom fitted to the view's height.
    void setZoomMode(int mode);

    QSize sizeHint() const override { return {600, 800}; }

  signals:
    void zoomChanged(int percent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    double pixelsPerTwip() const;
    QSizeF pageSize() const;
    void fitSeveralPages();
    void changeZoom(int percent);

    std::shared_ptr<const PageDocument> document_;
    int page_ = 1;
    int zoom_ = 50;
    int mode_ = 0;
};

}  // namespace zv

#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QPrinter;
class QPushButton;
class QWidget;

namespace zv {

struct AppContext;
class PagePreview;
class PageSurface;
struct PageDocument;
struct ReportContext;

// How 打印 chooses the printer and the pages it prints (the printer's range), offered pages 1 to
// pageCount; false when the user cancels.
using PrinterChooser = std::function<bool(QPrinter& printer, int pageCount)>;

// The controls above a preview, as the report window and the unit-price display window have them:
// 上一页 and 下一页, 多页显示 and the zoom box.
struct PreviewControls {
    PagePreview* preview = nullptr;
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    QComboBox* zoomBox = nullptr;

    // Arriving at page 1 turns 上一页 off and 下一页 on; no other page changes a button.
    void previousPage();
    // Arriving at the last page turns 下一页 off and 上一页 on.
    void nextPage();
    // The document from page 1 in the view of several pages; the buttons stay as they are.
    void severalPages();
    void enablePaging();
    // The zoom box shows the preview's zoom.
    void showZoom();
    // The four buttons both windows open their row with: 上一页, 下一页, 多页显示 and 打印 (index 0
    // to 3), 打印 on the program's printer under the window's title. False for any other index.
    bool press(int index, AppContext& ctx, const PrinterChooser& choosePrinter, const QString& title);
};

// The box of the sixteen zooms, 400 down to 10, with an editable text. Only a pick from the list
// zooms; typing changes nothing. The box follows every change of the preview's zoom.
QComboBox* makeZoomBox(PagePreview* preview, const QString& initialText, QWidget* parent);

// How 打印 chooses the printer and the pages to print in the program: the print dialog over the
// window, offering pages 1 to pageCount.
PrinterChooser printDialogChooser(QWidget* parent);

// 打印: the document on the program's printer, chosen with choosePrinter, the pages the printer's
// range names; a printer that will not start is reported under the window's title.
void printPreviewDocument(AppContext& ctx, const PageDocument* document, const PrinterChooser& choosePrinter,
                          const QString& title);

// Draws a report for a window on the surface from one state of the open project and the shared
// database (ReadOneState: draw's context reads a copy of the project's state, or the snapshot it was
// opened from), with the hourglass: the boxes the report asks (its warning, its failure) are shown once
// the reads have ended. A failure no report told (the copy refused, the read's end) is told under the
// window's title with its cause. True when the report drew; false when it failed (it has dropped what
// it began, and told why) or the read failed, also when both did: the surface then shows no page, so
// that nothing drawn before is shown or printed as if it were what was asked for.
bool DrawOneState(AppContext& ctx, PageSurface& surface, const QString& title,
                  const std::function<void(ReportContext&)>& draw);

}  // namespace zv

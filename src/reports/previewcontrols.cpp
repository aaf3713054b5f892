/*
 * Drives the buttons and zoom box above a page preview, and prints or draws the document it shows.
 * Paging moves the preview one page and changes the buttons only on arriving at the first or last
 * page. Each paging step then rewrites the zoom box from the preview. press maps the four shared
 * buttons to paging, the several-page view and printing. Printing asks the chooser for the printer
 * and range before printDocument, and DrawOneState draws a report under the wait cursor, holding
 * its message boxes until the drawing is over.
 */
#include "reports/previewcontrols.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "common/appcontext.h"
#include "common/calculation.h"
#include "common/prompter.h"
#include "common/vbnum.h"
#include "common/waitcursor.h"
#include "reports/pagepreview.h"
#include "reports/reportscheme.h"

namespace zv {

void PreviewControls::previousPage() {
    preview->setPreviewPage(preview->previewPage() - 1);
    if (preview->previewPage() == 1) {
        next->setEnabled(true);
        previous->setEnabled(false);
    }
    showZoom();
}

void PreviewControls::nextPage() {
    preview->setPreviewPage(preview->previewPage() + 1);
    if (preview->previewPage() == preview->pageCount()) {
        next->setEnabled(false);
        previous->setEnabled(true);
    }
    showZoom();
}

void PreviewControls::severalPages() {
    preview->setPreviewPage(1);
    preview->setZoomMode(1);
    showZoom();
}

bool PreviewControls::press(int index, AppContext& ctx, const PrinterChooser& choosePrinter,
                            const QString& title) {
    switch (index) {
        case 0:
            previousPage();
            return true;
        case 1:
            nextPage();
            return true;
        case 2:
            severalPages();
            return true;
        case 3:
            printPreviewDocument(ctx, preview->document(), choosePrinter, title);
            return true;
    }
    return false;
}

void PreviewControls::enablePaging() {
    previous->setEnabled(true);
    next->setEnabled(true);
}

void PreviewControls::showZoom() {
    zoomBox->setEditText(QString::number(preview->zoom()));
}

QComboBox* makeZoomBox(PagePreview* preview, const QString& initialText, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("Combo1"));
    box->setEditable(true);
    box->addItems({"400", "350", "300", "250", "200", "150", "100", "90", "80", "70", "60", "50", "40", "30",
                   "20", "10"});
    box->setEditText(initialText);
    QObject::connect(box, &QComboBox::activated, preview, [preview, box](int index) {
        // A typed zoom beyond every whole number (1e20) is kept within them; one beyond every
        // number (1e999) changes nothing.
        try {
            preview->setZoom(vb::wholeWithin(vb::val(box->itemText(index)), -1000, 1000));
        } catch (const vb::OverflowError&) {
        }
        // The text is set back to the preview's zoom whether or not it changed, so a refused or
        // clamped value does not stay in the box.
        box->setEditText(QString::number(preview->zoom()));
    });
    // Keeps the box in step with zooms changed elsewhere, such as by the several-page view.
    QObject::connect(preview, &PagePreview::zoomChanged, box,
                     [box](int percent) { box->setEditText(QString::number(percent)); });
    return box;
}

PrinterChooser printDialogChooser(QWidget* parent) {
    return [parent](QPrinter& printer, int pageCount) {
        // Every page unless the user narrows it; the range offered is the document's.
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(1, pageCount);
        QPrintDialog dialog(&printer, parent);
        // Limits the pages the user can enter in the dialog to the document's own.
        dialog.setMinMax(1, pageCount);
        return dialog.exec() == QDialog::Accepted;
    };
}

void printPreviewDocument(AppContext& ctx, const PageDocument* document, const PrinterChooser& choosePrinter,
                          const QString& title) {
    // Without a document or with no pages, nothing happens and no dialog opens.
    if (!document || document->pageCount() == 0) return;
    QPrinter& printer = *ctx.printer();
    if (!choosePrinter(printer, document->pageCount())) return;
    // printDocument returns false only when the painter would not begin on the printer; a
    // cancelled dialog has already returned above.
    if (!printDocument(printer, *document))
        ctx.prompter.critical(title, QStringLiteral("打印机无法开始打印! "));
}

bool DrawOneState(AppContext& ctx, PageSurface& surface, const QString& title,
                  const std::function<void(ReportContext&)>& draw) {
    // Boxes raised while drawing are held here and shown only after the block below has ended,
    // with the wait cursor gone.
    HeldPrompter held;
    bool drawn = false;
    {
        WaitCursor wait;
        try {
            // A result of DrawFromOneState that tests true means the draw did not succeed, hence
            // the negation.
            drawn = !DrawFromOneState(ProjectDatabaseOf(ctx), ctx.SharedDatabase.get(), held, surface, draw);
        } catch (const std::exception& e) {
            // A thrown failure is held like any other box, and drawn stays false.
            held.critical(title, OperationFailedText(e));
        }
    }
    // clearDoc drops any draft and shows an empty document, so no earlier report stays on screen
    // or goes to print.
    if (!drawn) surface.clearDoc();
    held.show(ctx.prompter);
    return drawn;
}

}  // namespace zv

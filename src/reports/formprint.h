#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "reports/pagesurface.h"
#include "reports/previewcontrols.h"
#include "reports/reportscheme.h"

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

struct AppContext;
class PagePreview;

// 打印工程: the tree of every printable table beside the preview of the document last drawn. A
// double-click on a table draws it; the buttons page, show several pages, print and refresh.
class Formprint : public QWidget {
    Q_OBJECT
  public:
    explicit Formprint(AppContext& ctx, QWidget* parent = nullptr);

    // Node roles of the tree: the key, the tag ("last" on a table) and a unit price's number.
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int TagRole = Qt::UserRole + 1;
    static constexpr int NumberRole = Qt::UserRole + 2;

    QLabel* Label1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QSplitter* VSplitterBar1 = nullptr;
    QScrollArea* previewArea = nullptr;
    PagePreview* VSPrinter1 = nullptr;
    std::array<QPushButton*, 6> Command1{};
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;

    // ReportPrinter: the surface every report of this window draws on.
    PageSurface& reportPrinter() { return surface_; }
    QTreeWidgetItem* node(const QString& key) const;
    // The double-click on a node: the options are read, the page buttons enabled, the table drawn.
    void drawNode(QTreeWidgetItem* item);
    // The program asks with the print dialog.
    PrinterChooser choosePrinter;

  private:
    void load();
    void buildTree();
    void onButton(int index);
    void showDocument();

    AppContext& ctx_;
    PageSurface surface_;
    PreviewControls controls_;
};

}  // namespace zv

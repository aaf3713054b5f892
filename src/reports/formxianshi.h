#pragma once

#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>

#include "reports/pagesurface.h"
#include "reports/previewcontrols.h"
#include "reports/pricereports.h"

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace zv {

struct AppContext;
class PagePreview;

// 单价显示: the analysis sheet of the unit price that the unit-price window has just calculated, in
// a window of its own with page buttons, zoom, print and close. Its surface is the display surface
// the sheets draw on; the window draws nothing of its own.
class formxianshi : public QWidget {
    Q_OBJECT
  public:
    explicit formxianshi(AppContext& ctx, QWidget* parent = nullptr);

    std::array<QPushButton*, 5> Command1{};  // 上一页, 下一页, 多页显示, 打印, 关闭
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QScrollArea* previewArea = nullptr;
    PagePreview* VSPrinter1 = nullptr;

    // DisplayPrinter.
    PageSurface& displayPrinter() { return surface_; }
    // Draws the sheet of a unit price; a new sheet enables both page buttons again.
    void showSheet(UnitPriceKind kind, const QVariant& number);
    // The program asks with the print dialog.
    PrinterChooser choosePrinter;

  private:
    void onButton(int index);

    AppContext& ctx_;
    PageSurface surface_;
    PreviewControls controls_;
};

// 计算 of the unit-price window: captions the display window "建筑单价显示" or "安装单价显示", shows
// it (loading it first when it is not open) and draws the sheet of the unit price.
void ShowUnitPriceSheet(AppContext& ctx, UnitPriceKind kind, const QVariant& number);

}  // namespace zv

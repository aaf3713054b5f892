#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <array>

#include "unitprice/flattening.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zv {

struct AppContext;

// What sets one unit-price calculation dialog apart from the other.
struct UnitPriceCalculationKind {
    QString caption;      // the window title
    QString listCaption;  // Label1, above the list
    QString listTable;    // the master table of the unit-price input, listed by number
    QSize listTwips;      // starting sizes of the list and of each button
    QSize buttonTwips;
    bool (*calcAll)(AppContext&, const UnitPriceProgress&);
    bool (*calcSelected)(AppContext&, const QVariantList&, const UnitPriceProgress&);
    void (*flatten)(AppContext&);
    // A selection asks for 部分计算; where this is set it also takes 全部计算 away while it lasts.
    bool selectionDisablesCalcAll = false;
};

// A unit-price calculation dialog: lists the unit prices of its kind by number and runs 全部计算
// over all of them or 部分计算 over the selected ones, with a progress bar. Every button flattens
// the unit-price input first, 退出 included.
class UnitPriceCalculationDialog : public QDialog {
    Q_OBJECT
  public:
    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    std::array<QPushButton*, 3> Command1{};
    QProgressBar* ProgressBar1 = nullptr;

  protected:
    // Throws DbError when the unit-price list cannot be read.
    UnitPriceCalculationDialog(AppContext& ctx, UnitPriceCalculationKind kind, QWidget* parent);

    void showEvent(QShowEvent* event) override;

  private:
    void load();
    void selectionChanged();
    void command(int index);
    void showProgress(int done, int total);

    AppContext& ctx_;
    const UnitPriceCalculationKind kind_;
    bool centred_ = false;
};

}  // namespace zv

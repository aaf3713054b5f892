#pragma once

#include <QDialog>
#include <array>

#include "common/estimateoptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zv {

struct AppContext;

// The estimate options: money unit and decimals of the estimate tables, the steps of the total
// calculation and the base prices of sand, stone and block stone. Read when the window opens and
// written on 确定 only.
class Formxuanxiang : public QDialog {
    Q_OBJECT
  public:
    // Throws DbError when the project's options cannot be read.
    explicit Formxuanxiang(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    std::array<QComboBox*, 2> Combo1{};
    std::array<QCheckBox*, OptionRow::StepCount> Check1{};
    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 3> Text1{};
    std::array<QPushButton*, 2> Command1{};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void load();
    void save();
    void cancel();
    // The options as the controls show them; rows the table lacks are left out on writing anyway.
    EstimateOptions shown() const;
    bool priceBoxInUse(int i) const;
    void checkPendingBox();
    void refuse(int i);

    AppContext& ctx_;
    EstimateOptions loaded_;
    int pendingCheck_ = -1;  // the base-price box whose focus-out check is queued
    bool refocusing_ = false;
    bool centred_ = false;
};

}  // namespace zv

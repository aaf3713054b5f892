#pragma once

#include <array>

#include "costs/parameterdialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zv {

// 临时工程参数设置: the one row of linshixs, the parameters from which the temporary-works cost
// derives its living-buildings and other-temporary rows. The kind of project is stored the moment
// it is chosen; the boxes are stored as the window closes (确定 or the close box; there is no cancel).
class Formlinshi_1 : public ParameterDialog {
    Q_OBJECT
  public:
    // Throws DbError when no project is open or linshixs has no row.
    explicit Formlinshi_1(AppContext& ctx, QWidget* parent = nullptr);

    // Option1(0) 枢纽和大型引水工程 (hub works), Option1(1) 河道治理工程 (river works).
    std::array<QRadioButton*, 2> Option1{};
    QGroupBox* Frame1 = nullptr;        // the living-buildings formula, hub works
    QGroupBox* Frame2 = nullptr;        // the river-works percentage
    QGroupBox* Frame3 = nullptr;        // the other-temporary-works percentage
    std::array<QLabel*, 7> Label5{};    // captions of U, P, N, L, K1, K2, K3
    std::array<QLineEdit*, 6> Text1{};  // U, P, N, L, K1, K2
    QComboBox* Combo1 = nullptr;        // K3
    QLineEdit* Text2 = nullptr;         // lsxsqtxs
    QLineEdit* Text3 = nullptr;         // lsxshdxs

  private:
    QWidget* buildFormulaPage();
    QWidget* buildOtherWorksPage();
    // A frame without caption holding a percentage: its wrapped caption and its box.
    QGroupBox* percentageFrame(QWidget* page, const QString& name, const QString& caption, int captionTwips,
                               const QString& labelName, QLineEdit*& box, const QString& boxName);
    // A click on either option: the choice is stored at once and the page shows its rows.
    void optionClicked();
    void storeKind(bool hub);
    void showKind(bool hub);
    // K3 and the two percentages take any text, but an emptied one is never stored: it shows the
    // value the row holds again.
    void putBackEmptied();
    void aboutToStore() override { putBackEmptied(); }

    bool hub_ = false;  // the kind shown
};

}  // namespace zv

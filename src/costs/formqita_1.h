#pragma once

#include <array>

#include "costs/parameterdialog.h"

class QLabel;
class QLineEdit;

namespace zv {

// 独立费用参数设置: the sixteen formulas of the owner's staff regular cost, one box each, stored as
// typed when the window closes (确定 or the close box; there is no cancel). Its first page explains
// the letters of the independent-cost formulas.
class Formqita_1 : public ParameterDialog {
    Q_OBJECT
  public:
    static constexpr int BoxCount = 16;

    // Throws DbError when no project is open or jingchangfeiyong has no row.
    explicit Formqita_1(AppContext& ctx, QWidget* parent = nullptr);

    // Text1(k): the formula of item k, in the order of the items (s2, s3, s5 … s8, s10 … s19).
    std::array<QLineEdit*, BoxCount> Text1{};
    std::array<QLabel*, BoxCount> captions{};  // the label beside each box

  private:
    QWidget* buildLettersPage();
    QWidget* buildFormulaPage();
};

}  // namespace zv

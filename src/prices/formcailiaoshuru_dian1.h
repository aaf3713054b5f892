#pragma once

#include <array>

#include "prices/formcailiaoshuru_feng1.h"

namespace zv {

// 电价输入: the two rows of elect. Data1 stands on row 1 (the grid supply), Data2 on row 2 (the
// diesel generating sets with their machine lines).
class FormCAILIAOSHURU_DIAN1 : public UtilityInputWindow {
    Q_OBJECT
  public:
    // Throws DbError when no project is open or elect lacks its two rows.
    explicit FormCAILIAOSHURU_DIAN1(AppContext& ctx, QWidget* parent = nullptr);

    DataBinding* Data1 = nullptr;
    DataBinding* Data2 = nullptr;
    QGroupBox* Frame1 = nullptr;        // 电网电价
    QGroupBox* Frame2 = nullptr;        // 柴油机组发电
    QGroupBox* Frame3 = nullptr;        // 机械台时数量
    std::array<QLineEdit*, 5> Text1{};  // blv, jbprice, lost1, lost2, tanxiao1 of row 1
    // blv, xs2, lost3, lost4, -, tanxiao2, vol of row 2; there is no Text2(4).
    std::array<QLineEdit*, 7> Text2{};
    QComboBox* Combo1 = nullptr;  // kind
    // Line i (from 1) is Text3(2i-2), its machine code pi, and Text3(2i-1), its count ni.
    std::array<QLineEdit*, PairBoxCount> Text3{};

  protected:
    void reload() override;
};

}  // namespace zv

#pragma once

#include "prices/formcailiaoshuru_feng1.h"

namespace zv {

// 水价输入: the second row of winwater, the water pumps.
class FormCAILIAOSHURU_SHUI1 : public WinwaterInputWindow {
    Q_OBJECT
  public:
    explicit FormCAILIAOSHURU_SHUI1(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zv

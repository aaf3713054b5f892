#pragma once

#include <QtGlobal>

namespace zv {

struct AppContext;

// One building unit price into jdanjia1 and jdanjia2.
void CalcBuildingUnitPrice(AppContext& ctx, qint16 nn);

}  // namespace zv

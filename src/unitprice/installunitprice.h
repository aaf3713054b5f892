#pragma once

#include <QtGlobal>

namespace zv {

struct AppContext;

// One installation unit price into adanjia1 and adanjia2.
void CalcInstallUnitPrice(AppContext& ctx, qint16 nn);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;

// Budget prices of every material of the list.
void CalcMaterialPrices(AppContext& ctx);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;

// Prices of the project's concrete and mortar mixes.
void CalcConcreteMixPrices(AppContext& ctx);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;

// Prices of electricity, water and compressed air, each run while its switch in the first row of
// winwater is on (K3, K2, K1): the formula text and the price go into elect or winwater, and the
// price into material 3, 5 or 4 of jcailiao1. Each reports its own failure and returns.
void CalcElectricityPrice(AppContext& ctx);
void CalcWaterPrice(AppContext& ctx);
void CalcAirPrice(AppContext& ctx);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;

// Prices of electricity, water and compressed air.
void CalcElectricityPrice(AppContext& ctx);
void CalcWaterPrice(AppContext& ctx);
void CalcAirPrice(AppContext& ctx);

}  // namespace zv

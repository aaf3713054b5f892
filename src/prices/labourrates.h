#pragma once

namespace zv {

struct AppContext;

// Hourly labour rates of the four grades from their wage formulas.
void CalcLabourRates(AppContext& ctx);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;

// Budget prices of every material of the list: price1 to price4 from 原价, 运距, 运价 and 采管费(%),
// each rounded to three decimals as it is stored; an empty input leaves the prices that depend on it
// empty. Reports its own failure; rows priced before it keep their new prices.
void CalcMaterialPrices(AppContext& ctx);

}  // namespace zv

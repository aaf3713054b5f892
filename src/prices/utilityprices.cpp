#include "prices/utilityprices.h"

namespace zv {

void CalcElectricityPrice(AppContext&) {}
void CalcWaterPrice(AppContext&) {}
void CalcAirPrice(AppContext&) {}

}  // namespace zv

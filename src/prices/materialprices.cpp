#include "prices/materialprices.h"

namespace zv {

void CalcMaterialPrices(AppContext&) {}

}  // namespace zv

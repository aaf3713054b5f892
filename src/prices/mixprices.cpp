#include "prices/mixprices.h"

namespace zv {

void CalcConcreteMixPrices(AppContext&) {}

}  // namespace zv

#include "prices/labourrates.h"

namespace zv {

void CalcLabourRates(AppContext&) {}

}  // namespace zv

#include "unitprice/flattening.h"

namespace zv {

void FlattenBuildingUnitPriceInput(AppContext&) {}
void FlattenInstallUnitPriceInput(AppContext&) {}

}  // namespace zv

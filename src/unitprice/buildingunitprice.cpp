#include "unitprice/buildingunitprice.h"

namespace zv {

void CalcBuildingUnitPrice(AppContext&, qint16) {}

}  // namespace zv

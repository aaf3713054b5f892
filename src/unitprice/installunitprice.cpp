#include "unitprice/installunitprice.h"

namespace zv {

void CalcInstallUnitPrice(AppContext&, qint16) {}

}  // namespace zv

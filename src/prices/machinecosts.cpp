#include "prices/machinecosts.h"

namespace zv {

void CalcSupplementaryMachineCosts(AppContext&) {}
void CalcMachineGroupCosts(AppContext&) {}
void CalcMachineHourCost(AppContext&, qint16) {}

}  // namespace zv

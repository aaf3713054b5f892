#pragma once

#include <QtGlobal>

namespace zv {

struct AppContext;

// Machine-hour and machine-group costs into tdefeiyong.
void CalcSupplementaryMachineCosts(AppContext& ctx);
void CalcMachineGroupCosts(AppContext& ctx);
void CalcMachineHourCost(AppContext& ctx, qint16 nn);

}  // namespace zv

#pragma once

#include <QtGlobal>
#include <memory>

namespace zv {

struct AppContext;

// Machine-hour and machine-group costs into tdefeiyong.
void CalcSupplementaryMachineCosts(AppContext& ctx);
void CalcMachineGroupCosts(AppContext& ctx);
void CalcMachineHourCost(AppContext& ctx, qint16 nn);

// While one lives, the on-demand pricing of CalcMachineHourCost reads the class-one factor, the
// operator rate, the fuel prices and the standard machine table once rather than for every
// machine: a unit-price run prices hundreds of machines from inputs that nothing changes during the
// run.
class MachineCostRun {
  public:
    MachineCostRun();
    ~MachineCostRun();
    MachineCostRun(const MachineCostRun&) = delete;
    MachineCostRun& operator=(const MachineCostRun&) = delete;

  private:
    struct Inputs;
    std::unique_ptr<Inputs> inputs_;
    void* previous_;
};

}  // namespace zv

#pragma once

// The five part costs of the estimate, one command each: 计算建筑工程费用, 计算机电工程费用,
// 计算金结工程费用, 计算临时工程费用 and 计算独立费用. Each numbers the headings of its part table,
// gives every item its amount, rolls the amounts up the heading levels and replaces the part's
// printed table and level-1 table; a run that fails shows its message and leaves the previous
// results of both tables in place.

namespace zv {

struct AppContext;

// Part one, jianzhu: items priced from the building unit prices; an item whose fuzhu names a
// heading's xu (0 the whole part) takes that heading's total as its quantity, and the part is
// priced and rolled up once more.
void CalcBuildingWorksCost(AppContext& ctx);
// Parts two and three, jidian and jinjie: equipment, installation and total amounts, with the
// equipment freight rows raising the equipment amount of their heading.
void CalcElectromechanicalCost(AppContext& ctx);
void CalcMetalStructureCost(AppContext& ctx);
// Part four, linshi: as part one, then the living-buildings and other-temporary rows from the
// amount of parts one to four and the temporary-works parameters, and a second roll-up.
void CalcTemporaryWorksCost(AppContext& ctx);
// Part five, qita: the owner's staff regular cost first, then every item's formula in the amounts
// A to D. One step (RunCalculationStep): the staff cost and the part's tables are stored together or
// not at all.
void CalcIndependentCosts(AppContext& ctx);
// The owner's staff regular cost: the sixteen formulas of jingchangfeiyong evaluated group by group
// into their values and total, all stored or, on failure, none.
void CalcOwnerStaffCost(AppContext& ctx);

}  // namespace zv

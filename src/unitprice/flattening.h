#pragma once

#include <QVariantList>
#include <functional>

namespace zv {

struct AppContext;

// The unit-price inputs (a master row with its lines) flattened into jdanjiashuru and adanjiashuru,
// one row per unit price with its lines in numbered slots and every coefficient evaluated. Rebuilt
// whole on every call; a failure shows "数据输入有错误，请改正！" and returns, the rows flattened
// before it complete, the failing one and those after it holding only the copied master fields.
// No hourglass: the callers set what they need around them.
void FlattenBuildingUnitPriceInput(AppContext& ctx);
void FlattenInstallUnitPriceInput(AppContext& ctx);

// How far a run over unit prices has come: called with 0 before the first unit price and after
// each one, with the number of unit prices the run takes.
using UnitPriceProgress = std::function<void(int done, int total)>;

// 全部计算 of the unit-price dialogs, also run by the total calculation and the calculation runner:
// the flattening, the machine-cost rebuild, the result tables emptied, then every unit price of
// the list in stored order, all in one transaction, so that the results are the old set until the
// new one is stored. Each step and each unit price reports its own failure and the run goes on; a
// unit-price number that is not a whole 16-bit number gets the unit price's failure message. The
// machines of the stored results that the run did not price again keep their machine-hour costs.
// True when the run went through to its end; false when a failure ended it (the file refused it, a
// table is missing), which has been told under the command's title, and nothing of the run is kept.
bool CalcAllBuildingUnitPrices(AppContext& ctx, const UnitPriceProgress& progress = {});
bool CalcAllInstallUnitPrices(AppContext& ctx, const UnitPriceProgress& progress = {});

// 部分计算: the same for the given unit-price numbers, in the order given, without emptying the
// result tables, so the unit prices not named keep their rows.
bool CalcSelectedBuildingUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                    const UnitPriceProgress& progress = {});
bool CalcSelectedInstallUnitPrices(AppContext& ctx, const QVariantList& numbers,
                                   const UnitPriceProgress& progress = {});

}  // namespace zv

#pragma once

// The resource summary, second half of 计算人工、材料等资源: for each construction part in part
// order the per-item passes (labour, fuel and power, and for the building-type parts the main
// materials) and the roll-up into the part resource table; then the project resource table zongcll,
// a total row 合计 and the rows of the four part resource tables.

namespace zv {

struct AppContext;
struct ConstructionPart;
class ResourceRun;

// One part's per-item resources summed up its heading codes into its resource table. Reports its
// own failure; the caller goes on.
void RollUpPartResources(AppContext& ctx, const ConstructionPart& part);
// The whole run. A failing pass ends it with its message, and zongcll stays as it was.
void CalcResourceSummary(AppContext& ctx);
// The command 计算人工、材料等资源: the quantity summary, then the resource summary, always both.
void CalcQuantitiesAndResources(AppContext& ctx);

}  // namespace zv

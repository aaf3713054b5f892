#pragma once

// The quantity summary, first half of 计算人工、材料等资源: each of parts one to four sums its item
// quantities by quantity type up its heading codes into its part quantity table; the project
// quantity table then holds a total row 合计 and the rows of the four part tables.

namespace zv {

struct AppContext;
struct ConstructionPart;

// One part's quantity table rebuilt. Reports its own failure; the caller goes on.
void SumPartQuantities(AppContext& ctx, const ConstructionPart& part);
// zonggcl rebuilt from the four part quantity tables as they stand. Reports its own failure.
void WriteProjectQuantityTable(AppContext& ctx);
// The four part summaries in part order, then zonggcl. Reports its own failures.
void SumProjectQuantities(AppContext& ctx);

}  // namespace zv

#pragma once

namespace zv {

struct AppContext;
struct FundFlowRun;

// The last step of the fund flow: empties and refills zonggs with the part roots and level-1
// headings of the five parts, in order of their code, and the six summary rows from the run's
// totals. All or nothing: on a failure the previous table stays.
void BuildTotalEstimateTable(FundFlowRun& run);

// 计算工程总概算: the yearly investment, then (whatever became of it) the fund flow and the total
// estimate table; each reports a failure of its own data. One step (RunCalculationStep): the three
// tables are stored together or not at all.
void CalcTotalEstimate(AppContext& ctx);

}  // namespace zv

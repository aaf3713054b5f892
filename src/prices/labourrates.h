#pragma once

namespace zv {

struct AppContext;

// Hourly labour rates of the four grades from their wage formulas: every row of man is recomputed in
// stored order. A row whose formulas fail stops the run with the message "人工单价计算出错,请检查人工输入！";
// that row and the rows after it keep what they held, the rows before it keep their new values.
void CalcLabourRates(AppContext& ctx);

}  // namespace zv

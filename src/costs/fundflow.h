#pragma once

#include <QString>
#include <stdexcept>
#include <vector>

#include "costs/schedule.h"

namespace zv {

struct AppContext;
class Database;

// A schedule parameter the fund flow cannot work with: the run stops before it writes, and the
// reason follows the total estimate's failure text.
class ScheduleInputError : public std::runtime_error {
  public:
    explicit ScheduleInputError(const QString& reason);
    const QString& reason() const { return reason_; }

  private:
    QString reason_;
};

// One run of the fund flow: the inputs read at its start and the rows each step hands on to the
// later ones. Rows of zongliuliang are addressed by their place in stored order, 1 to 22.
struct FundFlowRun {
    // Finds the rows of zongliuliang; reaching a row the table lacks fails then.
    explicit FundFlowRun(Database& db);

    Database& db;
    ScheduleParameters x;
    // zongyear rows 1 (building and temporary works), 4 (installation), 7 (equipment) and 10
    // (independent costs), as stored.
    YearSeries building, installation, equipment, independent;
    // Fund-flow rows 1, 7 and 13 as written.
    YearSeries buildingFlow, installationFlow, equipmentFlow;
    // Rows 18, 19 and 20 as computed, row 21 as read back and row 22 (single precision).
    YearSeries basicContingency, staticTotal, priceContingency, interest, dynamicTotal;

    void writeRow(int row, const YearSeries& values);
    YearSeries readRow(int row);

  private:
    qint64 rowid(int row) const;
    std::vector<qint64> rows_;
};

// The steps of the run, in their order; each takes its inputs from the run and from the rows the
// earlier steps wrote, and throws its failures.
// Reads year1 and zongyear rows 1, 4, 7 and 10, and writes fund-flow rows 2, 8 and 16. A delivery
// period other than 1 to 4 is refused (ScheduleInputError) before anything is written.
void LoadFundFlowInputs(FundFlowRun& run);
// Rows 3 to 6 and 1 (building works), then 9 to 12 and 7 (installation works).
void CalcWorksPaymentRows(FundFlowRun& run);
// Rows 14, 15 and 13.
void CalcEquipmentPaymentRows(FundFlowRun& run);
// Rows 17 to 22.
void CalcContingencyAndInterestRows(FundFlowRun& run);
// The last step, BuildTotalEstimateTable, is in costs/totalestimate.h.

// The second half of 计算工程总概算: the fund flow and the total estimate table, in one
// transaction that keeps what was written when a step fails. Failures are reported as the total
// estimate's; an input error with its reason.
void CalcFundFlowAndTotalEstimate(AppContext& ctx);
// The work itself, throwing its failures.
void WriteFundFlowAndTotalEstimate(Database& db);

}  // namespace zv

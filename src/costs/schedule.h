#pragma once

#include <QString>
#include <array>

#include "common/vbnum.h"

namespace zv {

struct AppContext;
class Database;

// The title and text of every failure of the total estimate.
inline const QString kTotalEstimateTitle = QStringLiteral("计算总概算");
inline const QString kTotalEstimateFailed = QStringLiteral("计算总概算出错! ");

// One row of zongyear or zongliuliang: the construction years 1 to 8 and the total as entry 9, each
// as stored (an empty field stays empty).
struct YearSeries {
    static constexpr int Total = 9;
    std::array<vb::Num, 9> values;

    vb::Num& operator[](int entry) { return values.at(static_cast<size_t>(entry - 1)); }
    const vb::Num& operator[](int entry) const { return values.at(static_cast<size_t>(entry - 1)); }
};

// The one row of year1 as stored: x1 construction period, x2 basic contingency rate, x3 price index,
// x4 interest rate, x5 loan share, x6 works advance, x7 advance recovery, x8 material advance,
// x9 main-equipment share, x10 delivery period.
struct ScheduleParameters {
    std::array<vb::Num, 10> values;

    const vb::Num& operator[](int k) const { return values.at(static_cast<size_t>(k - 1)); }
    vb::Num& operator[](int k) { return values.at(static_cast<size_t>(k - 1)); }
};

// The year field of year k (1 to 8), x1..x8 of zongyear and zongliuliang.
QString yearField(int year);

// Reads the first row of year1; throws DbError when the table or its row is missing.
ScheduleParameters ReadScheduleParameters(Database& db);

// Spreads each part's cost over the construction years by the percentages of year and rewrites
// rows 1 to 11 of zongyear, the first half of 计算工程总概算. A failure is reported as the total
// estimate's and ends it; what was written before stays written.
void CalcYearlyInvestment(AppContext& ctx);
// The work itself, throwing its failures: for tests and the command.
void WriteYearlyInvestment(Database& db);

}  // namespace zv

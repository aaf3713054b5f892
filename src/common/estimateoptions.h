#pragma once

#include <QString>
#include <array>

#include "common/vbnum.h"

namespace zv {

class Database;

// The project table xuanxiang keeps the estimate options in rows without a key: a row means what its
// position in stored order (counted from 1) says. Rows after the last one named here mean nothing.
namespace OptionRow {
inline constexpr int MoneyUnit = 1;  // y1: "元" or "万元"
inline constexpr int Decimals = 2;   // y1: "0 位" … "4 位"
inline constexpr int FirstStep = 3;  // x1 of rows 3 to 14: the steps of the total calculation
inline constexpr int StepCount = 12;
inline constexpr int SandPrice = 15;  // x1 of rows 15 to 17: base prices, yuan per m3
inline constexpr int StonePrice = 16;
inline constexpr int BlockStonePrice = 17;
inline constexpr int Last = 17;
}  // namespace OptionRow

struct EstimateOptions {
    // How many of rows 1 to 17 the table holds; the values of rows it lacks stay as below.
    int rowsPresent = 0;
    QString moneyUnit;                                    // row 1 as stored, "" when empty
    QString decimalsText;                                 // row 2 as stored
    std::array<vb::Num, OptionRow::StepCount> stepFlags;  // rows 3 to 14
    vb::Num sandBasePrice;                                // row 15
    vb::Num stoneBasePrice;                               // row 16
    vb::Num blockStoneBasePrice;                          // row 17

    bool hasRow(int row) const { return row >= 1 && row <= rowsPresent; }

    // The estimate tables show yuan only when row 1 says "元"; any other text means 10,000 yuan.
    bool amountsInTenThousands() const { return moneyUnit != QStringLiteral("元"); }
    double amountDivisor() const { return amountsInTenThousands() ? 10000.0 : 1.0; }
    // The first character of row 2: 0 to 4 decimals; 5 to 9 give -1, the general form that prints
    // a number with as many decimals as it has; any other text gives 2, the template's own choice,
    // so a damaged row never makes the tables unprintable.
    int decimals() const;
    // The vb::format pattern of the amounts: "0", "0.0" … "0.0000", or "" for the general form.
    QString amountFormat() const;
    // A step runs when its flag is non-zero; step counts from 0 (计算人工单价) to 11 (计算资源).
    bool stepChosen(int step) const;
};

// Reads the options by position. Throws DbError when the table cannot be read.
EstimateOptions readEstimateOptions(Database& db);

// Writes rows 1 to 17, as far as the table goes, in one transaction: all of them or, on an error,
// none. Rows 1 and 2 keep their stored text when the given text is empty. Rows after the 17th are
// never touched and no row is added. Throws DbError.
void writeEstimateOptions(Database& db, const EstimateOptions& options);

}  // namespace zv

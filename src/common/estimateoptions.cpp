/*
 * Loads and saves estimate options kept one per table row, where a row's position in stored order
 * decides its meaning and each row has a number column (kNumber) and a text column (kText). Both
 * directions go through meaningfulRows and the same position tests, so a field is read from and
 * written back to the same row. Writing edits only rows that already exist, inside one
 * transaction.
 */
#include "common/estimateoptions.h"

#include <algorithm>
#include <vector>

#include "common/database.h"

namespace zv {

namespace {

const QString kTable = QStringLiteral("xuanxiang");
const QString kNumber = QStringLiteral("x1");
const QString kText = QStringLiteral("y1");

using PriceField = vb::Num EstimateOptions::*;

// The base prices by position, so that reading and writing agree on which row holds which.
PriceField basePriceAt(int row) {
    // Null marks a row that holds no base price, which ends the caller's else-if chain without
    // doing anything.
    switch (row) {
        case OptionRow::SandPrice:
            return &EstimateOptions::sandBasePrice;
        case OptionRow::StonePrice:
            return &EstimateOptions::stoneBasePrice;
        case OptionRow::BlockStonePrice:
            return &EstimateOptions::blockStoneBasePrice;
        default:
            return nullptr;
    }
}

bool isStepRow(int row) {
    return row >= OptionRow::FirstStep && row < OptionRow::FirstStep + OptionRow::StepCount;
}

// Rows 1 to 17 as far as the table goes, in stored order.
std::vector<Row> meaningfulRows(Database& db) {
    std::vector<Row> rows = db.readAll(kTable);
    // Rows past OptionRow::Last are ignored; a shorter table is kept short, so callers only see
    // the rows that exist.
    if (rows.size() > static_cast<size_t>(OptionRow::Last)) rows.resize(OptionRow::Last);
    return rows;
}

}  // namespace

int EstimateOptions::decimals() const {
    // The first character picks the count: "3" gives 3, "0" gives 0, any of 5 to 9 gives -1, and
    // an empty or other text gives 2.
    const QChar first = decimalsText.isEmpty() ? QChar() : decimalsText.front();
    if (first >= u'0' && first <= u'4') return first.unicode() - u'0';
    if (first >= u'5' && first <= u'9') return -1;
    return 2;
}

QString EstimateOptions::amountFormat() const {
    const int n = decimals();
    // A negative count means no fixed format. Example: 2 gives "0.00", and 0 gives "0".
    if (n < 0) return {};
    return n == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(n, u'0');
}

bool EstimateOptions::stepChosen(int step) const {
    // A step out of range counts as not chosen, never as an index into stepFlags.
    if (step < 0 || step >= OptionRow::StepCount) return false;
    return vb::nz(stepFlags[static_cast<size_t>(step)]) != 0;
}

EstimateOptions readEstimateOptions(Database& db) {
    EstimateOptions options;
    const std::vector<Row> rows = meaningfulRows(db);
    options.rowsPresent = static_cast<int>(rows.size());
    // Positions are 1-based, so row n comes from rows[n-1].
    for (int row = 1; row <= options.rowsPresent; ++row) {
        const Row& r = rows[static_cast<size_t>(row - 1)];
        const vb::Num number = vb::Num::fromVariant(r.value(kNumber));
        if (row == OptionRow::MoneyUnit) {
            options.moneyUnit = r.value(kText).toString();
        } else if (row == OptionRow::Decimals) {
            options.decimalsText = r.value(kText).toString();
        } else if (isStepRow(row)) {
            // Row FirstStep goes to stepFlags[0], the next row to stepFlags[1], and so on.
            options.stepFlags[static_cast<size_t>(row - OptionRow::FirstStep)] = number;
        } else if (auto price = basePriceAt(row)) {
            options.*price = number;
        }
    }
    return options;
}

void writeEstimateOptions(Database& db, const EstimateOptions& options) {
    Transaction transaction(db);
    const std::vector<Row> rows = meaningfulRows(db);
    for (int row = 1; row <= static_cast<int>(rows.size()); ++row) {
        const qint64 rowid = rows[static_cast<size_t>(row - 1)].rowid;
        if (row == OptionRow::MoneyUnit || row == OptionRow::Decimals) {
            const QString& text = row == OptionRow::MoneyUnit ? options.moneyUnit : options.decimalsText;
            // An empty text leaves the stored text as it is.
            if (!text.isEmpty()) db.editRow(kTable, rowid, {{kText, text}});
        } else if (isStepRow(row)) {
            const vb::Num& flag = options.stepFlags[static_cast<size_t>(row - OptionRow::FirstStep)];
            db.editRow(kTable, rowid, {{kNumber, flag.toVariant()}});
        } else if (auto price = basePriceAt(row)) {
            db.editRow(kTable, rowid, {{kNumber, (options.*price).toVariant()}});
        }
    }
    transaction.commit();
}

}  // namespace zv

#pragma once

#include <QtGlobal>

namespace zv {

struct AppContext;
class Database;

// Prices of the project's concrete and mortar mixes.
void CalcConcreteMixPrices(AppContext& ctx);

// The aggregate choices of the mix window, in the order of the coefficient rows of bzhnt-1.
inline constexpr int kAggregateChoices = 4;

// Appends to hnt the standard mix stored in bzHNT under standardRowid, scaled for the aggregate
// choice (0 to 3: coarse sand and pebbles, coarse sand and crushed stone, medium and fine sand with
// pebbles, with crushed stone). Returns the new row's rowid. Throws when the standard mix or the
// coefficient row is missing, a product overflows or hnt refuses the row; nothing is added then.
qint64 AddStandardMix(Database& project, Database& shared, qint64 standardRowid, int aggregateChoice);

}  // namespace zv

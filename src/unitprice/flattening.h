#pragma once

namespace zv {

struct AppContext;

// The unit-price inputs flattened into jdanjiashuru and adanjiashuru, one row per quota line.
void FlattenBuildingUnitPriceInput(AppContext& ctx);
void FlattenInstallUnitPriceInput(AppContext& ctx);

}  // namespace zv

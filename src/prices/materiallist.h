#pragma once

namespace zv {

struct AppContext;

// Runs the two flattenings of the unit-price inputs that 统计材料 needs before it rebuilds the
// list, so that the list follows the unit prices as they now stand. Each flattening reports its own
// failure; the rebuild goes on with whatever the flat tables then hold.
void FlattenUnitPriceInputsForMaterialList(AppContext& ctx);

// The backup of the material inputs across a rebuild: with keepInputs, jcailiao2 becomes a copy of
// the names, units and price inputs of jcailiao1; without, it is emptied. All or nothing, as a part
// of the transaction the caller holds, if any. Throws DbError.
void BackUpMaterialInputs(AppContext& ctx, bool keepInputs);

// The material list rebuilt from the unit-price inputs (统计材料): the fixed materials 1 to 15, the
// cements of the mixes, then every material the quotas of the flattened unit prices use, each once
// at its first place; named from jcailiao2, else from the catalogue. Reports its own failure; rows
// written before it stay.
void BuildMaterialList(AppContext& ctx);

}  // namespace zv

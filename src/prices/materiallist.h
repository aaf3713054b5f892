#pragma once

namespace zv {

struct AppContext;

// The material list rebuilt from the unit-price inputs (统计材料).
void BuildMaterialList(AppContext& ctx);

}  // namespace zv

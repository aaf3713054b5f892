#include "prices/materiallist.h"

namespace zv {

void BuildMaterialList(AppContext&) {}

}  // namespace zv

#include "app/databasemaintenance.h"

namespace zv {

void CompactDatabase(AppContext&, ProjectFiles&) {}
void RepairDatabase(AppContext&, ProjectFiles&) {}

}  // namespace zv

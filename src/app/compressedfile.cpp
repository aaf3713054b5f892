#include "app/compressedfile.h"

namespace zv {

void OpenCompressedProject(AppContext&, ProjectFiles&) {}
void CompressProject(AppContext&, ProjectFiles&) {}

}  // namespace zv

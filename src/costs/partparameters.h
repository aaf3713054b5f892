#pragma once

class QWidget;

namespace zv {

struct AppContext;

// The 参数设置 of the part editor: part 4 (temporary works) shows Formlinshi_1, part 5 (independent
// costs) Formqita_1, modally, and returns when it is closed; the other parts have none. A dialog that
// cannot open (no project, its row missing) says why and nothing else happens.
void ShowPartParameters(AppContext& ctx, int part, QWidget* parent);

}  // namespace zv

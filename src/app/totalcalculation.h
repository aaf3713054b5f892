#pragma once

namespace zv {

struct AppContext;

}  // namespace zv

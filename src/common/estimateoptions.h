#pragma once

namespace zv {

class Database;

}  // namespace zv

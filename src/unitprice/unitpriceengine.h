#pragma once

namespace zv {}

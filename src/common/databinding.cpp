#include "common/databinding.h"

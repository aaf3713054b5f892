#include "common/quotadata.h"

#include "quota/quotaview.h"

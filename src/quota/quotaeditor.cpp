#include "quota/quotaeditor.h"

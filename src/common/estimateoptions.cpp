#include "common/estimateoptions.h"

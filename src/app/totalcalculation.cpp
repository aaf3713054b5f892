#include "app/totalcalculation.h"

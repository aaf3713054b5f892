#include "unitprice/unitpriceengine.h"

/*
 * Rounds a price to three decimals by formatting it and parsing it back.
 */
#include "prices/basicprices.h"

#include "common/vbnum.h"

namespace zv {

double ThreeDecimalRounding(double x) {
    return vb::format(x, QStringLiteral("0.000")).toDouble();
}

}  // namespace zv

#pragma once

namespace zv {

// Calculated prices are stored rounded as "0.000" formats them, halves away from zero.
double ThreeDecimalRounding(double x);

}  // namespace zv

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "prices/basicprices.h"

using namespace zv;

namespace {

struct RoundingCase {
    double value;
    double rounded;
};

// The halves that binary fractions store just below the tie (2.6745 is 2.67449999…) still round
// away from zero, because "0.000" rounds the value's 15-digit decimal form.
TEST(ThreeDecimalRounding, HalvesRoundAwayFromZeroAtTheBinaryNearTies) {
    const std::vector<RoundingCase> cases{
        {0.0005, 0.001},  {2.6745, 2.675},   {0.5005, 0.501}, {-1.0005, -1.001}, {1.0005, 1.001},
        {8.4445, 8.445},  {-0.0005, -0.001}, {0.00049999, 0}, {-0.0004, 0},      {12345.6785, 12345.679},
        {3.14159, 3.142}, {100.45, 100.45},  {0, 0},
    };
    for (const auto& [value, rounded] : cases) EXPECT_EQ(ThreeDecimalRounding(value), rounded) << value;
}

TEST(ThreeDecimalRounding, ZeroResultCarriesNoSign) {
    EXPECT_FALSE(std::signbit(ThreeDecimalRounding(-0.0004)));
}

}  // namespace

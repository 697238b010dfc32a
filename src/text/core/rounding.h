#pragma once
// The one rounding of sizes, offsets and percentages: to the nearest whole number, halves to the
// even neighbour, as the program has always shown its figures.

#include <cmath>

namespace hv {

inline int roundhalfeven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace hv

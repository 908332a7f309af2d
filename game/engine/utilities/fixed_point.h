// The game's own 16.16 conversions. Their fraction is scaled by 65535, not
// 65536, and their whole part is taken to 16 bits; saved positions and
// stack arithmetic rely on exactly these values.
#pragma once

#include <cstdint>

namespace game {

std::int32_t DoubleToFixed(double x);
double FixedToDouble(std::int32_t value);
// Halves go up: 2.5 gives 3, -2.5 gives -2.
std::int32_t RoundHalfUp(double x);

}  // namespace game

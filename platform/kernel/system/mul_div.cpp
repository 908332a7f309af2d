/*
 * MulDiv multiplies in 64 bits, divides rounding halves away from zero, and returns -1 for a zero
 * denominator or a result outside int.
 */
#include <cstdint>
#include <limits>

#include "win/kernel.h"

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = std::int64_t{number} * numerator;
  const std::int64_t magnitude = product < 0 ? -product : product;
  const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
  // Rounds the magnitudes: 10 × 3 = 30 over 4 gives (30 + 2) / 4 = 8, and the sign is restored
  // afterwards.
  std::int64_t result = (magnitude + divisor / 2) / divisor;
  if ((product < 0) != (denominator < 0)) result = -result;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

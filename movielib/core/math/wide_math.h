// 64-bit values of the movie library (times in a time scale), kept as two
// 32-bit words, low word first, as they stand in the library's records.
#pragma once

#include <cstdint>

namespace movielib::core {

struct Wide {
  std::uint32_t lo;
  std::int32_t hi;
};
static_assert(sizeof(Wide) == 8);

// destination = destination + source, modulo 2^64.
void WideAdd(Wide* destination, const Wide* source);
// destination = destination - source, modulo 2^64.
void WideSubtract(Wide* destination, const Wide* source);
// -1, 0 or 1 as a is below, equal to or above b.
std::int32_t WideCompare(const Wide* a, const Wide* b);
// value = value x a / b over the 96-bit product of the magnitudes, truncated
// toward zero, with the sign the three signs give. Returns 1; returns 0 and
// leaves the value as it was when b is 0 or the quotient does not fit in a
// signed 64-bit value.
std::int32_t WideScale(Wide* value, std::int32_t a, std::int32_t b);

// Conversions for callers that compute in one 64-bit number.
std::int64_t WideToInt64(const Wide& value);
Wide WideFromInt64(std::int64_t value);

}  // namespace movielib::core

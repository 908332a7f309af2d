/*
 * Does the library's 64-bit arithmetic on the two-word layout. The words are joined into one
 * unsigned 64-bit number, with the high word's sign landing in bit 63, worked on with wrap-around,
 * and split back. Comparison reads the words directly. Scaling works on magnitudes in 128 bits
 * before putting the sign back.
 */
#include "core/math/wide_math.h"

#include <cstdint>
#include <limits>

namespace movielib::core {
namespace {

std::uint64_t Bits(const Wide& value) {
  return std::uint64_t{static_cast<std::uint32_t>(value.hi)} << 32 | value.lo;
}

Wide FromBits(std::uint64_t bits) {
  return Wide{static_cast<std::uint32_t>(bits), static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}

}  // namespace

std::int64_t WideToInt64(const Wide& value) { return static_cast<std::int64_t>(Bits(value)); }

Wide WideFromInt64(std::int64_t value) { return FromBits(static_cast<std::uint64_t>(value)); }

void WideAdd(Wide* destination, const Wide* source) {
  *destination = FromBits(Bits(*destination) + Bits(*source));
}

void WideSubtract(Wide* destination, const Wide* source) {
  *destination = FromBits(Bits(*destination) - Bits(*source));
}

std::int32_t WideCompare(const Wide* a, const Wide* b) {
  // The high words decide, with their sign. Only when they match is the low word compared,
  // unsigned.
  if (a->hi != b->hi) return a->hi < b->hi ? -1 : 1;
  if (a->lo != b->lo) return a->lo < b->lo ? -1 : 1;
  return 0;
}

std::int32_t WideScale(Wide* value, std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  const std::int64_t v = WideToInt64(*value);
  // Zero minus the unsigned value gives the magnitude even for the most negative value: -2^63
  // yields 2^63, which int64 negation could not hold.
  const unsigned __int128 magnitudeV = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  const std::uint64_t magnitudeA = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
  const std::uint64_t magnitudeB = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
  const unsigned __int128 product = magnitudeV * magnitudeA;  // at most 2^94
  // The long-standing guard: the product's top 32 bits at least half the
  // divisor means a quotient of 2^63 or more.
  if (static_cast<std::uint64_t>(product >> 64) >= (magnitudeB + 1) / 2) return 0;
  const unsigned __int128 quotient = product / magnitudeB;
  const bool negative = ((v < 0) != (a < 0)) != (b < 0);
  // A negative result may reach 2^63, since -2^63 fits. For -(2^62) × 2 / 1 the quotient 2^63 is
  // accepted, while 2^62 × 3 / 1 exceeds 2^63 - 1 and is refused.
  const unsigned __int128 limit = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
  if (quotient > limit) return 0;
  const auto bits = static_cast<std::uint64_t>(quotient);
  *value = FromBits(negative ? 0 - bits : bits);
  return 1;
}

}  // namespace movielib::core

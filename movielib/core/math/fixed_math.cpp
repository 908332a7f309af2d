#include "core/math/fixed_math.h"

#include <cstdint>
#include <limits>

namespace movielib::core {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::uint64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

std::uint32_t SaturateUnsigned(std::uint64_t value) {
  return value > kUint32Max ? static_cast<std::uint32_t>(kUint32Max) : static_cast<std::uint32_t>(value);
}

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

bool FitsInt32(std::int64_t value) { return value >= kInt32Min && value <= kInt32Max; }

// A multiplication's result, or the marker when it does not fit in 32 bits.
std::int32_t FittedOrMarked(std::int64_t value) {
  return FitsInt32(value) ? static_cast<std::int32_t>(value) : kMulDivOverflow;
}

// Shifts the product right and adds the highest bit shifted out, so that a
// half rounds toward plus infinity.
std::int32_t ShiftRounded(std::int64_t product, int shift) {
  return FittedOrMarked((product >> shift) + ((product >> (shift - 1)) & 1));
}

// The ratio routines' answer when the quotient cannot be had: a step of the
// smallest size in the direction the rate goes.
std::int32_t UnitBySignOf(std::int32_t c) { return c < 0 ? -1 : 1; }

// A truncated quotient raised by 1 when it is not negative and the division
// left a remainder.
std::int64_t RoundUpIfPositive(std::int64_t quotient, std::int64_t remainder) {
  return quotient >= 0 && remainder != 0 ? quotient + 1 : quotient;
}

}  // namespace

Fixed FixMulRound(Fixed a, Fixed b) { return ShiftRounded(std::int64_t{a} * b, 16); }

Fract FracMulRound(Fract a, Fract b) { return ShiftRounded(std::int64_t{a} * b, 30); }

Fixed FixMulTrunc(Fixed a, Fixed b) { return FittedOrMarked(std::int64_t{a} * b / 0x10000); }

std::uint32_t UnsignedFixMul(std::uint32_t a, std::uint32_t b) {
  return SaturateUnsigned((std::uint64_t{a} * b) >> 16);
}

std::uint32_t UnsignedFixDiv(std::uint32_t a, std::uint32_t b) {
  if (b == 0) return static_cast<std::uint32_t>(kUint32Max);
  return SaturateUnsigned((std::uint64_t{a} << 16) / b);
}

std::uint32_t UnsignedDiv24(std::uint32_t a, std::uint32_t b) {
  if (b == 0) return static_cast<std::uint32_t>(kUint32Max);
  return SaturateUnsigned((std::uint64_t{a} << 24) / b);
}

std::int32_t RoundedMulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return kMulDivOverflow;
  const std::uint64_t product = Magnitude(a) * Magnitude(b);
  const std::uint64_t divisor = Magnitude(c);
  std::uint64_t quotient = product / divisor;
  if (2 * (product % divisor) >= divisor) ++quotient;
  // A magnitude of 2^31 is representable only as a negative result, and
  // then it is the marker itself.
  if (quotient > static_cast<std::uint64_t>(kInt32Max)) return kMulDivOverflow;
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const auto magnitude = static_cast<std::int32_t>(quotient);
  return negative ? -magnitude : magnitude;
}

std::int32_t RatioOverProduct(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int64_t product = std::int64_t{b} * c;
  // With |b x c| at most 2|a| the quotient has 32 bits or more.
  if (product == 0 || Magnitude(product) <= 2 * Magnitude(a)) return UnitBySignOf(c);
  const std::int64_t numerator = std::int64_t{a} * (std::int64_t{1} << 32);
  const std::int64_t quotient = RoundUpIfPositive(numerator / product, numerator % product);
  return FitsInt32(quotient) ? static_cast<std::int32_t>(quotient) : UnitBySignOf(c);
}

std::int32_t ProductOverDivisor(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (a == 0) return UnitBySignOf(c);
  const std::int64_t product = std::int64_t{b} * c;
  const std::int64_t quotient = RoundUpIfPositive(product / a, product % a);
  return FitsInt32(quotient) ? static_cast<std::int32_t>(quotient) : UnitBySignOf(c);
}

std::int32_t AbsoluteValue(std::int32_t x) {
  if (x == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
  return x < 0 ? -x : x;
}

}  // namespace movielib::core

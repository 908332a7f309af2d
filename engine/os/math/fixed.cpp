#include "os/math/fixed.h"

namespace {

// |value| as unsigned, which also holds |INT32_MIN| = 0x80000000.
std::uint32_t Magnitude(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

}  // namespace

std::int32_t fixedDivide(std::int32_t a, std::int32_t b) {
  if (b == 0) return kFixedOverflow;
  const std::uint32_t dividend = Magnitude(a);
  const std::uint32_t divisor = Magnitude(b);

  // The magnitude of the result has the integer quotient in its high 16 bits
  // and the top 16 bits of remainder / divisor below them. A signed 16.16
  // value holds magnitudes up to 0x7FFF.FFFF when positive and 0x8000.0000
  // when negative. So an integer quotient of 0x8000 or more does not fit
  // (taking it as it is would come out with the wrong sign), and neither does
  // a positive result of 0x8000.0000. The one negative result that fits,
  // exactly -0x8000.0000, has the marker's bit pattern: it is answered as the
  // marker, which it is equal to bit for bit, so callers that test for the
  // marker see it as out of range rather than a value.
  const std::uint32_t quotient = dividend / divisor;
  if (quotient >= 0x8000) return kFixedOverflow;
  const std::uint64_t remainder = dividend % divisor;
  const auto fraction = static_cast<std::uint32_t>((remainder << 16) / divisor);
  const auto magnitude = static_cast<std::int32_t>(quotient << 16 | fraction);
  return (a < 0) != (b < 0) ? -magnitude : magnitude;
}

std::int32_t fixedMultiply(std::int32_t a, std::int32_t b) {
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  // The result is bits 16-47 of the product; it fits only when bits 47-63
  // are all copies of the sign.
  const std::int64_t high = product >> 47;
  if (high != 0 && high != -1) return kFixedOverflow;
  // An arithmetic shift rounds toward negative infinity.
  return static_cast<std::int32_t>(product >> 16);
}

/*
 * Converts through sign and magnitude. The whole part is truncated, and the fraction is multiplied
 * by 65535 and truncated. For example, 1.5 becomes 0x00017FFF, and that value reads back as about
 * 1.49998. The value -1.5 is the negation of the same word.
 */
#include "utilities/fixed_point.h"

#include <cstdlib>

namespace game {
namespace {
constexpr double kFractionScale = 65535.0;
}  // namespace

std::int32_t DoubleToFixed(double x) {
  const std::int32_t sign = x >= 0 ? 1 : -1;
  if (x < 0) x = -x;
  // Only magnitudes below 32768 keep their whole part through the 16-bit cast.
  const auto whole = static_cast<std::int16_t>(static_cast<std::int32_t>(x));
  const double fraction = x - whole;
  const auto fractionWord = static_cast<std::uint16_t>(static_cast<std::uint32_t>(fraction * kFractionScale));
  const std::uint32_t magnitude = static_cast<std::uint32_t>(static_cast<std::uint16_t>(whole)) << 16 | fractionWord;
  return static_cast<std::int32_t>(magnitude * static_cast<std::uint32_t>(sign));
}

double FixedToDouble(std::int32_t value) {
  // Going through 64 bits keeps the magnitude of the most negative int32 representable.
  const std::uint32_t magnitude = static_cast<std::uint32_t>(std::llabs(std::int64_t{value}));
  const double result = static_cast<double>(magnitude >> 16) + static_cast<double>(magnitude & 0xFFFF) / kFractionScale;
  return value < 0 ? -result : result;
}

std::int32_t RoundHalfUp(double x) {
  const auto whole = static_cast<std::int32_t>(x);
  // The cast truncates toward zero, so for negative x the difference is never positive. The result
  // is x truncated, and -2.6 also gives -2.
  return x - whole >= 0.5 ? whole + 1 : whole;
}

}  // namespace game

// Clamping of wide intermediate results into the 32-bit fields they end in:
// an out-of-range value keeps its sign and becomes the largest one there is.
#pragma once

#include <cstdint>
#include <limits>

namespace movielib::core {

inline std::int32_t SaturateToInt32(std::int64_t value) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value > kMax ? kMax : value < kMin ? kMin : value);
}

}  // namespace movielib::core

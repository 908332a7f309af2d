// Media times to movie times: products by a 16.16 factor of movie units per
// media unit, truncated toward zero, and times held to 32 bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace movielib::core::moviefile {

// value x factor / 2^16, truncated toward zero, over a product wide enough
// for any 33-bit difference of times.
inline std::int64_t TimesFactor(std::int64_t value, std::int32_t factor) {
  // Shifts instead of a 128-bit division, which is a library call per row.
  const __int128 product = static_cast<__int128>(value) * factor;
  return static_cast<std::int64_t>(product >= 0 ? product >> 16 : -((-product) >> 16));
}

inline std::int32_t ToTime(std::int64_t time) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(time, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// mediaTime x factor / 2^16, held to 32 bits.
inline std::int32_t MovieTimeOf(std::int64_t mediaTime, std::int32_t factor) {
  return ToTime(TimesFactor(mediaTime, factor));
}

}  // namespace movielib::core::moviefile

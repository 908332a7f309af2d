// Driver versions as the mixer reports them: two binary-coded decimal
// digits each for the major and the minor number.
#pragma once

#include <cstdint>

namespace vorlak::audio::drivers {

inline std::uint8_t ToBcd(unsigned value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }

inline std::uint16_t BcdVersion(unsigned major, unsigned minor) {
  return static_cast<std::uint16_t>(ToBcd(major) << 8 | ToBcd(minor));
}

}  // namespace vorlak::audio::drivers

// Where the slider shows a time and which time a point of it stands for.
// Products of a time and a length need 64 bits (times reach 2^31), and a
// movie may last 0 units.
#pragma once

#include <algorithm>
#include <cstdint>

namespace cinbar {

// The thumb's left edge for the time on a track `length` pixels long: one
// pixel left of the time's place; the track's start for a movie of no length.
inline int ThumbLeftAt(std::int32_t time, std::int32_t duration, int length) {
  if (duration <= 0) return -1;
  const std::int64_t place = static_cast<std::int64_t>(std::clamp(time, 0, duration)) * length / duration;
  return static_cast<int>(place) - 1;
}

// The time at slider x on a track starting at `inset`, `length` long: x
// held to the track, at most the duration.
inline std::int32_t TimeAtSliderX(int x, int inset, int length, std::int32_t duration) {
  if (length <= 0 || duration <= 0) return 0;
  const std::int64_t held = std::clamp(x - inset, 0, length);
  return static_cast<std::int32_t>(std::min<std::int64_t>(held * duration / length, duration));
}

}  // namespace cinbar

// The game's time units: scripts and stack timers count 1/60 s ticks,
// everything else milliseconds. Both conversions truncate; they are worked
// out in 64 bits so that a clock reading of more than a day converts
// without wrapping.
#pragma once

#include <cstdint>

namespace game {

constexpr std::uint32_t MsToTicks(std::uint32_t ms) {
  return static_cast<std::uint32_t>(std::uint64_t{ms} * 60 / 1000);
}

constexpr std::uint32_t TicksToMs(std::uint32_t ticks) {
  return static_cast<std::uint32_t>(std::uint64_t{ticks} * 1000 / 60);
}

}  // namespace game

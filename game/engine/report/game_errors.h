// Error codes of the game engine's own readers, beside the engine managers'
// codes that pass through unchanged.
#pragma once

#include <cstdint>

namespace game {

// Out of memory while copying or growing a list.
inline constexpr std::uint16_t kGameErrNoMemory = 1;
// A record of the game's data failed its checks (a count, offset or kind
// that does not fit the record); nothing of it was taken.
inline constexpr std::uint16_t kGameErrDamaged = 11901;

}  // namespace game

// The game's own clock, in 60ths of a second, for the stacks' timers (the
// trap's, the scribe's, Lissan's, the village's ...). It runs on the
// program's clock whatever card or stack is shown, from the moment the
// game's first stack is made. It is kept in the game's variables
// ("aGameClock") without counting as a change of the game, so that a saved
// game takes it along: a timer kept as a time on this clock neither fires
// at once in a game loaded later nor waits out the uptime of the process
// that saved it. Times are compared by their signed difference, so the
// 32-bit count never wraps under a timer.
#pragma once

#include <cstdint>

namespace game {

class AStateMgr;

inline constexpr char kGameClockVariable[] = "aGameClock";

// The clock of the game whose variables these are, now; the time is also
// written to the variable. The first look at a game's variables (a new
// game, a loaded one) starts its clock from the variable (0 when unset);
// the program's time before it is not the game's.
std::int32_t GameClockNow(AStateMgr& variables);
// The due time has come at now.
inline bool IsGameTimeDue(std::int32_t due, std::int32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(due)) >= 0;
}
// A time that many ticks after now.
inline std::int32_t GameTimeAfter(std::int32_t now, std::int32_t ticks) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(ticks));
}

}  // namespace game

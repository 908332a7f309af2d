// The game's own clock, in 60ths of a second, for the stacks' timers (the
// scribe's, Lissan's, the village's ...). It runs while the game runs and
// lives in the game's variables ("aGameClock"), so a saved game takes it
// along: a timer kept as a time on this clock neither fires at once in a
// game loaded later nor waits out the uptime of the process that saved it.
// Times are compared by their signed difference, so the 32-bit count never
// wraps under a timer.
#pragma once

#include <cstdint>

namespace game {

class AStateMgr;

inline constexpr char kGameClockVariable[] = "aGameClock";

// The clock now: the game's time so far plus the process time since it was
// last read, which it adds to the variable.
std::int32_t GameClockNow(AStateMgr& variables);
// The process time up to now does not count (a new game, a loaded one, a
// stack made): the clock goes on from the variable as it stands.
void ResumeGameClock();
// The due time has come at now.
inline bool IsGameTimeDue(std::int32_t due, std::int32_t now) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(due)) >= 0;
}
// A time that many ticks after now.
inline std::int32_t GameTimeAfter(std::int32_t now, std::int32_t ticks) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(ticks));
}

}  // namespace game

#include "state/game_clock.h"

#include "os/os_core.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// The game whose clock runs (its variables' stamp), the clock's value when
// it started in this process, and the program's milliseconds since then,
// added up read by read so that a wrap of the program's clock loses none.
struct RunningClock {
  bool started = false;
  std::uint64_t stamp = 0;
  std::int32_t startTicks = 0;
  std::uint32_t lastMs = 0;
  std::uint64_t msSinceStart = 0;
};

RunningClock gClock;

}  // namespace

std::int32_t GameClockNow(AStateMgr& variables) {
  StateValue variable = variables.GetValue(kGameClockVariable);
  const std::uint32_t now = osGetTime();
  if (!gClock.started || gClock.stamp != variables.Stamp()) {
    gClock = RunningClock{true, variables.Stamp(), variable.IsUnset() ? 0 : variable.Get(), now, 0};
  }
  // Unsigned: a program clock that wrapped still gives the time between.
  gClock.msSinceStart += now - gClock.lastMs;
  gClock.lastMs = now;
  const auto ticks = static_cast<std::uint32_t>(gClock.msSinceStart * 60 / 1000);
  const std::int32_t time = GameTimeAfter(gClock.startTicks, static_cast<std::int32_t>(ticks));
  // The player changed nothing: leaving the game asks for no save.
  variable.SetUnmarked(time);
  return time;
}

}  // namespace game

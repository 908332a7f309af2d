#include "game_clock.h"

#include "os/os_core.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// The process time the clock was last read at, the milliseconds since it
// was resumed and the ticks of them already added to the variable.
std::uint32_t gLastMs = 0;
std::uint64_t gMsSinceResume = 0;
std::uint64_t gTicksCounted = 0;
bool gRunning = false;

}  // namespace

void ResumeGameClock() {
  gLastMs = osGetTime();
  gMsSinceResume = 0;
  gTicksCounted = 0;
  gRunning = true;
}

std::int32_t GameClockNow(AStateMgr& variables) {
  if (!gRunning) ResumeGameClock();
  const std::uint32_t now = osGetTime();
  // Unsigned: a process clock that wrapped still gives the time between.
  gMsSinceResume += now - gLastMs;
  gLastMs = now;
  const std::uint64_t counted = gMsSinceResume * 60 / 1000;
  const auto ticks = static_cast<std::uint32_t>(counted - gTicksCounted);
  gTicksCounted = counted;
  StateValue clock = variables.GetValue(kGameClockVariable);
  const std::int32_t time = GameTimeAfter(clock.IsUnset() ? 0 : clock.Get(), static_cast<std::int32_t>(ticks));
  if (ticks != 0 || clock.IsUnset()) clock.Set(time);
  return time;
}

}  // namespace game

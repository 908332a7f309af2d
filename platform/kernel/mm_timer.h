// Multimedia timers (timeSetEvent): the test hook of the timer thread.
#pragma once

namespace platform::testing {

// Returns once every multimedia timer due at the clock's current time has
// fired and no timer callback is running. With the manual clock this makes
// AdvanceClock followed by WaitForDueTimers deterministic. Never call it from
// a timer callback.
void WaitForDueTimers();

}  // namespace platform::testing

// The multimedia timer device: a timer's delay armed as a chain of one-shot
// multimedia timers, each step within the periods the device allows, so a
// delay longer than the longest period still ends on time.
#pragma once

#include <cstdint>

#include "win/winmm.h"

namespace vorlak::timer {

struct MmTimerDevice {
  UINT eventId = 0;  // the armed step; 0 = none
  std::uint32_t remainingMs = 0;
  std::uint32_t stepMs = 0;
  LPTIMECALLBACK stepEnded = nullptr;
  DWORD_PTR user = 0;
};

// Arms the first step; stepEnded(user) is called when each step ends. False
// when the multimedia timer refuses.
bool DeviceStart(MmTimerDevice& device, const TIMECAPS& caps, std::uint32_t delayMs, LPTIMECALLBACK stepEnded,
                 DWORD_PTR user);

// Disarms the device and returns the step to kill (0 for none). The caller
// kills it with timeKillEvent only once it no longer holds what the step's
// callback waits for: killing waits for a running callback.
[[nodiscard]] UINT DeviceCancel(MmTimerDevice& device);

enum class StepOutcome {
  kStale,          // a step of an earlier start, or of a cancelled one
  kNextStepArmed,  // the delay goes on
  kExpired,        // the whole delay has passed
};
// Called from stepEnded with the step's id.
StepOutcome DeviceStepEnded(MmTimerDevice& device, const TIMECAPS& caps, UINT eventId);

}  // namespace vorlak::timer

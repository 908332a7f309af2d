/*
 * Splits a delay into chained one-shot multimedia timer steps. Each step is the remaining time
 * clamped to the device's period range, and the end of each step either arms the next or reports
 * expiry.
 */
#include "timer/mm_timer_device.h"

#include <algorithm>
#include <utility>

namespace vorlak::timer {
namespace {

bool ArmStep(MmTimerDevice& device, const TIMECAPS& caps) {
  device.stepMs = std::clamp<std::uint32_t>(device.remainingMs, caps.wPeriodMin, caps.wPeriodMax);
  device.eventId = timeSetEvent(device.stepMs, caps.wPeriodMin, device.stepEnded, device.user,
                                TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
  return device.eventId != 0;
}

}  // namespace

bool DeviceStart(MmTimerDevice& device, const TIMECAPS& caps, std::uint32_t delayMs, LPTIMECALLBACK stepEnded,
                 DWORD_PTR user) {
  device.remainingMs = delayMs;
  device.stepEnded = stepEnded;
  device.user = user;
  return ArmStep(device, caps);
}

// Zeroing the id makes any step that still ends afterwards read as stale.
UINT DeviceCancel(MmTimerDevice& device) { return std::exchange(device.eventId, 0u); }

StepOutcome DeviceStepEnded(MmTimerDevice& device, const TIMECAPS& caps, UINT eventId) {
  if (eventId == 0 || eventId != device.eventId) return StepOutcome::kStale;
  device.eventId = 0;
  // With 2500 ms remaining and wPeriodMax 1000, the steps are 1000, 1000 and then 500. On the last
  // step stepMs is not below remainingMs, so the delay has expired.
  if (device.stepMs < device.remainingMs) {
    device.remainingMs -= device.stepMs;
    if (ArmStep(device, caps)) return StepOutcome::kNextStepArmed;
    // A step that cannot be armed ends the delay now rather than never.
  }
  return StepOutcome::kExpired;
}

}  // namespace vorlak::timer

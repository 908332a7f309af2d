// Starting and stopping the timer manager.
#include "timer/timer_settings.h"
#include "timer/timer_state.h"

using namespace vorlak::timer;

namespace {

void FreeEveryRecord() {
  TimerState& state = State();
  TimerSlot* record = state.allHead;
  while (record != nullptr) {
    TimerSlot* next = record->allNext;
    delete record;
    record = next;
  }
  state.allHead = state.activeHead = state.freeHead = nullptr;
}

}  // namespace

TimerErr timerInit() {
  const TimerSettings settings = ReadTimerSettings();
  StateGuard guard;
  TimerState& state = State();
  if (state.initialised) return SetError(0);
  // The engine's driver has no timer service on this system, so the
  // multimedia timer serves whatever the setting asks for.
  state.driverRequested = settings.enableDriver;
  if (timeGetDevCaps(&state.caps, sizeof state.caps) != TIMERR_NOERROR) return SetError(kTimerErrDevice);
  timeBeginPeriod(state.caps.wPeriodMin);
  state.lockDepth = 0;
  state.queued.clear();
  state.initialised = true;
  return SetError(0);
}

void timerTerm() {
  StateGuard guard;
  TimerState& state = State();
  // Not from inside a callback: the record whose callback runs would be freed under it.
  if (!state.initialised || CurrentTimer() != nullptr) return;
  ++state.lockDepth;  // expiries from now on wait, and are dropped below
  guard.WaitUntil([] { return !RunningElsewhere(nullptr); });
  for (TimerSlot* record = state.activeHead; record != nullptr; record = state.activeHead) {
    Disarm(record, guard);
    record->stopped = true;
  }
  // Killing the devices' steps waits for any step callback in flight, which
  // still reads its record; only then are the records freed.
  guard.Unlock();
  guard.Lock();
  DropQueuedExpiries();
  FreeEveryRecord();
  timeEndPeriod(state.caps.wPeriodMin);
  state.lockDepth = 0;
  state.initialised = false;
}

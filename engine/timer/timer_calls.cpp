// Starting and stopping timers, and the timer lock.
#include <new>

#include "mem/mem.h"
#include "timer/timer_state.h"

using namespace vorlak::timer;

namespace {

// Records are plain heap blocks rather than the memory manager's: a callback
// may start a timer on the timer thread, and that manager serves the main
// thread only. They are reused and freed only by timerTerm.
TimerSlot* TakeRecord() {
  TimerState& state = State();
  if (TimerSlot* record = state.freeHead; record != nullptr) {
    state.freeHead = record->next;
    record->next = nullptr;
    record->free = false;
    return record;
  }
  auto* record = new (std::nothrow) TimerSlot{};
  if (record == nullptr) return nullptr;
  record->allNext = state.allHead;
  state.allHead = record;
  return record;
}

std::uint32_t ShortenedByLateness(const TimerSlot* record, std::uint32_t delayMs) {
  const std::uint32_t lateness = Lateness(record, timeGetTime());
  return delayMs > lateness ? delayMs - lateness : 1;
}

}  // namespace

TimerRecord* timerStart(std::uint32_t delayMs, std::uint32_t periodMs, TimerProc callback, void* userData) {
  StateGuard guard;
  if (!State().initialised) {
    SetError(kTimerErrDevice);
    return nullptr;
  }
  // A callback that starts itself again re-arms its own timer; one that
  // starts any other callback, or with other data, starts another timer.
  TimerSlot* record = CurrentTimer();
  const bool rearming = record != nullptr && record->callback == callback && record->userData == userData;
  if (rearming) {
    Disarm(record, guard);  // started twice in one callback
    delayMs = ShortenedByLateness(record, delayMs);
  } else {
    record = TakeRecord();
    if (record == nullptr) {
      SetError(kMemErrNoMemory);
      return nullptr;
    }
    // A new handle for every timer started, even in a reused slot.
    if (record->registration.Register(State().timers, *record) == nullptr) {
      ReleaseWhenIdle(record);
      SetError(kMemErrNoMemory);
      return nullptr;
    }
  }
  record->stopped = false;
  record->periodMs = periodMs;
  record->callback = callback;
  record->userData = userData;
  if (!Arm(record, delayMs)) {
    record->stopped = true;
    ReleaseWhenIdle(record);
    SetError(kTimerErrDevice);
    return nullptr;
  }
  SetError(0);
  return record->Handle();
}

TimerErr timerStop(TimerRecord* handle) {
  StateGuard guard;
  TimerSlot* timer = FindTimer(handle);
  if (timer == nullptr) return SetError(kTimerErrBadTimer);
  const TimerSlot* current = CurrentTimer();
  if (current != nullptr && current != timer) return SetError(kTimerErrBadTimer);
  guard.WaitUntil([&] { return !RunningElsewhere(timer); });
  // A one-shot timer whose callback was running is free by now.
  if (FindTimer(handle) == nullptr) return SetError(kTimerErrBadTimer);
  Disarm(timer, guard);
  timer->stopped = true;
  ReleaseWhenIdle(timer);
  return SetError(0);
}

void timerLock() {
  StateGuard guard;
  ++State().lockDepth;
  guard.WaitUntil([] { return !RunningElsewhere(nullptr); });
}

void timerUnlock() {
  StateGuard guard;
  TimerState& state = State();
  if (state.lockDepth <= 0) return;
  if (state.lockDepth > 1) {
    --state.lockDepth;
    return;
  }
  // Still held while the queue runs, so expiries meanwhile queue behind it.
  RunQueuedExpiries(guard);
  state.lockDepth = 0;
}

TimerErr timerGetError() { return LastError(); }

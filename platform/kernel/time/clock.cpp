/*
 * Keeps the layer's millisecond clock. It is a wrapping 32-bit value taken from the system's
 * monotonic clock plus an offset, or, once a test switches it to manual, a stored value that only
 * the test hooks move. A thread waiting for a deadline registers a WakeOnClockChange. Every manual
 * move, and every switch between manual and real, then notifies that thread's condition under its
 * own mutex. WaitUntil re-reads the clock after each wake. timeGetTime reads the same clock, and
 * timeBeginPeriod and timeEndPeriod only count requests.
 */
#include "kernel/time/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "platform/testing/clock.h"
#include "win/winmm.h"

namespace platform::clock {
namespace {

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds become milliseconds and nanoseconds are cut to milliseconds: 5 s and 250000000
  // ns give 5250.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

struct ClockState {
  std::atomic<bool> manual{false};
  std::atomic<std::uint32_t> manualNow{0};
  // Added to the monotonic clock, so that going back to it continues from
  // the manual clock's last value.
  std::atomic<std::uint32_t> realOffset{0};

  RankedMutex waitersMutex{LockRank::kClockWaiters};
  std::vector<WakeOnClockChange*> waiters;
};

ClockState& State() {
  // Made on the first call, which C++ makes thread-safe, and shared by every function here.
  static ClockState state;
  return state;
}

void WakeAllWaiters() {
  ClockState& state = State();
  std::lock_guard lock(state.waitersMutex);
  // waitersMutex stays held while waking, so no destructor can remove a waiter mid-wake; this is
  // why each waiter must register before taking its own mutex.
  for (WakeOnClockChange* waiter : state.waiters) waiter->Wake();
}

}  // namespace

std::uint32_t NowMs() {
  ClockState& state = State();
  // The acquire load pairs with the release stores in UseManualClock, so a reader that sees manual
  // also sees the start value.
  if (state.manual.load(std::memory_order_acquire)) return state.manualNow.load(std::memory_order_acquire);
  // The sum wraps modulo 2^32, so compare readings with MsUntil, never with <.
  return static_cast<std::uint32_t>(MonotonicMs()) + state.realOffset.load(std::memory_order_relaxed);
}

Reading Read() {
  ClockState& state = State();
  const std::uint64_t monotonic = MonotonicMs();
  if (state.manual.load(std::memory_order_acquire)) return {state.manualNow.load(std::memory_order_acquire), monotonic};
  return {static_cast<std::uint32_t>(monotonic) + state.realOffset.load(std::memory_order_relaxed), monotonic};
}

WakeOnClockChange::WakeOnClockChange(RankedMutex& mutex, ConditionVariable& condition)
    : mutex_(mutex), condition_(condition) {
  ClockState& state = State();
  std::lock_guard lock(state.waitersMutex);
  state.waiters.push_back(this);
}

WakeOnClockChange::~WakeOnClockChange() {
  ClockState& state = State();
  std::lock_guard lock(state.waitersMutex);
  state.waiters.erase(std::remove(state.waiters.begin(), state.waiters.end(), this), state.waiters.end());
}

void WakeOnClockChange::Wake() {
  // Taking the waiter's mutex orders the wake after its check of the clock.
  std::lock_guard lock(mutex_);
  condition_.notify_all();
}

bool WaitUntil(std::unique_lock<RankedMutex>& lock, ConditionVariable& condition, bool hasDeadline,
               std::uint32_t deadlineMs, const std::function<bool()>& done) {
  if (!hasDeadline) {
    condition.wait(lock, done);
    return true;
  }
  for (;;) {
    if (done()) return true;
    // Signed difference: deadline 5 and now 0xFFFFFFFB give 10, so a deadline just past the wrap
    // is still ahead.
    const std::int32_t remaining = MsUntil(deadlineMs, NowMs());
    if (remaining <= 0) return false;
    // Checked on every round, because a test may switch clocks between waits.
    if (State().manual.load(std::memory_order_acquire)) {
      // Moving the manual clock notifies this condition (WakeOnClockChange).
      condition.wait(lock);
    } else {
      // An early or spurious wake just loops to check done() and the clock again.
      condition.wait_for(lock, std::chrono::milliseconds(remaining));
    }
  }
}

}  // namespace platform::clock

namespace platform::test_hooks {

void UseManualClock(std::uint32_t startMs) {
  auto& state = clock::State();
  // manualNow is stored before manual is set, so no reader takes the manual path with an old
  // value.
  state.manualNow.store(startMs, std::memory_order_release);
  state.manual.store(true, std::memory_order_release);
  clock::WakeAllWaiters();
}

void AdvanceClock(std::uint32_t ms) {
  // Wraps modulo 2^32: 0xFFFFFF00 plus 0x200 gives 0x100.
  clock::State().manualNow.fetch_add(ms, std::memory_order_acq_rel);
  clock::WakeAllWaiters();
}

void SetClock(std::uint32_t nowMs) {
  clock::State().manualNow.store(nowMs, std::memory_order_release);
  clock::WakeAllWaiters();
}

void UseRealClock() {
  auto& state = clock::State();
  if (state.manual.load()) {
    // Manual 1000 and monotonic 400 give offset 600, so 5 ms later NowMs returns 1005 and
    // continues from the manual value.
    state.realOffset.store(state.manualNow.load() - static_cast<std::uint32_t>(clock::MonotonicMs()));
    state.manual.store(false, std::memory_order_release);
  }
  // Wakes waiters even when the clock was already real.
  clock::WakeAllWaiters();
}

bool IsManualClock() { return clock::State().manual.load(std::memory_order_acquire); }

}  // namespace platform::test_hooks

DWORD timeGetTime() { return platform::clock::NowMs(); }

namespace {
std::atomic<int> gPeriodRequests{0};
}

MMRESULT timeBeginPeriod(UINT period) {
  // A nonzero period is only counted; no timer resolution changes.
  if (period == 0) return TIMERR_NOCANDO;
  gPeriodRequests.fetch_add(1);
  return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
  // Refused when no request is outstanding, so the count never goes below zero.
  if (period == 0 || gPeriodRequests.load() <= 0) return TIMERR_NOCANDO;
  gPeriodRequests.fetch_sub(1);
  return TIMERR_NOERROR;
}

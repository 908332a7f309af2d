// The layer's one millisecond clock, behind timeGetTime, the message
// queues' timers and every timed wait. Tests may replace it with a manual
// clock (platform/testing/clock.h); waits then end when the clock is advanced.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/lock_order.h"

namespace platform::clock {

std::uint32_t NowMs();

// One reading for a caller that needs both the program's time and real time
// passing (a manual clock stands still); the second costs no further read of
// the system clock unless the clock is manual.
struct Reading {
  std::uint32_t nowMs;        // what NowMs gives
  std::uint64_t monotonicMs;  // the system's monotonic clock
};
Reading Read();

// Signed distance from now to a deadline on the wrapping 32-bit clock.
inline std::int32_t MsUntil(std::uint32_t deadline, std::uint32_t now) {
  return static_cast<std::int32_t>(deadline - now);
}

// Registered while a thread waits for a deadline on the clock, so that
// moving a manual clock wakes it. Make it before taking `mutex` and let it go
// after releasing it: waking takes the clock's lock, then `mutex`.
class WakeOnClockChange {
 public:
  WakeOnClockChange(RankedMutex& mutex, ConditionVariable& condition);
  ~WakeOnClockChange();
  WakeOnClockChange(const WakeOnClockChange&) = delete;
  WakeOnClockChange& operator=(const WakeOnClockChange&) = delete;

  void Wake();

 private:
  RankedMutex& mutex_;
  ConditionVariable& condition_;
};

// Waits on condition (with lock held on its mutex) until done() is true or
// the clock reaches deadlineMs; returns done(). deadlineMs of nullopt-style
// "none" is expressed by hasDeadline = false. A real clock bounds each wait
// by real time; a manual clock waits for AdvanceClock.
bool WaitUntil(std::unique_lock<RankedMutex>& lock, ConditionVariable& condition,
               bool hasDeadline, std::uint32_t deadlineMs, const std::function<bool()>& done);

}  // namespace platform::clock

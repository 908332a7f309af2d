// A started timer manager over a running OS manager on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "os/os_test_support.h"
#include "platform/testing/clock.h"
#include "timer/timer.h"
#include "win/winmm.h"
#include "platform/lock_order.h"

namespace vorlak::test_support {

struct TimerCall {
  TimerRecord* timer;
  void* userData;
  std::uint32_t atMs;
  std::thread::id thread;
};

// What the callbacks saw; they run on the timer thread.
class CallLog {
 public:
  void Add(TimerRecord* timer, void* userData) {
    std::lock_guard lock(mutex_);
    calls_.push_back({timer, userData, timeGetTime(), std::this_thread::get_id()});
  }
  std::vector<TimerCall> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  std::vector<TimerCall> calls_;
};

// userData is the CallLog.
inline void LogCall(TimerRecord* timer, void* userData) { static_cast<CallLog*>(userData)->Add(timer, userData); }

class TimerTest : public OsManagerTest {
 protected:
  void SetUp() override {
    OsManagerTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(timerInit(), 0);
  }
  void TearDown() override {
    timerTerm();
    OsManagerTest::TearDown();
  }

  // Moves the clock and returns once the timers due by then have fired.
  static void Advance(std::uint32_t ms) {
    platform::test_hooks::AdvanceClock(ms);
    platform::test_hooks::WaitForDueTimers();
  }

  TimerRecord* Start(std::uint32_t delayMs, std::uint32_t periodMs) {
    return timerStart(delayMs, periodMs, LogCall, &log_);
  }
  // The clock values at which the logged calls ran, taking them.
  std::vector<std::uint32_t> TakeTimes() {
    std::vector<std::uint32_t> times;
    for (const TimerCall& call : log_.Take()) times.push_back(call.atMs);
    return times;
  }

  CallLog log_;
};

}  // namespace vorlak::test_support

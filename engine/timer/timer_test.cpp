// Timers on the manual clock: firing, stopping, reuse, callbacks that start
// and stop timers, and handles that are not timers.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "timer/timer_state.h"
#include "timer/timer_test_support.h"

namespace vorlak::test_support {
namespace {

TEST_F(TimerTest, OneShotRunsOnTheTimerThreadAtItsDueTimeThenItsHandleIsSpent) {
  // 5,000 ms from the fixture's start crosses the clock's wrap.
  TimerRecord* timer = Start(5000, 0);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timerGetError(), 0);
  Advance(4999);
  EXPECT_TRUE(log_.Take().empty());
  Advance(1);
  const std::vector<TimerCall> calls = log_.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].timer, timer);
  EXPECT_EQ(calls[0].userData, &log_);
  EXPECT_EQ(calls[0].atMs, kStartMs + 5000);
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  Advance(1000);
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);
}

TEST_F(TimerTest, PeriodicRunsEveryPeriodUntilStopped) {
  TimerRecord* timer = Start(25, 10);
  ASSERT_NE(timer, nullptr);
  for (int i = 0; i < 5; ++i) Advance(5);
  Advance(10);
  Advance(10);
  EXPECT_EQ(TakeTimes(), (std::vector<std::uint32_t>{kStartMs + 25, kStartMs + 35, kStartMs + 45}));
  EXPECT_EQ(timerStop(timer), 0);
  Advance(100);
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);
}

int SlotCount() {
  int count = 0;
  for (const TimerSlot* slot = vorlak::timer::State().allHead; slot != nullptr; slot = slot->allNext) ++count;
  return count;
}

// A stopped or spent timer's slot serves the next timer, under a handle of
// its own: the old handle stays refused and cannot stop the new timer.
TEST_F(TimerTest, StoppedAndSpentRecordsAreReused) {
  TimerRecord* first = Start(10, 10);
  ASSERT_EQ(timerStop(first), 0);
  TimerRecord* second = Start(10, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(SlotCount(), 1);
  EXPECT_EQ(timerStop(first), kTimerErrBadTimer);
  Advance(10);  // the one-shot fires and is free again
  ASSERT_EQ(log_.Take().size(), 1u) << "the stale handle did not stop the second timer";
  TimerRecord* third = Start(10, 0);
  EXPECT_EQ(SlotCount(), 1);
  for (TimerRecord* stale : {first, second}) EXPECT_EQ(timerStop(stale), kTimerErrBadTimer);
  EXPECT_EQ(timerStop(third), 0);
}

TEST_F(TimerTest, DelayLongerThanTheLongestPeriodEndsOnTime) {
  // The device's periods end at 1,000,000 ms: three steps.
  ASSERT_NE(Start(2500000, 0), nullptr);
  Advance(1000000);
  Advance(1000000);
  Advance(499999);
  EXPECT_TRUE(log_.Take().empty());
  Advance(1);
  EXPECT_EQ(TakeTimes(), (std::vector<std::uint32_t>{kStartMs + 2500000}));
}

TEST_F(TimerTest, HandlesThatAreNotLiveTimersAreRefused) {
  TimerRecord* stopped = Start(10, 0);
  ASSERT_EQ(timerStop(stopped), 0);
  // A block that merely begins with the tag is not a timer either.
  alignas(std::max_align_t) std::uint32_t forged[64] = {0x454D4954};  // "TIME"
  TimerRecord* const bad[] = {nullptr, stopped, reinterpret_cast<TimerRecord*>(forged)};
  for (TimerRecord* handle : bad) {
    ASSERT_EQ(timerInit(), 0);  // already started: leaves the last error at 0
    EXPECT_EQ(timerStop(handle), kTimerErrBadTimer);
    EXPECT_EQ(timerGetError(), kTimerErrBadTimer);
  }
}

TEST_F(TimerTest, NothingRunsOnceTheManagerHasStopped) {
  TimerRecord* timer = Start(10, 10);
  timerTerm();
  Advance(100);
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);
  EXPECT_EQ(timerStart(10, 0, LogCall, &log_), nullptr);
  EXPECT_EQ(timerGetError(), kTimerErrDevice);
  ASSERT_EQ(timerInit(), 0);
}

TEST_F(TimerTest, TimerWhoseCallbackRaisesIsStopped) {
  std::atomic<int> calls{0};
  const TimerProc raise = [](TimerRecord*, void* userData) {
    ++*static_cast<std::atomic<int>*>(userData);
    throw 1;
  };
  TimerRecord* timer = timerStart(10, 10, raise, &calls);
  Advance(10);
  Advance(100);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);
}

// ---- Callbacks that start and stop timers --------------------------------

struct Rearming {
  CallLog log;
  std::atomic<int> rearmsLeft{2};
  std::atomic<TimerRecord*> rearmed{nullptr};
};

void RearmAfter30(TimerRecord* timer, void* userData) {
  auto* state = static_cast<Rearming*>(userData);
  state->log.Add(timer, userData);
  if (state->rearmsLeft-- > 0) state->rearmed = timerStart(30, 0, RearmAfter30, userData);
}

TEST_F(TimerTest, StartInsideItsOwnCallbackRearmsThatTimer) {
  Rearming state;
  TimerRecord* timer = timerStart(10, 0, RearmAfter30, &state);
  Advance(10);
  EXPECT_EQ(state.rearmed.load(), timer);
  Advance(29);
  Advance(1);
  Advance(30);
  Advance(100);
  std::vector<std::uint32_t> times;
  for (const TimerCall& call : state.log.Take()) {
    EXPECT_EQ(call.timer, timer);
    times.push_back(call.atMs);
  }
  EXPECT_EQ(times, (std::vector<std::uint32_t>{kStartMs + 10, kStartMs + 40, kStartMs + 70}));
}

struct Stopping {
  std::atomic<TimerRecord*> target{nullptr};
  std::atomic<int> calls{0};
  std::atomic<TimerErr> result{0xFFFF};
};

void StopTarget(TimerRecord*, void* userData) {
  auto* state = static_cast<Stopping*>(userData);
  ++state->calls;
  state->result = timerStop(state->target);
}

TEST_F(TimerTest, CallbackMayStopItsOwnTimerButNoOther) {
  Stopping self;
  self.target = timerStart(10, 10, StopTarget, &self);
  TimerRecord* other = Start(20, 0);
  Stopping stranger;
  stranger.target = other;
  timerStart(15, 0, StopTarget, &stranger);

  Advance(10);
  EXPECT_EQ(self.result.load(), 0);
  Advance(5);
  EXPECT_EQ(stranger.result.load(), kTimerErrBadTimer);
  Advance(5);
  Advance(100);
  EXPECT_EQ(self.calls.load(), 1);
  EXPECT_EQ(TakeTimes(), (std::vector<std::uint32_t>{kStartMs + 20}));  // the other one still fired
}

TEST_F(TimerTest, StopAndRestartInOneCallbackKeepsOneLiveRecord) {
  struct Restart {
    std::atomic<int> calls{0};
  };
  Restart state;
  static const TimerProc stopThenStart = [](TimerRecord* timer, void* userData) {
    if (++static_cast<Restart*>(userData)->calls > 1) return;
    timerStop(timer);
    timerStart(10, 0, stopThenStart, userData);  // re-arms this timer
  };
  TimerRecord* timer = timerStart(10, 0, stopThenStart, &state);
  Advance(10);
  // Re-armed, so not free: a new timer must get another record.
  TimerRecord* other = Start(50, 0);
  EXPECT_NE(other, timer);
  Advance(10);  // the re-armed expiry
  EXPECT_EQ(state.calls.load(), 2);
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);  // spent
}

// A callback that starts a timer of another callback (or of other data)
// starts a new timer: its own goes on as it was.
TEST_F(TimerTest, CallbackMayStartAnotherTimerWithoutRearmingItsOwn) {
  struct Starter {
    CallLog* log;
    std::atomic<int> calls{0};
    std::atomic<TimerRecord*> started{nullptr};
  };
  Starter state{&log_};
  TimerRecord* periodic = timerStart(
      10, 10,
      [](TimerRecord*, void* userData) {
        auto& state = *static_cast<Starter*>(userData);
        if (++state.calls == 1) state.started = timerStart(25, 0, LogCall, state.log);
      },
      &state);
  ASSERT_NE(periodic, nullptr);
  for (int i = 0; i < 10; ++i) Advance(5);
  EXPECT_EQ(state.calls.load(), 5);
  ASSERT_NE(state.started.load(), nullptr);
  EXPECT_NE(state.started.load(), periodic);
  EXPECT_EQ(TakeTimes(), (std::vector<std::uint32_t>{kStartMs + 35}));
  EXPECT_EQ(timerStop(periodic), 0);
}

}  // namespace
}  // namespace vorlak::test_support

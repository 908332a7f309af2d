// The timer lock: expiries wait while it is held and run, in order, on the
// thread that leaves it.
#include "timer/timer_state.h"
#include "timer/timer_test_support.h"

namespace vorlak::test_support {
namespace {

class TimerLockTest : public TimerTest {};

TEST_F(TimerLockTest, ExpiriesWaitAndRunInOrderWhenTheOutermostLockIsLeft) {
  TimerRecord* later = Start(20, 0);
  TimerRecord* sooner = Start(10, 0);
  timerLock();
  timerLock();
  Advance(30);
  EXPECT_TRUE(log_.Take().empty());
  timerUnlock();
  EXPECT_TRUE(log_.Take().empty());
  timerUnlock();
  const std::vector<TimerCall> calls = log_.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].timer, sooner);
  EXPECT_EQ(calls[1].timer, later);
  for (const TimerCall& call : calls) {
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.atMs, kStartMs + 30);
  }
}

TEST_F(TimerLockTest, PeriodicTimerHeldBackGoesOnOnTheTimerThread) {
  Start(10, 10);
  timerLock();
  Advance(13);
  timerUnlock();  // runs 3 ms late: comes back 7 ms later
  Advance(6);
  Advance(1);
  const std::vector<TimerCall> calls = log_.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
  EXPECT_NE(calls[1].thread, std::this_thread::get_id());
  EXPECT_EQ(calls[1].atMs, kStartMs + 20);
}

TEST_F(TimerLockTest, TimerStoppedWithItsExpiryQueuedIsFreedOnlyWhenTheExpiryIsDelivered) {
  TimerRecord* timer = Start(10, 0);
  const TimerSlot* slot = vorlak::timer::FindTimer(timer);
  timerLock();
  Advance(10);
  EXPECT_EQ(timerStop(timer), 0);
  TimerRecord* other = Start(100, 0);
  EXPECT_NE(vorlak::timer::FindTimer(other), slot);  // not free yet: its expiry still waits in the queue
  timerUnlock();
  EXPECT_TRUE(log_.Take().empty());  // the stopped timer's callback does not run
  // Free now: the slot serves the next timer, under a handle of its own.
  TimerRecord* again = Start(100, 0);
  EXPECT_EQ(vorlak::timer::FindTimer(again), slot);
  EXPECT_NE(again, timer);
  EXPECT_EQ(timerStop(timer), kTimerErrBadTimer);
}

TEST_F(TimerLockTest, UnlockWithoutLockDoesNothing) {
  timerUnlock();
  Start(10, 0);
  Advance(10);
  EXPECT_EQ(log_.Take().size(), 1u);
}

}  // namespace
}  // namespace vorlak::test_support

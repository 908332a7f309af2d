/*
 * Drives TTimer through the fixture's manual clock, message queue and recording entities. Each
 * test schedules messages, moves the clock by exact milliseconds, runs passes and checks the
 * "name:code" deliveries, the message fields and the timer's reported time. The cases cover
 * ordering, strict due times, pauses, running out of nodes, entity removal, clock set-back and the
 * 32-bit wrap.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/testing/clock.h"
#include "testing/handlers_test_support.h"
#include "timed/timer.h"

namespace {

using framework::test_support::Deliveries;
using framework::test_support::RecordingEntity;
using platform::test_hooks::AdvanceClock;

class TimerTest : public framework::test_support::HandlersTest {
 protected:
  // One pass of the run loop: due timed messages, then the queue.
  void Pass() {
    // Process only posts, so the dispatch has to follow in the same pass for a due message to
    // arrive in it.
    timer_.Process();
    queue_.DispatchAll();
  }
  void Schedule(TEntity* target, std::uint32_t delay, std::int16_t code, TEntity* sender = nullptr) {
    ASSERT_EQ(timer_.Schedule(target, delay, 0, code, 0, sender), 0);
  }
};

TEST_F(TimerTest, PostsInOrderOfDueTimeThenOfSchedulingAtTimedPriority) {
  RecordingEntity target("T", &log_);
  Schedule(&target, 50, 1);
  Schedule(&target, 20, 2);
  Schedule(&target, 50, 3);
  Schedule(&target, 0, 4);
  // After 51 ms every delay (0, 20, 50, 50) lies strictly before now.
  AdvanceClock(51);
  PostTo(&target, 90, 6);  // input overtakes timed messages
  timer_.Process();
  PostTo(&target, 91, 0);  // close requests wait behind them
  queue_.DispatchAll();
  // The priority-6 post comes first and the priority-0 post last. The timed messages come between
  // them, by due time (4, then 2), and the two due at 50 come in scheduling order (1, then 3).
  EXPECT_EQ(log_, (Deliveries{"T:90", "T:4", "T:2", "T:1", "T:3", "T:91"}));
}

TEST_F(TimerTest, AMessageIsDueOnlyOnceItsTimeLiesStrictlyBeforeNow) {
  RecordingEntity target("T", &log_);
  Schedule(&target, 0, 1);
  Schedule(&target, 10, 2);
  // A zero delay is due at exactly now, which is not strictly before now, so this first pass posts
  // nothing.
  Pass();
  EXPECT_TRUE(log_.empty());
  AdvanceClock(1);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
  AdvanceClock(9);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
  // With 10 ms gone, the message due at 10 is not yet past. One more millisecond releases it.
  AdvanceClock(1);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1", "T:2"}));
  EXPECT_EQ(target.last().priority, kPriorityTimed);
}

TEST_F(TimerTest, TheTimeToTheNextDueMessageIsWhenAPassWouldPostIt) {
  RecordingEntity target("T", &log_);
  EXPECT_FALSE(timer_.TimeToNextDue().has_value()) << "nothing pending";
  Schedule(&target, 25, 1);
  Schedule(&target, 10, 2);
  // The earlier message, due at 10, gives 10 + 1 = 11.
  EXPECT_EQ(timer_.TimeToNextDue(), 11u);
  AdvanceClock(10);
  EXPECT_EQ(timer_.TimeToNextDue(), 1u);
  Pass();
  EXPECT_TRUE(log_.empty()) << "due strictly before now only";
  AdvanceClock(1);
  EXPECT_EQ(timer_.TimeToNextDue(), 0u);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:2"}));
  // 11 ms have passed, so the message due at 25 needs 25 - 11 + 1 = 15.
  EXPECT_EQ(timer_.TimeToNextDue(), 15u);
  timer_.Pause();
  EXPECT_FALSE(timer_.TimeToNextDue().has_value()) << "a paused timer posts nothing";
  AdvanceClock(100);
  timer_.Resume();
  EXPECT_EQ(timer_.TimeToNextDue(), 15u) << "paused time does not count";
}

TEST_F(TimerTest, PausedTimeDoesNotCountAndNestedPausesNeedAsManyResumes) {
  RecordingEntity target("T", &log_);
  const std::uint32_t start = timer_.Now();
  Schedule(&target, 100, 1);
  AdvanceClock(60);
  // 60 ms have counted. The 500 ms that follow fall inside the pause.
  timer_.Pause();
  AdvanceClock(500);
  Pass();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(timer_.Now(), start + 60);
  // An inner Pause and Resume pair leaves the outer pause in force.
  timer_.Pause();
  timer_.Resume();
  EXPECT_TRUE(timer_.IsPaused());
  AdvanceClock(500);
  timer_.Resume();
  EXPECT_FALSE(timer_.IsPaused());
  EXPECT_EQ(timer_.Now(), start + 60);

  // 60 + 30 = 90 ms have counted. The 1000 ms pause adds none, and 11 more take the total to 101,
  // past 100.
  AdvanceClock(30);
  timer_.Pause();
  AdvanceClock(1000);
  timer_.Resume();
  Pass();
  EXPECT_TRUE(log_.empty());  // 90 of 100 ms gone
  AdvanceClock(11);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
  EXPECT_EQ(timer_.Now(), start + 101);
}

TEST_F(TimerTest, ResumingWhenNotPausedChangesNothing) {
  RecordingEntity target("T", &log_);
  Schedule(&target, 5, 1);
  const std::uint32_t before = timer_.Now();
  // Resume without a matching Pause is ignored, and so is the extra Resume after a balanced pair.
  timer_.Resume();
  EXPECT_EQ(timer_.Now(), before);
  timer_.Pause();
  timer_.Resume();
  timer_.Resume();
  EXPECT_EQ(timer_.Now(), before);
  EXPECT_FALSE(timer_.IsPaused());
  AdvanceClock(6);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
}

TEST_F(TimerTest, ScheduleFailsCleanlyWhenEveryNodeIsInUse) {
  RecordingEntity target("T", &log_);
  // Init replaces the fixture's 100-node pool with 2 nodes.
  ASSERT_EQ(timer_.Init(2), 0);
  EXPECT_EQ(timer_.Schedule(&target, 5, 0, 1, 0, nullptr), 0);
  EXPECT_EQ(timer_.Schedule(&target, 5, 0, 2, 0, nullptr), 0);
  EXPECT_EQ(timer_.Schedule(&target, 5, 0, 3, 0, nullptr), 1);
  EXPECT_EQ(timer_.Schedule(nullptr, 5, 0, 4, 0, nullptr), 1);
  EXPECT_EQ(timer_.Pending(), 2u);
  AdvanceClock(6);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1", "T:2"}));
  EXPECT_EQ(timer_.Schedule(&target, 5, 0, 5, 0, nullptr), 0);  // the nodes are free again

  // Default construction leaves the pool empty, so there is no free node to take.
  TTimer unready;  // no nodes at all before Init
  EXPECT_EQ(unready.Schedule(&target, 5, 0, 1, 0, nullptr), 1);
}

// What a deleted entity sent to others still arrives, with no sender.
TEST_F(TimerTest, RemovingAnEntityCancelsWhatIsForItAndClearsItAsSender) {
  RecordingEntity keeper("K", &log_);
  auto doomed = std::make_unique<RecordingEntity>("D", &log_);
  Schedule(doomed.get(), 10, 1, &keeper);
  Schedule(&keeper, 10, 2, doomed.get());
  Schedule(&keeper, 10, 3, &keeper);
  Schedule(doomed.get(), 5, 4, doomed.get());
  // The test expects the deletion to cancel the two messages for the deleted entity (codes 1 and
  // 4), leaving two pending.
  doomed.reset();
  EXPECT_EQ(timer_.Pending(), 2u);
  AdvanceClock(20);
  std::vector<TEntity*> senders;
  keeper.OnMessage([&](TMessage* message) { senders.push_back(message->sender); });
  Pass();
  EXPECT_EQ(log_, (Deliveries{"K:2", "K:3"}));
  // Code 2 was sent by the deleted entity and arrives with a null sender. Code 3 keeps its sender.
  EXPECT_EQ(senders, (std::vector<TEntity*>{nullptr, &keeper}));
}

TEST_F(TimerTest, TheSenderDefaultsToTheApplicationAndTheShortParameterArrives) {
  RecordingEntity application("App", &log_);
  RecordingEntity target("T", &log_);
  gApplication = &application;
  ASSERT_EQ(timer_.Schedule(&target, 1, -7, 0x4000, 0, nullptr), 0);
  // The default sender is taken from gApplication at Schedule time, so clearing the global
  // afterwards does not change it.
  gApplication = nullptr;
  AdvanceClock(2);
  Pass();
  EXPECT_EQ(target.last().sender, &application);
  EXPECT_EQ(target.last().shortParameter, -7);
  EXPECT_EQ(target.last().code, 0x4000);
}

TEST_F(TimerTest, AClockSetBackNeitherFiresEarlyNorStallsTheTimer) {
  RecordingEntity target("T", &log_);
  const std::uint32_t start = timer_.Now();
  Schedule(&target, 100, 1);
  AdvanceClock(40);
  EXPECT_EQ(timer_.Now(), start + 40);
  // Someone sets the machine's clock back by ten seconds.
  platform::test_hooks::SetClock(kClockStart + 40 - 10000);
  Pass();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(timer_.Now(), start + 40);  // time neither runs backwards nor jumps
  AdvanceClock(60);
  Pass();
  // 40 + 60 = 100 ms: the message is due at exactly now, not before it.
  EXPECT_TRUE(log_.empty());  // exactly 100 ms: not yet strictly past
  AdvanceClock(1);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
  EXPECT_EQ(timer_.Now(), start + 101);

  // A set-back while paused is no time spent paused either.
  Schedule(&target, 10, 2);
  timer_.Pause();
  // Resume reads a set-back, so the paused span it adds is 0.
  platform::test_hooks::SetClock(kClockStart - 50000);
  timer_.Resume();
  EXPECT_EQ(timer_.Now(), start + 101);
  AdvanceClock(11);
  Pass();
  EXPECT_EQ(log_, (Deliveries{"T:1", "T:2"}));
}

TEST_F(TimerTest, DelaysReachingPastTheClocksWrapWaitTheirWholeLength) {
  platform::test_hooks::SetClock(0xFFFFFFF0u);
  // A fresh timer seeds its 64-bit clock from the reading set just above.
  TTimer timer;
  ASSERT_EQ(timer.Init(10), 0);
  gTimer = &timer;
  RecordingEntity target("T", &log_);
  ASSERT_EQ(timer.Schedule(&target, 100, 0, 1, 0, nullptr), 0);
  // The timer's clock counts 50 ms past the wrap, not the raw 0x22, so the due time (start + 100)
  // is still ahead.
  AdvanceClock(50);  // the clock has wrapped to 0x22
  timer.Process();
  queue_.DispatchAll();
  EXPECT_TRUE(log_.empty());
  AdvanceClock(51);
  timer.Process();
  queue_.DispatchAll();
  EXPECT_EQ(log_, (Deliveries{"T:1"}));
  // Points the global back at the fixture's timer before the local one goes out of scope.
  gTimer = &timer_;
}

}  // namespace

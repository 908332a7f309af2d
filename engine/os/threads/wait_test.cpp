/*
 * Tests of osWaitForObject on events, threads and mutexes, run on the manual clock. Each test
 * starts cooperative threads with Start, then lets them run with osSleep(0), a wait, or DriveClock
 * from the main thread. It then checks the codes that waits, releases and deletes returned.
 */
#include "os/threads/threads_test_support.h"

namespace vorlak::threads::test_support {
namespace {

using ::testing::ElementsAre;

using WaitTest = ThreadsTest;

// DriveClock moves the clock 5 ms per step from kClockStart, so the 50 ms wait crosses the 32-bit
// wrap.
TEST_F(WaitTest, EventWaitTimesOutAfterItsTimeWhileOtherThreadsRun) {
  OsEvent* event = osCreateEvent(0);
  OsErr result = 0;
  std::uint32_t waited = 0;
  int otherRuns = 0;
  OsThread* waiter = Start([&] {
    const std::uint32_t start = osGetTime();
    result = osWaitForObject(event, 50);
    // Unsigned subtraction still gives the elapsed time when the clock wrapped during the wait.
    waited = osGetTime() - start;
  });
  Start([&] {
    // This thread sleeps 5 ms per loop, so over a 50 ms wait it should have run at least 5 times.
    while (!HasEnded(waiter)) {
      ++otherRuns;
      osSleep(5);
    }
  });

  ASSERT_TRUE(DriveClock(5, [&] { return HasEnded(waiter); }));
  EXPECT_EQ(result, kThreadErrTimedOut);
  EXPECT_GE(waited, 50u);
  // A 55 ms upper bound allows the timeout to be seen up to one 5 ms clock step late.
  EXPECT_LE(waited, 55u);
  EXPECT_GE(otherRuns, 5);
}

TEST_F(WaitTest, DeletingTheObjectEndsTheWaitWith301) {
  OsEvent* event = osCreateEvent(0);
  OsErr result = 0;
  OsThread* waiter = Start([&] { result = osWaitForObject(event, 50); });
  // The clock never moves in this test, so the 50 ms limit cannot end the wait; only the deletion
  // can.
  osSleep(0);  // the waiter starts waiting
  ASSERT_EQ(osDeleteObject(event), 0);
  ASSERT_EQ(osWaitForObject(waiter, -1), 0);
  EXPECT_EQ(result, kThreadErrObjectDeleted);
  // After deletion, the handle is refused as a bad object rather than waited on.
  EXPECT_EQ(osWaitForObject(event, -1), kThreadErrBadObject);
}

TEST_F(WaitTest, SettingTheEventReleasesEveryWaiterUntilReset) {
  OsEvent* event = osCreateEvent(0);
  std::vector<OsErr> results;
  auto waiter = [&] { results.push_back(osWaitForObject(event, -1)); };
  OsThread* first = Start(waiter);
  OsThread* second = Start(waiter);
  osSleep(0);
  // The event starts unset, so neither waiter has returned yet.
  EXPECT_TRUE(results.empty());

  ASSERT_EQ(osSetEvent(event), 0);
  ASSERT_EQ(osWaitForObject(first, -1), 0);
  ASSERT_EQ(osWaitForObject(second, -1), 0);
  EXPECT_THAT(results, ElementsAre(0, 0));
  // The event stays set after releasing both waiters, so a zero-timeout wait still succeeds until
  // osResetEvent.
  EXPECT_EQ(osWaitForObject(event, 0), 0);

  ASSERT_EQ(osResetEvent(event), 0);
  EXPECT_EQ(osWaitForObject(event, 0), kThreadErrTimedOut);
}

TEST_F(WaitTest, WaitingForAThreadEndsWithIt) {
  OsErr selfNoLimit = 0;
  OsErr selfTimed = 0;
  OsThread* thread = Start([&] {
    // A thread waiting for its own end without a limit would wait forever.
    selfNoLimit = osWaitForObject(osGetCurrentThread(), -1);
    selfTimed = osWaitForObject(osGetCurrentThread(), 10);
  });
  // A zero timeout on a live thread reports timed out instead of blocking.
  EXPECT_EQ(osWaitForObject(thread, 0), kThreadErrTimedOut);
  ASSERT_TRUE(DriveClock(5, [&] { return HasEnded(thread); }));
  EXPECT_EQ(selfNoLimit, kThreadErrDeadlock);
  EXPECT_EQ(selfTimed, kThreadErrTimedOut);
  EXPECT_EQ(osWaitForObject(thread, -1), 0);
}

TEST_F(WaitTest, MutexIsRecursiveAndOnlyItsOwnerReleasesIt) {
  // Created with 1, the mutex starts unowned here, unlike the 0 used below for one the main thread
  // owns.
  OsMutex* mutex = osCreateMutex(1);
  for (int level = 0; level < 3; ++level) ASSERT_EQ(osWaitForObject(mutex, -1), 0);

  std::vector<OsErr> fromOther;
  OsThread* other = Start([&] {
    fromOther.push_back(osWaitForObject(mutex, 0));
    fromOther.push_back(osReleaseMutex(mutex));
    fromOther.push_back(osDeleteObject(mutex));
  });
  ASSERT_EQ(osWaitForObject(other, -1), 0);
  // While the main thread holds the mutex, another thread can neither take it, release it nor
  // delete it.
  EXPECT_THAT(fromOther, ElementsAre(kThreadErrTimedOut, kThreadErrNotOwner, kThreadErrHeldElsewhere));

  for (int level = 0; level < 3; ++level) EXPECT_EQ(osReleaseMutex(mutex), 0);
  // After three releases, the count is back to zero, and a fourth release is refused.
  EXPECT_EQ(osReleaseMutex(mutex), kThreadErrCount);
}

TEST_F(WaitTest, ReleasedMutexPassesToItsWaiterAndAnEndingOwnerGivesItUp) {
  OsMutex* mutex = osCreateMutex(0);  // owned by the main thread
  OsErr waited = 1;
  OsThread* waiter = Start([&] { waited = osWaitForObject(mutex, -1); });
  osSleep(0);
  ASSERT_EQ(osReleaseMutex(mutex), 0);
  // The release hands ownership straight to the blocked waiter, so the main thread no longer owns
  // it.
  EXPECT_EQ(osReleaseMutex(mutex), kThreadErrNotOwner);  // the waiter owns it now

  ASSERT_EQ(osWaitForObject(waiter, -1), 0);  // ends holding it
  EXPECT_EQ(waited, 0);
  // The waiter ended while holding it, and ending a thread releases every mutex it holds, so it is
  // free again.
  EXPECT_EQ(osWaitForObject(mutex, 0), 0);
  EXPECT_EQ(osReleaseMutex(mutex), 0);
  EXPECT_EQ(osDeleteObject(mutex), 0);
}

TEST_F(WaitTest, WaitsThatCouldNeverEndAreRefused) {
  OsMutex* mainHolds = osCreateMutex(0);
  OsMutex* firstHolds = osCreateMutex(1);
  OsMutex* secondHolds = osCreateMutex(1);
  // first holds its mutex and waits for the main thread's; second holds its
  // own and waits for first's.
  OsThread* first = Start([&] {
    osWaitForObject(firstHolds, -1);
    osWaitForObject(mainHolds, -1);
  });
  OsThread* second = Start([&] {
    osWaitForObject(secondHolds, -1);
    osWaitForObject(firstHolds, -1);
  });
  osSleep(0);

  // first holds firstHolds and waits for mainHolds, which the main thread holds. Waiting here
  // without a limit would close the cycle.
  EXPECT_EQ(osWaitForObject(firstHolds, -1), kThreadErrDeadlock);
  // A limited wait ends anyway, so it is not refused.
  EXPECT_EQ(osWaitForObject(firstHolds, 10), kThreadErrTimedOut);
  EXPECT_EQ(osWaitForObject(secondHolds, -1), kThreadErrDeadlock);  // through a chain of two

  // With switching disabled, the live thread first can never end while the main thread waits, so
  // only a limited wait is allowed.
  ASSERT_EQ(osDisableThreadSwitching(), 0);
  EXPECT_EQ(osWaitForObject(first, -1), kThreadErrDeadlock);
  EXPECT_EQ(osWaitForObject(first, 10), kThreadErrTimedOut);
  ASSERT_EQ(osEnableThreadSwitching(), 0);

  // Releasing mainHolds lets first finish. Its end frees firstHolds, which lets second finish.
  ASSERT_EQ(osReleaseMutex(mainHolds), 0);
  EXPECT_EQ(osWaitForObject(second, -1), 0);
  EXPECT_EQ(osWaitForObject(first, -1), 0);
}

TEST_F(WaitTest, MutexRecursionStopsAtItsLimit) {
  OsMutex* mutex = osCreateMutex(1);
  // A mutex can be taken 0xFFFF levels deep. The next take is refused until one level is released.
  for (int level = 0; level < 0xFFFF; ++level) ASSERT_EQ(osWaitForObject(mutex, 0), 0);
  EXPECT_EQ(osWaitForObject(mutex, 0), kThreadErrCount);
  EXPECT_EQ(osReleaseMutex(mutex), 0);
  EXPECT_EQ(osWaitForObject(mutex, 0), 0);
}

}  // namespace
}  // namespace vorlak::threads::test_support

/*
 * Tests what osShutdownThreads leaves behind. Object creation is refused with
 * kThreadErrShuttingDown. Waits and sleeps return 0 at once. Resets, resumes and switches are
 * refused. Cooperative threads blocked in a wait or a sleep end without running past it. When a
 * cooperative thread asks for the shutdown, control comes back on the main thread, never on the
 * thread that asked.
 */
#include "os/threads/threads_test_support.h"

namespace vorlak::threads::test_support {
namespace {

using ::testing::ElementsAre;

using ShutdownTest = ThreadsTest;

// The state every shutdown test checks for: the flag reads 1, and creating a thread, event or
// mutex gives null, with the thread error set to kThreadErrShuttingDown.
void ExpectShutDown() {
  EXPECT_EQ(osIsShuttingDown(), 1);
  EXPECT_EQ(osCreateThread([](void*) {}, nullptr, 0, 1), nullptr);
  EXPECT_EQ(osGetThreadError(), kThreadErrShuttingDown);
  EXPECT_EQ(osCreateEvent(0), nullptr);
  EXPECT_EQ(osCreateMutex(1), nullptr);
}

TEST_F(ShutdownTest, FromTheMainThreadEndsTheOthersAndEveryWaitSucceeds) {
  OsEvent* never = osCreateEvent(0);
  OsThread* waiter = Start([&] {
    osWaitForObject(never, -1);
    log.push_back("waiter went on");
  });
  OsThread* sleeper = Start([&] {
    osSleep(100000);
    log.push_back("sleeper went on");
  });
  // Lets both workers start and block, one waiting and one sleeping, before the shutdown ends
  // them.
  osSleep(0);

  osShutdownThreads();
  ExpectShutDown();
  EXPECT_EQ(osWaitForObject(waiter, 0), 0);
  EXPECT_EQ(osWaitForObject(sleeper, -1), 0);
  // During shutdown a wait on a live handle returns 0 before any blocking, so this never-signalled
  // event does not hold the test.
  EXPECT_EQ(osWaitForObject(never, -1), 0);  // at once
  EXPECT_EQ(osSleep(100), 0);
  EXPECT_EQ(osResetEvent(never), kThreadErrShuttingDown);
  EXPECT_EQ(osResumeThread(waiter), kThreadErrShuttingDown);
  EXPECT_EQ(osSwitchToThread(waiter), kThreadErrShuttingDown);
  // An empty log shows that neither ended worker ran past its wait or sleep.
  EXPECT_TRUE(log.empty());
}

// Shut down from a cooperative thread, control goes on where the main thread
// last switched away, never back to the thread that asked.
TEST_F(ShutdownTest, FromACooperativeThreadContinuesOnTheMainThread) {
  OsEvent* never = osCreateEvent(0);
  OsThread* other = Start([&] {
    osWaitForObject(never, -1);
    log.push_back("other went on");
  });
  OsThread* closer = Start([&] {
    log.push_back("shutting down");
    osShutdownThreads();
    log.push_back("closer went on");
  });

  // The main thread blocks here; the closer's shutdown brings control back to this wait with
  // result 0, and "closer went on" never appears.
  EXPECT_EQ(osWaitForObject(never, -1), 0);
  log.push_back("main went on");
  EXPECT_EQ(osGetCurrentThread(), osGetMainThread());
  ExpectShutDown();
  EXPECT_EQ(osWaitForObject(closer, 0), 0);
  EXPECT_EQ(osWaitForObject(other, 0), 0);
  EXPECT_THAT(log, ElementsAre("shutting down", "main went on"));
}

}  // namespace
}  // namespace vorlak::threads::test_support

#include <algorithm>
#include <cfenv>
#include <mutex>
#include <thread>

#include "os/threads/threads_test_support.h"
#include "platform/lock_order.h"
#include "platform/testing/clock.h"

namespace vorlak::threads::test_support {
namespace {

using platform::test_hooks::AdvanceClock;
using ::testing::ElementsAre;

using SchedulerTest = ThreadsTest;

TEST_F(SchedulerTest, SleepersWakeInOrderOfTheirWakeTimesAcrossTheClockWrap) {
  auto sleeper = [&](std::int32_t ms, const char* name) {
    return Start([this, ms, name] {
      osSleep(ms);
      log.push_back(name);
    });
  };
  OsThread* a = sleeper(30, "a");
  OsThread* b = sleeper(10, "b");
  OsThread* c = sleeper(20, "c");

  ASSERT_TRUE(DriveClock(5, [&] { return HasEnded(a) && HasEnded(b) && HasEnded(c); }));
  EXPECT_THAT(log, ElementsAre("b", "c", "a"));
}

TEST_F(SchedulerTest, EqualPrioritiesAlternateAtSliceEndsAndResumeWhereTheyWere) {
  auto spin = [&](const char* name) {
    for (int i = 0; i < 6; ++i) {
      log.push_back(name + std::to_string(i));
      AdvanceClock(7);
      osReschedule(osGetTime());  // as the scheduler's idle task would
    }
  };
  OsThread* a = Start([&] { spin("a"); });
  OsThread* b = Start([&] { spin("b"); });

  ASSERT_EQ(osWaitForObject(a, -1), 0);
  ASSERT_EQ(osWaitForObject(b, -1), 0);
  // 7 ms a step: the 20 ms slice is used up after three.
  EXPECT_THAT(log, ElementsAre("a0", "a1", "a2", "b0", "b1", "b2", "a3", "a4", "a5", "b3", "b4", "b5"));
}

// The scheduler's idle task runs from the main thread's message hook: a main
// thread that only pumps messages still gives way when its slice is used up.
// (The idle timer fires at most every 10 ms, so the main thread steps by 10.)
TEST_F(SchedulerTest, SchedulerTaskSwitchesFromAMainThreadThatPumpsMessages) {
  osSleep(0);  // a fresh slice for the main thread
  OsThread* worker = Start([&] {
    for (int i = 0; i < 3; ++i) {
      log.push_back("w" + std::to_string(i));
      AdvanceClock(7);
      osSleep(-1);
    }
  });
  for (int i = 0; i < 4; ++i) {
    log.push_back("m" + std::to_string(i));
    AdvanceClock(10);
    PumpMessages();
  }
  ASSERT_EQ(osWaitForObject(worker, -1), 0);
  EXPECT_THAT(log, ElementsAre("m0", "m1", "w0", "w1", "w2", "m2", "m3"));
}

// A look that must not yield (the movie library clearing its own wake-ups,
// its lock held) gives no other thread a turn however due one is, and runs
// no idle task: the other thread could take any lock, the library's too.
// The next plain look gives the turn.
TEST_F(SchedulerTest, ALookThatMustNotYieldGivesNoOtherThreadATurn) {
  osSleep(0);  // a fresh slice for the main thread
  const UINT wakeUp = RegisterWindowMessageA("SchedulerTest wake-up");
  OsThread* worker = Start([&] { log.push_back("worker"); });
  AdvanceClock(kThreadSliceMs + 5);
  MSG msg;
  {
    platform::RankedRecursiveMutex library{platform::LockRank::kMovieApi};
    std::lock_guard held(library);
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), wakeUp, 0, 0));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, wakeUp, wakeUp, PM_REMOVE | PM_NOYIELD));
  }
  EXPECT_THAT(log, ElementsAre());
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), wakeUp, 0, 0));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, wakeUp, wakeUp, PM_REMOVE));
  EXPECT_THAT(log, ElementsAre("worker"));
  EXPECT_EQ(osWaitForObject(worker, -1), 0);
}

// A switch inside one thread's idle pass must not stop the passes of the
// thread switched to: both threads below only pump messages, so each gets
// the processor back only through the other's pass.
TEST_F(SchedulerTest, TwoThreadsThatOnlyPumpMessagesTakeTurns) {
  osSleep(0);  // a fresh slice for the main thread
  auto pump = [&](const char* name) {
    for (int i = 0; i < 4; ++i) {
      log.push_back(name + std::to_string(i));
      AdvanceClock(10);
      PumpMessages();
    }
  };
  OsThread* worker = Start([&] { pump("w"); });
  pump("m");
  ASSERT_EQ(osWaitForObject(worker, -1), 0);
  EXPECT_THAT(log, ElementsAre("m0", "m1", "w0", "w1", "m2", "m3", "w2", "w3"));
}

// True while the hidden window's idle timer still runs: it posts WM_TIMER
// once its period has gone by.
bool IdleTimerRuns() {
  AdvanceClock(100);
  MSG msg;
  return PeekMessageA(&msg, gOsSystemInfo.hiddenWindow, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE;
}

// A thread preempted at the end of its slice is switched away inside the
// scheduler's idle task. Deleted there, it never returns from that call: the
// task must still go once the ring is down to one thread, and the idle timer
// with it.
TEST_F(SchedulerTest, DeletingAThreadSwitchedAwayInsideAnIdlePassFreesTheSchedulerTask) {
  osSleep(0);  // a fresh slice for the main thread
  OsThread* worker = Start([&] {
    log.push_back("worker");
    AdvanceClock(kThreadSliceMs + 5);
    osRunIdleTasks(osGetTime(), 1);  // the scheduler's task switches away
    log.push_back("worker again");
  });
  osSleep(0);
  ASSERT_THAT(log, ElementsAre("worker"));
  ASSERT_EQ(osDeleteObject(worker), 0);
  EXPECT_FALSE(IdleTimerRuns());

  // The idle machinery still works: a new task runs and stops again.
  int runs = 0;
  IdleTask* task = osInstallIdleTask([](IdleTask*, void* runs) { ++*static_cast<int*>(runs); }, &runs, -1);
  osRunIdleTasks(osGetTime(), 0);
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(osRemoveIdleTask(task), 0);
  EXPECT_FALSE(IdleTimerRuns());
  EXPECT_THAT(log, ElementsAre("worker"));
}

// A task removed while one of its calls is switched away on another thread
// is gone for every later pass: its owner may free its data at once.
TEST_F(SchedulerTest, ARemovedIdleTaskDoesNotRunAgainWhileAnEarlierCallIsAway) {
  struct Owned {
    std::vector<std::string>* log;
    int calls = 0;
  } owned{&log};
  IdleTask* task = osInstallIdleTask(
      [](IdleTask*, void* data) {
        auto& owned = *static_cast<Owned*>(data);
        const int call = ++owned.calls;
        owned.log->push_back("call " + std::to_string(call));
        if (call == 1) osSleep(0);  // away inside its pass
        owned.log->push_back("call " + std::to_string(call) + " done");
      },
      &owned, 0);
  ASSERT_NE(task, nullptr);
  OsThread* worker = Start([&] { osRunIdleTasks(osGetTime(), 1); });
  osSleep(0);
  ASSERT_THAT(log, ElementsAre("call 1"));

  ASSERT_EQ(osRemoveIdleTask(task), 0);
  osRunIdleTasks(osGetTime(), 1);  // the main thread's own forced pass
  EXPECT_EQ(owned.calls, 1);
  ASSERT_EQ(osWaitForObject(worker, -1), 0);
  EXPECT_THAT(log, ElementsAre("call 1", "call 1 done"));
  EXPECT_EQ(osRemoveIdleTask(task), kOsErrNotIdleTask);  // freed once its call returned
}

TEST_F(SchedulerTest, YieldRunsAForcedIdlePassWithoutSwitchingThenGivesWay) {
  struct Seen {
    int passes = 0;
    OsErr suspendingMain = 0;
  } seen;
  IdleTask* task = osInstallIdleTask(
      [](IdleTask*, void* data) {
        auto& seen = *static_cast<Seen*>(data);
        ++seen.passes;
        seen.suspendingMain = osSuspendThread(osGetMainThread());
      },
      &seen, 0);  // runs on forced passes only
  ASSERT_NE(task, nullptr);
  Start([&] { log.push_back("other"); });

  osYield();
  EXPECT_EQ(seen.passes, 1);
  EXPECT_EQ(seen.suspendingMain, kThreadErrSwitchingDisabled);
  EXPECT_THAT(log, ElementsAre("other"));
  EXPECT_EQ(osRemoveIdleTask(task), 0);
}

// The sender of a message waits for its answer: no other cooperative thread
// may run until the main Windows thread has answered.
TEST_F(SchedulerTest, NoOtherThreadRunsWhileASentMessageIsHandled) {
  static std::vector<std::string>* sentLog;
  sentLog = &log;
  constexpr UINT kSwitchInside = WM_USER + 7;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != kSwitchInside) return DefWindowProcA(window, message, wParam, lParam);
    sentLog->push_back("handling");
    osSleep(0);
    const OsErr suspending = osSuspendThread(osGetCurrentThread());
    sentLog->push_back("handled");
    return suspending;
  };
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ThreadsTestSentMessage";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  OsThread* other = Start([&] { log.push_back("other"); });

  LRESULT answer = 0;
  std::thread sender([&] { answer = SendMessageA(window, kSwitchInside, 0, 0); });
  while (std::find(log.begin(), log.end(), "handled") == log.end()) WaitMessage();
  sender.join();
  EXPECT_EQ(answer, kThreadErrMainThreadOrSentMessage);

  ASSERT_EQ(osWaitForObject(other, -1), 0);
  const auto handling = std::find(log.begin(), log.end(), "handling");
  ASSERT_NE(handling, log.end());
  EXPECT_EQ(*std::next(handling), "handled");
  DestroyWindow(window);
  UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

TEST_F(SchedulerTest, SleepZeroHandsOverAtOnceAndMinusOneOnlyAtTheSliceEnd) {
  OsThread* a = Start([&] {
    log.push_back("a: -1");
    osSleep(-1);
    log.push_back("a: slice used");
    AdvanceClock(kThreadSliceMs);
    osSleep(-1);
    log.push_back("a: 0");
    osSleep(0);
    log.push_back("a: end");
  });
  OsThread* b = Start([&] {
    log.push_back("b: 1");
    osSleep(0);
    log.push_back("b: 2");
  });

  ASSERT_EQ(osWaitForObject(a, -1), 0);
  ASSERT_EQ(osWaitForObject(b, -1), 0);
  EXPECT_THAT(log, ElementsAre("a: -1", "a: slice used", "b: 1", "a: 0", "b: 2", "a: end"));
}

TEST_F(SchedulerTest, RunnableHighPriorityThreadTakesOverBeforeTheSliceEnds) {
  OsThread* high = nullptr;
  OsThread* low = Start([&] {
    log.push_back("low");
    ASSERT_EQ(osResumeThread(high), 0);
    osReschedule(osGetTime());
    log.push_back("low again");
  });
  high = osCreateThread([](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("high"); }, &log,
                        0, 2);

  ASSERT_EQ(osWaitForObject(low, -1), 0);
  EXPECT_THAT(log, ElementsAre("low", "high", "low again"));
}

// The thread switched away from keeps a raised boost while it is away, so it
// is preferred when control comes back round.
TEST_F(SchedulerTest, SwitchToThreadRunsTheTargetFirstAndComesBack) {
  OsThread* first = Start([&] { log.push_back("first"); });
  OsThread* second = Start([&] {
    log.push_back("second");
    EXPECT_EQ(osSwitchToThread(osGetMainThread()), 0);
    log.push_back("second again");
  });

  ASSERT_EQ(osSwitchToThread(second), 0);
  log.push_back("main");
  ASSERT_EQ(osWaitForObject(second, -1), 0);
  ASSERT_EQ(osWaitForObject(first, -1), 0);
  EXPECT_THAT(log, ElementsAre("second", "main", "second again", "first"));

  EXPECT_EQ(osSwitchToThread(second), kThreadErrEnded);
  EXPECT_EQ(osSwitchToThread(osGetMainThread()), 0);
}

TEST_F(SchedulerTest, SuspendedThreadDoesNotRunUntilResumed) {
  OsThread* worker = Start([&] { log.push_back("ran"); });
  ASSERT_EQ(osSuspendThread(worker), 0);
  EXPECT_EQ(osSuspendThread(worker), 0);
  osSleep(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(osResumeThread(worker), 0);
  osSleep(0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(osResumeThread(worker), 0);
  EXPECT_EQ(osResumeThread(worker), kThreadErrCount);
  ASSERT_EQ(osWaitForObject(worker, -1), 0);
  EXPECT_THAT(log, ElementsAre("ran"));
  EXPECT_EQ(osResumeThread(worker), kThreadErrEnded);
  EXPECT_EQ(osSuspendThread(worker), kThreadErrEnded);
}

TEST_F(SchedulerTest, ThreadSuspendingItselfSwitchesAwayAndComesBackWhenResumed) {
  OsThread* self = Start([&] {
    log.push_back("before");
    EXPECT_EQ(osSuspendThread(osGetCurrentThread()), 0);
    log.push_back("after");
  });
  osSleep(0);
  EXPECT_THAT(log, ElementsAre("before"));
  ASSERT_EQ(osResumeThread(self), 0);
  ASSERT_EQ(osWaitForObject(self, -1), 0);
  EXPECT_THAT(log, ElementsAre("before", "after"));
}

TEST_F(SchedulerTest, RefusalsForTheRunningAndTheLastRunnableThread) {
  EXPECT_EQ(osSuspendThread(osGetMainThread()), kThreadErrLastRunnable);
  EXPECT_EQ(osDeleteObject(osGetMainThread()), kThreadErrMainThreadOrSentMessage);
  EXPECT_EQ(osGetThreadError(), kThreadErrMainThreadOrSentMessage);

  ASSERT_EQ(osDisableThreadSwitching(), 0);
  OsThread* other = Start([&] { log.push_back("ran"); });
  EXPECT_EQ(osSuspendThread(osGetMainThread()), kThreadErrSwitchingDisabled);
  osSleep(0);  // does nothing while switching is disabled
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(osEnableThreadSwitching(), 0);
  EXPECT_EQ(osEnableThreadSwitching(), kThreadErrCount);
  ASSERT_EQ(osWaitForObject(other, -1), 0);
  EXPECT_THAT(log, ElementsAre("ran"));
}

TEST_F(SchedulerTest, EachThreadKeepsItsOwnFloatingPointRoundingMode) {
  int mainMode = -1;
  int threadMode = -1;
  OsThread* thread = Start([&] {
    std::fesetround(FE_UPWARD);
    osSleep(0);
    threadMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
  });
  osSleep(0);  // the thread sets its mode and gives way
  mainMode = std::fegetround();
  ASSERT_EQ(osWaitForObject(thread, -1), 0);
  EXPECT_EQ(mainMode, FE_TONEAREST);
  EXPECT_EQ(threadMode, FE_UPWARD);
}

}  // namespace
}  // namespace vorlak::threads::test_support

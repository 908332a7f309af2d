// Idle tasks: intervals, forced passes, removal from inside a pass, and
// tasks that raise.
#include <optional>
#include <vector>

#include "os/os_test_support.h"
#include "os/threads/os_yield_at.h"
#include "platform/testing/clock.h"

namespace {

using vorlak::test_support::OsManagerTest;

struct Counter {
  int runs = 0;
  static void Run(IdleTask*, void* self) { ++static_cast<Counter*>(self)->runs; }
};

class IdleTasks : public OsManagerTest {
 protected:
  void Pass(int force = 0) { osRunIdleTasks(osGetTime(), force); }
};

TEST_F(IdleTasks, IntervalsDecideWhichPassesRunATask) {
  Counter everyPass, forcedOnly, every50;
  IdleTask* a = osInstallIdleTask(Counter::Run, &everyPass, -1);
  IdleTask* b = osInstallIdleTask(Counter::Run, &forcedOnly, 0);
  IdleTask* c = osInstallIdleTask(Counter::Run, &every50, 50);
  ASSERT_TRUE(a && b && c);

  Pass();  // at the start: only the every-pass task is due
  EXPECT_EQ(everyPass.runs, 1);
  EXPECT_EQ(forcedOnly.runs, 0);
  EXPECT_EQ(every50.runs, 0);

  platform::test_hooks::AdvanceClock(49);
  Pass();
  EXPECT_EQ(every50.runs, 0);
  platform::test_hooks::AdvanceClock(1);  // crosses the 2^32 wrap on the way
  Pass();
  EXPECT_EQ(every50.runs, 1);
  EXPECT_EQ(everyPass.runs, 3);

  Pass(1);  // a forced pass runs every task, interval 0 included
  EXPECT_EQ(forcedOnly.runs, 1);
  EXPECT_EQ(every50.runs, 2);
  EXPECT_EQ(everyPass.runs, 4);
}

TEST_F(IdleTasks, IntervalChangesTakeEffectFromNow) {
  Counter counter;
  IdleTask* task = osInstallIdleTask(Counter::Run, &counter, 0);
  Pass();
  EXPECT_EQ(counter.runs, 0);
  EXPECT_EQ(osSetIdleTaskInterval(task, 10), 0);
  platform::test_hooks::AdvanceClock(10);
  Pass();
  EXPECT_EQ(counter.runs, 1);
  EXPECT_EQ(osSetIdleTaskInterval(task, 0), 0);
  platform::test_hooks::AdvanceClock(100);
  Pass();
  EXPECT_EQ(counter.runs, 1);
}

struct SelfRemover {
  int runs = 0;
  static void Run(IdleTask* task, void* self) {
    ++static_cast<SelfRemover*>(self)->runs;
    EXPECT_EQ(osRemoveIdleTask(task), 0);
    // Still safe to ask about it while its callback runs.
    EXPECT_EQ(osSetIdleTaskInterval(task, -1), 0);
  }
};

TEST_F(IdleTasks, ATaskRemovedByItsOwnCallbackGoesAfterItAndTheWalkContinues) {
  Counter before, after;
  SelfRemover remover;
  osInstallIdleTask(Counter::Run, &after, -1);  // installed first: last in the walk
  IdleTask* self = osInstallIdleTask(SelfRemover::Run, &remover, -1);
  osInstallIdleTask(Counter::Run, &before, -1);
  Pass();
  EXPECT_EQ(remover.runs, 1);
  EXPECT_EQ(before.runs, 1);
  EXPECT_EQ(after.runs, 1);
  EXPECT_EQ(osRemoveIdleTask(self), kOsErrNotIdleTask);  // gone
  Pass();
  EXPECT_EQ(remover.runs, 1);
  EXPECT_EQ(after.runs, 2);
}

struct NextRemover {
  IdleTask* victim = nullptr;
  static void Run(IdleTask*, void* self) {
    auto* me = static_cast<NextRemover*>(self);
    if (me->victim != nullptr) osRemoveIdleTask(me->victim);
    me->victim = nullptr;
  }
};

TEST_F(IdleTasks, ACallbackMayRemoveTheTaskThatWouldRunNext) {
  Counter victimRuns, lastRuns;
  osInstallIdleTask(Counter::Run, &lastRuns, -1);
  IdleTask* victim = osInstallIdleTask(Counter::Run, &victimRuns, -1);
  NextRemover remover{victim};
  osInstallIdleTask(NextRemover::Run, &remover, -1);
  Pass();  // under AddressSanitizer a walk that kept a pointer to the victim fails here
  EXPECT_EQ(victimRuns.runs, 0);
  EXPECT_EQ(lastRuns.runs, 1);
}

void Throws(IdleTask*, void*) { throw 42; }

TEST_F(IdleTasks, ATaskThatRaisesIsRemovedAndOthersGoOn) {
  Counter other;
  osInstallIdleTask(Counter::Run, &other, -1);
  IdleTask* bad = osInstallIdleTask(Throws, nullptr, -1);
  Pass();
  EXPECT_EQ(osGetError(), kErrCallbackRaised);
  EXPECT_EQ(other.runs, 1);
  EXPECT_EQ(osRemoveIdleTask(bad), kOsErrNotIdleTask);
  Pass();
  EXPECT_EQ(other.runs, 2);
}

TEST_F(IdleTasks, BadHandlesFailWithTheIdleTaskCode) {
  Counter counter;
  IdleTask* task = osInstallIdleTask(Counter::Run, &counter, -1);
  int notATask = 0;
  for (IdleTask* bad : {static_cast<IdleTask*>(nullptr), reinterpret_cast<IdleTask*>(&notATask)}) {
    EXPECT_EQ(osRemoveIdleTask(bad), kOsErrNotIdleTask);
    EXPECT_EQ(osSetIdleTaskInterval(bad, 5), kOsErrNotIdleTask);
  }
  EXPECT_EQ(osRemoveIdleTask(task), 0);
  EXPECT_EQ(osRemoveIdleTask(task), kOsErrNotIdleTask);
}

struct HandleSeen {
  IdleTask* handle = nullptr;
  int runs = 0;
  static void Run(IdleTask* task, void* self) {
    auto* seen = static_cast<HandleSeen*>(self);
    seen->handle = task;
    ++seen->runs;
  }
};

// A task's handle is not its record's address (records come from the fixed
// block allocator, which hands a freed block out again): once removed it
// stays refused after a new task took its place, and changes nothing.
TEST_F(IdleTasks, ARemovedTasksHandleStaysRefusedAfterANewTaskTookItsPlace) {
  HandleSeen first, second;
  IdleTask* stale = osInstallIdleTask(HandleSeen::Run, &first, -1);
  ASSERT_NE(stale, nullptr);
  ASSERT_EQ(osRemoveIdleTask(stale), 0);
  IdleTask* fresh = osInstallIdleTask(HandleSeen::Run, &second, -1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(osSetIdleTaskInterval(stale, 0), kOsErrNotIdleTask);
  EXPECT_EQ(osRemoveIdleTask(stale), kOsErrNotIdleTask);
  Pass();
  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(second.runs, 1) << "the fresh task is still installed, every pass";
  EXPECT_EQ(second.handle, fresh) << "the callback is told the handle its installer got";
  EXPECT_EQ(osRemoveIdleTask(fresh), 0);
}

// The message hook runs due tasks on every retrieval and a forced pass on
// the hidden window's idle timer.
TEST_F(IdleTasks, TheMessageHookRunsThemAndTheTimerStopsWithTheLastTask) {
  Counter counter;
  IdleTask* task = osInstallIdleTask(Counter::Run, &counter, 0);
  PostMessageA(gOsSystemInfo.hiddenWindow, WM_NULL, 0, 0);
  PumpMessages();
  const int afterPost = counter.runs;  // not due by time: only forced passes run it

  platform::test_hooks::AdvanceClock(10);  // the idle timer's period
  PumpMessages();
  EXPECT_GT(counter.runs, afterPost);

  ASSERT_EQ(osRemoveIdleTask(task), 0);
  platform::test_hooks::AdvanceClock(100);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, gOsSystemInfo.hiddenWindow, WM_TIMER, WM_TIMER, PM_REMOVE));

  // Installing a task again starts the timer again.
  osInstallIdleTask(Counter::Run, &counter, 0);
  const int beforeTimer = counter.runs;
  platform::test_hooks::AdvanceClock(10);
  PumpMessages();
  EXPECT_GT(counter.runs, beforeTimer);
}

// The cooperative threads share the main thread's turns; the hidden
// window's timer, which gives them turns in modal loops, comes when one of
// them is next due and not before: threads that wait without a time limit
// (a script waiting for its next list, a stream for its next refill) cost
// the main thread no turns at all.
TEST_F(IdleTasks, TheIdleTimerComesWhenAThreadIsNextDue) {
  struct Threads {
    OsEvent* event = osCreateEvent(0);
    bool waiterWoke = false;
    bool sleeperWoke = false;
    static void Waits(void* self) {
      auto& t = *static_cast<Threads*>(self);
      osWaitForObject(t.event, -1);
      t.waiterWoke = true;
    }
    static void Sleeps(void* self) {
      osSleep(30);
      static_cast<Threads*>(self)->sleeperWoke = true;
    }
  } threads;
  const auto timerComes = [] {
    MSG msg;
    return PeekMessageA(&msg, gOsSystemInfo.hiddenWindow, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
  };
  OsThread* waiter = osCreateThread(&Threads::Waits, &threads, 0x8000, 1);
  ASSERT_NE(waiter, nullptr);
  ASSERT_EQ(osResumeThread(waiter), 0);
  osYield();  // it starts and waits
  PumpMessages();
  EXPECT_EQ(osTimeToNextWork(osGetTime()), std::nullopt) << "a thread waiting without a time limit is not due";
  platform::test_hooks::AdvanceClock(50);
  EXPECT_FALSE(timerComes()) << "nothing was due: the timer stays away";

  OsThread* sleeper = osCreateThread(&Threads::Sleeps, &threads, 0x8000, 1);
  ASSERT_NE(sleeper, nullptr);
  ASSERT_EQ(osResumeThread(sleeper), 0);
  osYield();  // it starts and sleeps for 30 ms
  EXPECT_EQ(osTimeToNextWork(osGetTime()), 30u);
  platform::test_hooks::AdvanceClock(29);
  EXPECT_FALSE(timerComes());
  platform::test_hooks::AdvanceClock(1);
  EXPECT_TRUE(timerComes()) << "the sleeper is due";
  PumpMessages();
  EXPECT_TRUE(threads.sleeperWoke) << "the timer's pass gave it its turn";

  osSetEvent(threads.event);
  osYield();
  EXPECT_TRUE(threads.waiterWoke);
  ASSERT_EQ(osWaitForObject(waiter, -1), 0);
  ASSERT_EQ(osWaitForObject(sleeper, -1), 0);
  osDeleteObject(waiter);
  osDeleteObject(sleeper);
  osDeleteObject(threads.event);
}

TEST_F(IdleTasks, NestedPassesDoNothing) {
  struct Nester {
    int runs = 0;
    static void Run(IdleTask*, void* self) {
      ++static_cast<Nester*>(self)->runs;
      osRunIdleTasks(osGetTime(), 1);
    }
  } nester;
  osInstallIdleTask(Nester::Run, &nester, -1);
  Pass(1);
  EXPECT_EQ(nester.runs, 1);
}

}  // namespace

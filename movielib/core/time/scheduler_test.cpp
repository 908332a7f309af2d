// The idle scheduler on the layer's manual clock: due tasks reach the
// windows of their own threads, once per time asked for, and the
// scheduler's lock is never held while a window runs its task.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>

#include "api_lock.h"
#include "core_test_support.h"
#include "movie/live_movies.h"
#include "movie/movie_test_support.h"
#include "platform/queue_look.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "time/movie_clock.h"
#include "time/movie_next_task.h"
#include "time/scheduler.h"
#include "time/scheduler_table.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winmm.h"
#include "platform/lock_order.h"

namespace cincore::test_support {
namespace {

namespace hooks = platform::test_hooks;

struct Delivery {
  HWND window;
  std::uint32_t thread;
};

platform::RankedMutex gDeliveriesMutex{platform::LockRank::kTestRecords};
std::vector<Delivery> gDeliveries;
// Runs on an idle event, when set.
std::function<void(HWND)> gOnIdle;

LRESULT TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != 0 && message == IdleEventMessage()) {
    {
      std::lock_guard lock(gDeliveriesMutex);
      gDeliveries.push_back(Delivery{window, GetCurrentThreadId()});
    }
    if (gOnIdle) gOnIdle(window);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr char kClass[] = "SchedulerTestWindow";

// Retrieves every message waiting for the calling thread (the scheduler's
// wake-up among them, which the library's hook dispatches).
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

HWND NewTaskWindow() {
  return CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class Scheduler : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    hooks::UseManualClock(1000);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TaskWindowProc;
    windowClass.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
    std::lock_guard lock(gDeliveriesMutex);
    gDeliveries.clear();
  }
  void TearDown() override {
    gOnIdle = nullptr;
    CoreWorld::TearDown();
    UnregisterClassA(kClass, nullptr);
    hooks::UseRealClock();
  }

  static std::vector<Delivery> Deliveries() {
    std::lock_guard lock(gDeliveriesMutex);
    return gDeliveries;
  }
  static void Advance(std::uint32_t ms) {
    hooks::AdvanceClock(ms);
    hooks::WaitForDueTimers();
  }
  static std::int32_t Register(std::uint32_t owner, HWND window) {
    return CallWith(kCoreRegisterSchedulerTask, CinRegisterTaskArgs{owner, window, nullptr});
  }
  static std::int32_t ScheduleAt(std::uint32_t owner, std::uint32_t due) {
    return CallWith(kCoreScheduleTaskAt, CinScheduleTaskArgs{owner, due});
  }
};

TEST_F(Scheduler, WindowTasksReachTheirOwnThreadsOncePerTimeAskedFor) {
  ClientThread first, second;
  auto setUp = [](std::uint32_t owner, std::uint32_t due) {
    Call(kCoreEnterMovieLibrary);
    HWND window = NewTaskWindow();
    EXPECT_EQ(Register(owner, window), 1);
    EXPECT_EQ(ScheduleAt(owner, due), 1);
    return window;
  };
  HWND firstWindow = first.Run([&] { return setUp(1, 1100); });
  HWND secondWindow = second.Run([&] { return setUp(2, 1200); });

  Advance(100);
  first.Run([] { return Pump(), 0; });
  second.Run([] { return Pump(), 0; });
  ASSERT_EQ(Deliveries().size(), 1u);
  EXPECT_EQ(Deliveries()[0].window, firstWindow);
  EXPECT_EQ(Deliveries()[0].thread, first.id());

  Advance(100);
  first.Run([] { return Pump(), 0; });
  second.Run([] { return Pump(), 0; });
  ASSERT_EQ(Deliveries().size(), 2u);
  EXPECT_EQ(Deliveries()[1].window, secondWindow);
  EXPECT_EQ(Deliveries()[1].thread, second.id());

  // Not asked for again: nothing more comes, though the timer keeps going.
  Advance(600);
  first.Run([] { return Pump(), 0; });
  second.Run([] { return Pump(), 0; });
  EXPECT_EQ(Deliveries().size(), 2u);

  for (ClientThread* thread : {&first, &second}) {
    thread->Run([] {
      Call(kCoreExitMovieLibrary);
      return 0;
    });
  }
  first.Run([&] { return DestroyWindow(firstWindow); });
  second.Run([&] { return DestroyWindow(secondWindow); });
}

TEST_F(Scheduler, RegistrationRules) {
  HWND window = NewTaskWindow();
  // Another thread's window is refused, and so is no window.
  ClientThread other;
  EXPECT_EQ(other.Run([&] { return Register(7, window); }), 0);
  EXPECT_EQ(Register(7, nullptr), 0);

  EXPECT_EQ(Register(7, window), 1);
  EXPECT_EQ(Register(7, window), 1);
  {
    SchedulerLock guard;
    EXPECT_EQ(guard.table().taskCount, 1u);
  }
  EXPECT_EQ(ScheduleAt(8, 2000), 0);  // no task

  // A later time keeps the earlier one.
  EXPECT_EQ(ScheduleAt(7, 1100), 1);
  EXPECT_EQ(ScheduleAt(7, 1400), 1);
  Advance(100);
  Pump();
  EXPECT_EQ(Deliveries().size(), 1u);

  // The window's destruction drops its tasks.
  ScheduleAt(7, 1150);
  DestroyWindow(window);
  {
    SchedulerLock guard;
    EXPECT_EQ(guard.table().taskCount, 0u);
  }
  Advance(100);
  Pump();
  EXPECT_EQ(Deliveries().size(), 1u);
}

TEST_F(Scheduler, TheTimerFiresEveryHalfSecondWhenNothingIsDueAndAZeroClockValueIsATime) {
  HWND window = NewTaskWindow();
  ASSERT_EQ(Register(3, window), 1);
  ScheduleAt(3, 1000 + 10);
  Advance(10);
  Pump();
  ASSERT_EQ(Deliveries().size(), 1u);
  std::uint32_t armedFor;
  {
    SchedulerLock guard;
    armedFor = guard.table().armedDueMs;
  }
  EXPECT_EQ(armedFor, 1010u + kSchedulerMaxDelayMs);
  Advance(kSchedulerMaxDelayMs);
  {
    SchedulerLock guard;
    EXPECT_EQ(guard.table().armedDueMs, armedFor + kSchedulerMaxDelayMs);  // re-armed
  }

  // A task due when the clock reads 0 (it wraps) is due, not "not asked for".
  hooks::SetClock(0xFFFFFF00u);
  ScheduleAt(3, 0);
  Advance(0x100);
  Pump();
  EXPECT_EQ(Deliveries().size(), 2u);
  DestroyWindow(window);
}

std::atomic<int> gTimerTaskCalls{0};

void ReschedulingTimerTask(std::uint32_t, std::uint32_t, std::uint32_t owner, void*, std::uintptr_t) {
  // Asks for another owner's task and removes its own: the armed event is
  // replaced, and the old one killed, from inside the timer's own callback.
  ++gTimerTaskCalls;
  ScheduleTaskAt(owner + 1, timeGetTime() + 5);
  RemoveSchedulerTask(owner);
}

TEST_F(Scheduler, ATimerTaskReplacingTheArmedEventFromTheCallbackDoesNotWaitForItself) {
  HWND window = NewTaskWindow();
  ASSERT_EQ(CallWith(kCoreRegisterSchedulerTask, CinRegisterTaskArgs{10, nullptr, ReschedulingTimerTask}), 1);
  ASSERT_EQ(Register(11, window), 1);
  ScheduleAt(11, 1400);
  ScheduleAt(10, 1020);
  gTimerTaskCalls = 0;
  Advance(20);  // returns only once the callback has
  EXPECT_EQ(gTimerTaskCalls, 1);
  Advance(5);
  Pump();
  EXPECT_EQ(Deliveries().size(), 1u);
  EXPECT_TRUE(IsSchedulerDispatching(0) == false);
  DestroyWindow(window);
}

std::atomic<int> gCountedCalls{0};
void CountingTimerTask(std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uintptr_t) { ++gCountedCalls; }

TEST_F(Scheduler, AThreadThatCannotBePostedToKeepsItsTaskDueHalfASecondLater) {
  // A thread that never had a message queue: posting to it fails.
  ClientThread silent;
  ASSERT_EQ(silent.Run([] { return RegisterSchedulerTask(30, nullptr, CountingTimerTask); }), 1);
  gCountedCalls = 0;
  ScheduleAt(30, 1010);
  Advance(10);
  EXPECT_EQ(gCountedCalls, 1);
  // Not called at every pass meanwhile: the task waits 500 ms.
  Advance(100);
  EXPECT_EQ(gCountedCalls, 1);
  Advance(400);
  EXPECT_EQ(gCountedCalls, 2);
  RemoveSchedulerTask(30);
}

// Starts a client thread that, once `inTask` is ready, enters the API, says
// so through `holdsApi` and asks for the owner's task from inside it.
std::future<std::int32_t> AskFromInsideTheApi(ClientThread& other, std::shared_future<void> inTask,
                                              std::promise<void>& holdsApi, std::uint32_t owner) {
  return other.Start([inTask, &holdsApi, owner] {
    inTask.wait();
    HeldApiLock insideTheApi;
    holdsApi.set_value();
    return ScheduleTaskAt(owner, timeGetTime() + 100);
  });
}

// Two threads that would wait for each other's lock for ever stop the test.
template <typename First, typename Second>
void FinishOrAbort(std::future<First>& first, std::future<Second>& second) {
  using namespace std::chrono_literals;
  if (first.wait_for(20s) != std::future_status::ready || second.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "the two threads deadlocked";
    std::abort();
  }
}

TEST_F(Scheduler, TheDispatchDoesNotHoldTheSchedulerLockWhileAWindowRunsItsTask) {
  // The owner's window runs its task, which calls the API, while another
  // client thread inside the API asks for a task. Were the scheduler's lock
  // held over the window's task, each thread would wait for the other's
  // lock for ever.
  std::promise<void> ownerInTask, otherHoldsApi;
  auto ownerInTaskDone = ownerInTask.get_future().share();
  auto otherHoldsApiDone = otherHoldsApi.get_future().share();
  std::atomic<bool> sawDispatching{false};
  gOnIdle = [&](HWND) {
    sawDispatching = IsSchedulerDispatching(GetCurrentThreadId());
    ownerInTask.set_value();
    otherHoldsApiDone.wait();
    Call(kCoreGetFirstError);  // takes the API lock
  };

  ClientThread owner, other;
  HWND window = owner.Run([&] {
    Call(kCoreEnterMovieLibrary);
    HWND w = NewTaskWindow();
    Register(20, w);
    ScheduleAt(20, 1010);
    return w;
  });
  other.Run([] { return Call(kCoreEnterMovieLibrary); });
  Advance(10);

  auto ownerDone = owner.Start([] { return Pump(), 0; });
  auto otherDone = AskFromInsideTheApi(other, ownerInTaskDone, otherHoldsApi, 20);
  FinishOrAbort(otherDone, ownerDone);
  EXPECT_EQ(otherDone.get(), 1);
  EXPECT_TRUE(sawDispatching);
  EXPECT_EQ(Deliveries().size(), 1u);
  gOnIdle = nullptr;

  // The task asked for while the window ran is delivered after the dispatch.
  Advance(100);
  owner.Run([] { return Pump(), 0; });
  EXPECT_EQ(Deliveries().size(), 2u);
  owner.Run([&] {
    Call(kCoreExitMovieLibrary);
    return DestroyWindow(window);
  });
  other.Run([] { return Call(kCoreExitMovieLibrary); });
}

// Runs inside a timer task, when set.
std::function<void()> gInTimerTask;
void HookedTimerTask(std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uintptr_t) {
  if (gInTimerTask) gInTimerTask();
}

TEST_F(Scheduler, TheTimerDoesNotHoldTheSchedulerLockWhileATimerTaskRuns) {
  // The timer task calls the API while a client thread inside the API asks
  // for a task. Were the scheduler's lock held over the timer task, each
  // thread would wait for the other's lock for ever.
  std::promise<void> inTask, otherHoldsApi;
  auto inTaskDone = inTask.get_future().share();
  auto otherHoldsApiDone = otherHoldsApi.get_future().share();
  std::atomic<int> calls{0};
  gInTimerTask = [&] {
    if (++calls != 1) return;
    inTask.set_value();
    otherHoldsApiDone.wait();
    Call(kCoreGetFirstError);  // takes the API lock
  };
  ASSERT_EQ(CallWith(kCoreRegisterSchedulerTask, CinRegisterTaskArgs{40, nullptr, HookedTimerTask}), 1);
  ASSERT_EQ(ScheduleAt(40, 1010), 1);

  ClientThread other, clock;
  other.Run([] { return Call(kCoreEnterMovieLibrary); });
  auto timerDone = clock.Start([] { return Advance(10), 0; });
  auto otherDone = AskFromInsideTheApi(other, inTaskDone, otherHoldsApi, 40);
  FinishOrAbort(otherDone, timerDone);
  EXPECT_EQ(otherDone.get(), 1);
  EXPECT_EQ(calls, 1);
  RemoveSchedulerTask(40);
  gInTimerTask = nullptr;
  other.Run([] { return Call(kCoreExitMovieLibrary); });
}

TEST_F(Scheduler, ATimerTaskRemovedByAnEarlierOneInTheSamePassIsNotCalled) {
  // Both are due in the same pass; the first to run removes the other.
  std::vector<std::uint32_t> called;
  static std::vector<std::uint32_t>* gCalled;
  gCalled = &called;
  const auto task = [](std::uint32_t, std::uint32_t, std::uint32_t owner, void*, std::uintptr_t) {
    gCalled->push_back(owner);
    RemoveSchedulerTask(owner == 50 ? 51 : 50);
    RemoveSchedulerTask(owner);
  };
  ASSERT_EQ(CallWith(kCoreRegisterSchedulerTask, CinRegisterTaskArgs{50, nullptr, task}), 1);
  ASSERT_EQ(CallWith(kCoreRegisterSchedulerTask, CinRegisterTaskArgs{51, nullptr, task}), 1);
  ScheduleAt(50, 1010);
  ScheduleAt(51, 1010);
  Advance(10);
  EXPECT_EQ(called.size(), 1u);
}

// The program's frame window on the desktop: it notes, for each change of
// its activation, whether the change came inside a call of the library.
bool gInsideTheLibrary = false;
std::vector<bool> gActivationsInsideTheLibrary;

LRESULT FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATEAPP) gActivationsInsideTheLibrary.push_back(gInsideTheLibrary);
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Scheduler, AskingForATaskInsideTheApiLeavesTheDesktopsActivationToTheProgramsNextLook) {
  // The desktop takes the focus from the program just before a movie asks
  // for its next task inside an API call, whose wake-ups already queued are
  // dropped by a look at the thread's messages. Were the desktop's events
  // taken by that look, the program would be deactivated inside the
  // library's lock, and pause its sounds there, against the locks' order.
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = FrameWindowProc;
  frameClass.lpszClassName = "SchedulerTestFrame";
  ASSERT_NE(RegisterClassA(&frameClass), 0);
  HWND frame = CreateWindowExA(0, frameClass.lpszClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
  ShowWindow(frame, SW_SHOW);
  EXPECT_TRUE(hooks::ShownOnDesktop(frame)) << "the desktop shows the frame on this thread";
  Pump();
  gActivationsInsideTheLibrary.clear();
  HWND window = NewTaskWindow();
  ASSERT_EQ(Register(60, window), 1);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), SchedulerMessage(), 0, 0));

  hooks::ScriptFocus(frame, false);
  gInsideTheLibrary = true;
  EXPECT_EQ(ScheduleAt(60, 1010), 1);
  gInsideTheLibrary = false;
  EXPECT_EQ(gActivationsInsideTheLibrary, std::vector<bool>{});
  MSG stale;
  EXPECT_FALSE(PeekMessageA(&stale, nullptr, SchedulerMessage(), SchedulerMessage(), PM_NOREMOVE))
      << "the queued wake-up was dropped";

  // The program's own look takes the deactivation; the task comes when due.
  Advance(10);
  Pump();
  EXPECT_EQ(gActivationsInsideTheLibrary, std::vector<bool>{false});
  EXPECT_EQ(Deliveries().size(), 1u);
  DestroyWindow(window);
  DestroyWindow(frame);
  UnregisterClassA(frameClass.lpszClassName, nullptr);
}

// The client's message hook (the engine's runs its idle work and other
// cooperative threads there) sees the wake-ups dropped inside an API call as
// taken by a look that must not yield.
std::vector<int> gWakeUpLooksMayYield;
HHOOK gClientHook = nullptr;

LRESULT ClientHook(int code, WPARAM wParam, LPARAM lParam) {
  if (reinterpret_cast<const MSG*>(lParam)->message == SchedulerMessage())
    gWakeUpLooksMayYield.push_back(platformQueueLookMayYield());
  return CallNextHookEx(gClientHook, code, wParam, lParam);
}

TEST_F(Scheduler, DroppingQueuedWakeUpsLetsNoHookYield) {
  gClientHook = SetWindowsHookExA(WH_GETMESSAGE, ClientHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(gClientHook, nullptr);
  HWND window = NewTaskWindow();
  ASSERT_EQ(Register(61, window), 1);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), SchedulerMessage(), 0, 0));
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), SchedulerMessage(), 0, 0));
  gWakeUpLooksMayYield.clear();
  EXPECT_EQ(ScheduleAt(61, 1010), 1);
  EXPECT_EQ(gWakeUpLooksMayYield, (std::vector<int>{0, 0}));
  UnhookWindowsHookEx(gClientHook);
  DestroyWindow(window);
}

// The program asked to end just before a movie asks for its next task:
// dropping the queued wake-ups leaves the quit for the run loop.
TEST_F(Scheduler, DroppingQueuedWakeUpsKeepsTheQuit) {
  HWND window = NewTaskWindow();
  ASSERT_EQ(Register(62, window), 1);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), SchedulerMessage(), 0, 0));
  PostQuitMessage(7);
  EXPECT_EQ(ScheduleAt(62, 1010), 1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, SchedulerMessage(), SchedulerMessage(), PM_REMOVE))
      << "the queued wake-up was dropped";
  DestroyWindow(window);
}

TEST_F(Scheduler, AMovieMadeInMemoryRunsItsClockAndGetsItsTasksOnItsOwnerThread) {
  ClientThread owner;
  HWND window = nullptr;
  const CinMovie movie = owner.Run([&] {
    Call(kCoreEnterMovieLibrary);
    window = NewTaskWindow();
    return MovieBuilder().Duration(6000, 600).Video(RECT{0, 0, 10, 10}).VideoSamples({0, 60, 120, 180}, 240)
        .Window(window).Publish();
  });
  ASSERT_NE(movie, 0u);
  owner.Run([&] {
    MovieRecord* record = TheLiveMovies().Find(movie);
    SetRateFactors(*record, 0x10000);
    SetMovieTimeInternal(*record, 0);
    CallWith(kCoreSetMovieActive, CinMovieActiveArgs{movie, 1});
    return 0;
  });
  // Made active with a window: its task is asked for at once.
  Advance(1);
  owner.Run([] { return Pump(), 0; });
  ASSERT_EQ(Deliveries().size(), 1u);
  EXPECT_EQ(Deliveries()[0].thread, owner.id());
  EXPECT_EQ(Deliveries()[0].window, window);

  // The clock runs at the movie's rate: 600 units a second.
  Advance(999);
  EXPECT_EQ(owner.Run([&] { return CallWith(kCoreGetMovieCurrentTime, CinMovieArgs{movie}); }), 600);
  // Another thread cannot read it.
  EXPECT_EQ(CallWith(kCoreGetMovieCurrentTime, CinMovieArgs{movie}), 0);

  // Disposing the movie drops its task.
  owner.Run([&] {
    CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
    SchedulerLock guard;
    return static_cast<int>(guard.table().taskCount);
  });
  owner.Run([&] {
    Call(kCoreExitMovieLibrary);
    return DestroyWindow(window);
  });
}

TEST_F(Scheduler, AMoviesNextTaskComesWithItsNextFrameOrAtTheLatestTimeAskedFor) {
  HWND window = NewTaskWindow();
  // Frames every 100 ms at 600 units a second.
  const CinMovie movie = MovieBuilder().Duration(6000, 600).Video(RECT{0, 0, 10, 10}).VideoSamples({0, 60, 120, 180}, 240)
                             .Window(window).Publish();
  MovieRecord& record = *TheLiveMovies().Find(movie);
  SetRateFactors(record, 0x10000);
  SetMovieTimeInternal(record, 0);  // anchored at 1000 ms
  CallWith(kCoreSetMovieActive, CinMovieActiveArgs{movie, 1});
  auto dueOf = [&] {
    SchedulerLock guard;
    for (const TaskSlot& task : guard.table().tasks) {
      if (task.threadSlot != 0 && task.owner == movie) return task.due ? task.dueMs : 0u;
    }
    return 0u;
  };
  EXPECT_EQ(dueOf(), 1000u);  // made active: at once
  Advance(1);
  Pump();
  record.video->currentSample = 1;
  struct Case {
    std::int32_t rate;
    std::uint32_t latest;
    std::uint32_t expected;
  } cases[] = {
      {0x10000, 0xFFFFFFFFu, 1000 + 100 + 1},  // the second frame, a millisecond after it starts
      {0x10000, 1001 + 35, 1001 + 35},         // an earlier latest time wins
      {0x10000, 0, 1001},                      // 0: now
      {0, 0xFFFFFFFFu, 1001 + 500},            // stopped: at most half a second ahead
  };
  for (const Case& c : cases) {
    SetRateFactors(record, c.rate);
    // A pending time is kept when the new one is later: start each case clean.
    RemoveSchedulerTask(movie);
    RegisterSchedulerTask(movie, window, nullptr);
    ScheduleMovieNextTask(record, c.latest);
    EXPECT_EQ(dueOf(), c.expected) << c.rate << " " << c.latest;
  }
  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  DestroyWindow(window);
}

}  // namespace
}  // namespace cincore::test_support

/*
 * Tests timers only through the public message calls (SetTimer, KillTimer, PeekMessageA,
 * GetMessageA, DispatchMessageA), with a ManualClock that starts at 1000 so every due time and
 * message time is exact. Each test starts from a drained queue, an empty gTimerCalls and an
 * emptied ReceivedLog, and drains the queue again afterwards. RecordTimer is the TIMERPROC whose
 * calls show that dispatch reached a timer procedure. ReceivedLog shows what the window procedure
 * got.
 */
#include <gtest/gtest.h>

#include <thread>

#include "user/user_test_support.h"
#include "user/windows/user_state.h"

namespace platform::user::test {
namespace {

// A message number of the application's own range, so that a posted message can be told apart from
// WM_TIMER when checking which comes first.
constexpr UINT kPosted = WM_USER + 30;

// A global because a TIMERPROC gets no context of its own; RecordTimer appends to it and SetUp
// clears it.
std::vector<std::pair<HWND, UINT_PTR>> gTimerCalls;

void RecordTimer(HWND window, UINT message, UINT_PTR id, DWORD) {
  // Only WM_TIMER calls count, so any other call through this procedure leaves the record
  // unchanged.
  if (message == WM_TIMER) gTimerCalls.emplace_back(window, id);
}

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    gTimerCalls.clear();
    ReceivedLog::Take();
  }
  void TearDown() override { DrainQueue(); }

  // The WM_TIMER ids that one look at the queue gives, taking them all.
  static std::vector<UINT_PTR> TakeTimers() {
    // The clock does not move inside the loop, and a removed timer falls due again only at now
    // plus its elapse, so each timer due now gives exactly one id here.
    std::vector<UINT_PTR> ids;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(msg.wParam);
    return ids;
  }

  // Every expected msg.time is 1000 plus the advances made, e.g. 1000 + 10 = 1010.
  ManualClock clock_{1000};
  ScopedClass class_{"TimersTest"};
};

TEST_F(TimersTest, ShortElapsesAreRaisedToTheMinimum) {
  ScopedWindow window(class_);
  // An elapse of 1 is raised to the minimum: nothing at 1009, the timer at 1010.
  ASSERT_EQ(SetTimer(window, 7, 1, nullptr), 7u);
  clock_.Advance(9);
  EXPECT_TRUE(TakeTimers().empty());
  clock_.Advance(1);
  EXPECT_EQ(TakeTimers(), (std::vector<UINT_PTR>{7}));
}

TEST_F(TimersTest, AtMostOneIsPendingPerTimer) {
  ScopedWindow window(class_);
  SetTimer(window, 1, 20, nullptr);
  SetTimer(window, 2, 50, nullptr);
  // At 1500, timer 1 (due 1020) is more overdue than timer 2 (due 1050), so it comes first.
  clock_.Advance(500);
  // Long overdue, each still gives one message, the most overdue first.
  EXPECT_EQ(TakeTimers(), (std::vector<UINT_PTR>{1, 2}));
  // The next one is counted from when the message was taken.
  clock_.Advance(19);
  // Timer 1 was taken at 1500, so it is next due at 1520: nothing at 1519. Timer 2 is next due at
  // 1550.
  EXPECT_TRUE(TakeTimers().empty());
  clock_.Advance(1);
  EXPECT_EQ(TakeTimers(), (std::vector<UINT_PTR>{1}));
}

TEST_F(TimersTest, PostedMessagesComeFirst) {
  ScopedWindow window(class_);
  SetTimer(window, 1, 10, nullptr);
  clock_.Advance(10);
  // Posted after the timer is already due, yet taken first.
  PostMessageA(window, kPosted, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kPosted);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.hwnd, window.get());
  // The timer message carries the time it was made: 1000 + 10.
  EXPECT_EQ(msg.time, 1010u);
  // Peeking without removing leaves it due.
  EXPECT_EQ(TakeTimers(), (std::vector<UINT_PTR>{1}));
}

TEST_F(TimersTest, TimerProcedureIsCalledByDispatchInsteadOfTheWindow) {
  ScopedWindow window(class_);
  SetTimer(window, 3, 10, RecordTimer);
  clock_.Advance(10);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // The procedure travels in lParam, which is how dispatch finds it.
  EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&RecordTimer));
  ReceivedLog::Take();
  DispatchMessageA(&msg);
  EXPECT_EQ(gTimerCalls, (std::vector<std::pair<HWND, UINT_PTR>>{{window, 3}}));
  // The window procedure got nothing: the timer procedure was called in its place.
  EXPECT_TRUE(ReceivedLog::Take().empty());
}

TEST_F(TimersTest, ForgedTimerMessageCallsNothing) {
  ScopedWindow window(class_);
  SetTimer(window, 3, 10, nullptr);
  // lParam names a procedure no live timer has.
  MSG forged{window, WM_TIMER, 3, reinterpret_cast<LPARAM>(&RecordTimer), 0, {}};
  DispatchMessageA(&forged);
  EXPECT_TRUE(gTimerCalls.empty());
  // Nor does a timer procedure survive its timer.
  SetTimer(window, 4, 10, RecordTimer);
  KillTimer(window, 4);
  MSG late{window, WM_TIMER, 4, reinterpret_cast<LPARAM>(&RecordTimer), 0, {}};
  DispatchMessageA(&late);
  EXPECT_TRUE(gTimerCalls.empty());
}

TEST_F(TimersTest, ThreadTimersGetTheirOwnIds) {
  const UINT_PTR first = SetTimer(nullptr, 0, 10, RecordTimer);
  const UINT_PTR second = SetTimer(nullptr, 0, 30, RecordTimer);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(first, second);
  // Setting an existing thread timer again changes it instead of adding one.
  EXPECT_EQ(SetTimer(nullptr, first, 40, RecordTimer), first);
  clock_.Advance(30);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(gTimerCalls, (std::vector<std::pair<HWND, UINT_PTR>>{{nullptr, second}}));
  EXPECT_TRUE(KillTimer(nullptr, first));
  EXPECT_TRUE(KillTimer(nullptr, second));
  // A second kill of the same timer finds nothing and fails.
  EXPECT_FALSE(KillTimer(nullptr, second));
}

TEST_F(TimersTest, KilledTimerStops) {
  ScopedWindow window(class_);
  SetTimer(window, 1, 10, nullptr);
  EXPECT_TRUE(KillTimer(window, 1));
  clock_.Advance(100);
  EXPECT_TRUE(TakeTimers().empty());
}

TEST_F(TimersTest, AnotherThreadsWindowCannotHaveTimersSetHere) {
  WindowOnAnotherThread foreign(class_.name());
  // A window of another thread is refused by both calls.
  EXPECT_EQ(SetTimer(foreign.window(), 1, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(foreign.window(), 1));
}

TEST_F(TimersTest, AdvancingTheClockWakesAWaitingGetMessage) {
  // A thread timer due at 1050.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
  const DWORD self = GetCurrentThreadId();
  {
    std::lock_guard lock(State().mutex);
    // Cleared so the other thread can tell when GetMessageA has looked at the queue at time 1000.
    QueueOf(self)->lastLookMs = 0;
  }
  std::thread advancer([&] {
    // The queue's lock is free again only once GetMessageA has looked at
    // the queue and started waiting.
    for (;;) {
      {
        std::lock_guard lock(State().mutex);
        if (QueueOf(self)->lastLookMs == 1000) break;
      }
      std::this_thread::yield();
    }
    // Moving the clock to 1050 makes the timer due while GetMessageA waits; it then returns
    // WM_TIMER with time 1050.
    clock_.Advance(50);
  });
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  advancer.join();
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, timer);
  EXPECT_EQ(msg.time, 1050u);
  KillTimer(nullptr, timer);
}

}  // namespace
}  // namespace platform::user::test

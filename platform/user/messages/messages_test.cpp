/*
 * Tests posting and taking messages on the calling thread's queue: the order messages come back
 * in, their times, window and range filters, where WM_QUIT falls, bad filters, waits woken from
 * other threads, MsgWaitForMultipleObjects timeouts, and the early placement of translated
 * characters. Each test starts from an empty queue and an empty ReceivedLog, and SetUp drains the
 * queue again after the test. The test's manual clock starts at 5000 and moves only when a test
 * advances it, so every message time and look time below is exact.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/queue_look.h"
#include "win/winmm.h"
#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

constexpr UINT kFirst = WM_USER + 1;
constexpr UINT kSecond = WM_USER + 2;
constexpr UINT kThird = WM_USER + 3;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    ReceivedLog::Take();
  }
  void TearDown() override { DrainQueue(); }

  // Messages take NowMs() when they are posted, so the first test expects 5000, and 5003 after
  // Advance(3).
  ManualClock clock_{5000};
  ScopedClass class_{"MessagesTest"};
};

TEST_F(MessagesTest, PostedMessagesComeBackInOrderWithTheirTime) {
  ScopedWindow window(class_);
  // Messages come back in the order they were posted, whatever their window. A thread message has
  // a null hwnd. Its time is the posting time, not the time it was retrieved.
  ASSERT_TRUE(PostMessageA(window, kFirst, 1, 10));
  clock_.Advance(3);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kSecond, 2, 20));
  ASSERT_TRUE(PostMessageA(window, kThird, 3, 30));

  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.hwnd, window.get());
  EXPECT_EQ(msg.message, kFirst);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 10);
  EXPECT_EQ(msg.time, 5000u);
  // GetMessageTime returns the time of the last message retrieved on this thread, here the one
  // just taken.
  EXPECT_EQ(GetMessageTime(), 5000u);

  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, kSecond);
  EXPECT_EQ(msg.time, 5003u);
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, kThird);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A run loop that finds the queue empty takes the look's time as now: it
// follows the clock from one empty look to the next, and a look that
// returns a message is no empty look.
TEST_F(MessagesTest, AnEmptyLookKeepsItsTimeForTheCaller) {
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Nothing was found, so the look records the clock at that moment, 5000.
  EXPECT_EQ(platformQueueLookTime(), 5000u);
  clock_.Advance(7);
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), kFirst, 0, 0));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The clock is now 5007 and the look found a message, so the recorded time stays 5000 from the
  // earlier empty look.
  EXPECT_EQ(platformQueueLookTime(), 5000u);
  clock_.Advance(4);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // An empty look made with PM_NOREMOVE still updates the time: 5000 + 7 + 4 = 5011.
  EXPECT_EQ(platformQueueLookTime(), 5011u);
}

TEST_F(MessagesTest, FiltersSelectByWindowAndRange) {
  ScopedWindow parent(class_);
  ScopedWindow child(class_, "", WS_CHILD, parent);
  ScopedWindow other(class_);
  struct Case {
    const char* what;
    HWND filterWindow;
    UINT first, last;
    std::vector<std::pair<HWND, UINT>> expected;
  };
  // The handle value -1 selects only messages posted with no window, as the case name says.
  const HWND threadOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
  const std::vector<Case> cases = {
      {"everything", nullptr, 0, 0,
       {{parent, kFirst}, {child, kSecond}, {other, kThird}, {nullptr, kFirst}}},
      {"a window takes its children's", parent, 0, 0, {{parent, kFirst}, {child, kSecond}}},
      {"thread messages only", threadOnly, 0, 0, {{nullptr, kFirst}}},
      {"a range", nullptr, kSecond, kThird, {{child, kSecond}, {other, kThird}}},
      {"a reversed range leaves a gap", nullptr, kThird, kFirst, {{parent, kFirst}, {other, kThird}, {nullptr, kFirst}}},
      {"window and range together", parent, kFirst, kFirst, {{parent, kFirst}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PostMessageA(parent, kFirst, 0, 0);
    PostMessageA(child, kSecond, 0, 0);
    PostMessageA(other, kThird, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), kFirst, 0, 0);
    std::vector<std::pair<HWND, UINT>> got;
    MSG msg;
    while (PeekMessageA(&msg, c.filterWindow, c.first, c.last, PM_REMOVE)) got.emplace_back(msg.hwnd, msg.message);
    EXPECT_EQ(got, c.expected);
    // Messages the filter passed over stay queued, so they are cleared before the next case posts
    // its own four.
    DrainQueue();
  }
}

TEST_F(MessagesTest, PeekWithoutRemoveLeavesTheMessage) {
  ScopedWindow window(class_);
  PostMessageA(window, kFirst, 7, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, QuitComesAfterPostedMessagesWhateverTheFilter) {
  ScopedWindow window(class_);
  // WM_QUIT is posted first, yet it is returned only after every posted message has been taken.
  PostQuitMessage(42);
  PostMessageA(window, kFirst, 0, 0);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, kFirst);
  // A filter that excludes WM_QUIT still gets it; peeking leaves it there.
  ASSERT_TRUE(PeekMessageA(&msg, window, kSecond, kThird, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // GetMessageA returns FALSE for WM_QUIT. wParam carries the code given to PostQuitMessage.
  EXPECT_EQ(GetMessageA(&msg, window, kSecond, kThird), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 42u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, BadWindowFilterFails) {
  HWND stale;
  {
    ScopedWindow window(class_);
    stale = window;
  }
  MSG msg;
  // A window filter naming a destroyed window fails the look: -1 from GetMessageA and FALSE from
  // PeekMessageA.
  EXPECT_EQ(GetMessageA(&msg, stale, 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PeekMessageA(&msg, stale, 0, 0, PM_REMOVE));

  // Another thread's window cannot filter this thread's queue.
  WindowOnAnotherThread foreign(class_.name());
  EXPECT_TRUE(IsWindow(foreign.window()));
  EXPECT_EQ(GetMessageA(&msg, foreign.window(), 0, 0), -1);
}

// The poster may run before or after GetMessageA starts waiting. Either way the message is taken,
// because posting wakes the queue.
TEST_F(MessagesTest, GetMessageWakesForAMessageFromAnotherThread) {
  const DWORD self = GetCurrentThreadId();
  std::thread poster([&] { PostThreadMessageA(self, kSecond, 99, 0); });
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, kSecond);
  EXPECT_EQ(msg.wParam, 99u);
  poster.join();
}

TEST_F(MessagesTest, WaitMessageReturnsWhenSomethingArrives) {
  const DWORD self = GetCurrentThreadId();
  std::thread poster([&] { PostThreadMessageA(self, kFirst, 0, 0); });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, MsgWaitEndsWhenSomethingArrivesOrItsTimeRunsOut) {
  const DWORD self = GetCurrentThreadId();
  MSG msg;
  // Nothing new and no time: it answers at once.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  // A message posted before the wait is something new.
  ASSERT_TRUE(PostThreadMessageA(self, kFirst, 0, 0));
  // The message posted before the call is new since the last look, so the wait ends at once. The
  // peek afterwards takes it and starts a fresh look.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // One posted by another thread during the wait ends it.
  std::thread poster([&] { PostThreadMessageA(self, kSecond, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  poster.join();
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // With nothing arriving, the clock reaching the time ends it: another
  // thread moves the test's clock until the wait has returned.
  std::atomic<bool> returned{false};
  // On the manual clock time moves only when something advances it. This thread keeps ticking it
  // by 1 ms until the wait reaches its 40 ms deadline.
  std::thread clockMover([&] {
    while (!returned.load()) {
      clock_.Advance(1);
      std::this_thread::yield();
    }
  });
  const DWORD start = timeGetTime();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_GE(timeGetTime() - start, 40u);
  returned = true;
  clockMover.join();
  // Kernel objects are not waited for.
  HANDLE handle = reinterpret_cast<HANDLE>(1);
  // Any nonzero count fails before the handles are read, setting ERROR_INVALID_PARAMETER.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &handle, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MessagesTest, PostingToNoQueueFails) {
  // A handle that names no window, and a thread id that names no thread with a queue, both make
  // posting fail with a distinct error.
  EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), kFirst, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, kFirst, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

// DispatchMessageA calls the procedure on this same thread, so it is not counted as a message sent
// from another thread.
TEST_F(MessagesTest, DispatchCallsTheWindowProcedure) {
  ScopedWindow window(class_);
  ReceivedLog::Take();
  MSG msg{window, kFirst, 5, 6, 0, {}};
  DispatchMessageA(&msg);
  const auto log = ReceivedLog::Take();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, kFirst);
  EXPECT_EQ(log[0].wParam, 5u);
  EXPECT_FALSE(log[0].inSendMessage);
}

TEST_F(MessagesTest, TranslatedCharacterComesBeforeLaterInput) {
  ScopedWindow window(class_);
  BYTE cleared[256] = {};
  SetKeyboardState(cleared);
  // The key lParams carry a repeat count of 1 and a scan code in bits 16 and up. The key-up also
  // sets bit 30 (key was down) and bit 31 (key released).
  const LPARAM shiftDown = 1 | (0x2A << 16);
  const LPARAM aDown = 1 | (0x1E << 16);
  const LPARAM aUp = aDown | (1u << 30) | (1u << 31);
  PostMessageA(window, WM_KEYDOWN, VK_SHIFT, shiftDown);
  PostMessageA(window, WM_KEYDOWN, 'A', aDown);
  PostMessageA(window, WM_KEYUP, 'A', aUp);

  std::vector<std::pair<UINT, WPARAM>> got;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    got.emplace_back(msg.message, msg.wParam);
    // TranslateMessage queues the WM_CHAR at the front of the queue, so it comes after the 'A'
    // key-down it was made from but before the key-up behind it. Shift is down, so the character
    // is uppercase.
    TranslateMessage(&msg);
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_SHIFT) {
      // The key state follows the messages as they are taken.
      EXPECT_LT(GetKeyState(VK_SHIFT), 0);
      EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
      EXPECT_EQ(GetKeyState(VK_RSHIFT), 0);
    }
  }
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYUP, 'A'}};
  EXPECT_EQ(got, expected);
  // The value 1 means only the low toggle bit is set: the key is up and has been pressed once.
  EXPECT_EQ(GetKeyState('A'), 1);  // up, toggled once
  SetKeyboardState(cleared);
}

}  // namespace
}  // namespace platform::user::test

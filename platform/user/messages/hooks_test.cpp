/*
 * These tests cover the WH_GETMESSAGE chain. SetUp installs FirstHook and then SecondHook on the
 * test thread. Each hook records its call in gCalls, and gSecondPassesOn and gSecondUnhooksItself
 * steer what SecondHook does. The tests check that the newest hook runs first and passes on, and
 * that a hook that stops passing on ends the chain. They check that a hook which unhooks itself
 * still passes on, and that WM_QUIT and timer retrievals pass the hooks. They also check what
 * platformQueueLookMayYield reports, that other threads' hooks stay silent, and which arguments
 * SetWindowsHookExA refuses.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/queue_look.h"
#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

constexpr UINT kPing = WM_USER + 20;

// removeFlag is the hook's wParam, either PM_REMOVE or PM_NOREMOVE with any extra flags.
struct HookCall {
  std::string hook;
  WPARAM removeFlag;
  UINT message;
};

std::vector<HookCall> gCalls;
HHOOK gFirst = nullptr;
HHOOK gSecond = nullptr;
bool gSecondPassesOn = true;
bool gSecondUnhooksItself = false;

LRESULT FirstHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  gCalls.push_back({"first", wParam, msg->message});
  // A hook may change the message the caller gets.
  msg->wParam += 100;
  return CallNextHookEx(gFirst, code, wParam, lParam);
}

LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam) {
  gCalls.push_back({"second", wParam, reinterpret_cast<MSG*>(lParam)->message});
  if (gSecondUnhooksItself) UnhookWindowsHookEx(gSecond);
  // Returning 0 without calling CallNextHookEx keeps FirstHook from running.
  return gSecondPassesOn ? CallNextHookEx(gSecond, code, wParam, lParam) : 0;
}

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    gCalls.clear();
    gSecondPassesOn = true;
    gSecondUnhooksItself = false;
    gFirst = SetWindowsHookExA(WH_GETMESSAGE, FirstHook, nullptr, GetCurrentThreadId());
    gSecond = SetWindowsHookExA(WH_GETMESSAGE, SecondHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(gFirst, nullptr);
    ASSERT_NE(gSecond, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(gFirst);
    UnhookWindowsHookEx(gSecond);
    DrainQueue();
  }

  static void PostPing(WPARAM value) { PostThreadMessageA(GetCurrentThreadId(), kPing, value, 0); }
};

TEST_F(HooksTest, NewestHookRunsFirstAndPassesDownTheChain) {
  PostPing(1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Both looks pass the hooks, yet the result is 1 + 100, not 201. The +100 from the PM_NOREMOVE
  // look went only into the copy that look returned.
  EXPECT_EQ(msg.wParam, 101u);
  const std::vector<std::pair<std::string, WPARAM>> expected = {
      {"second", PM_NOREMOVE}, {"first", PM_NOREMOVE}, {"second", PM_REMOVE}, {"first", PM_REMOVE}};
  std::vector<std::pair<std::string, WPARAM>> got;
  for (const HookCall& call : gCalls) got.emplace_back(call.hook, call.removeFlag);
  EXPECT_EQ(got, expected);
}

TEST_F(HooksTest, HookThatDoesNotPassOnEndsTheChain) {
  gSecondPassesOn = false;
  PostPing(1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The value stays 1 because FirstHook never ran.
  EXPECT_EQ(msg.wParam, 1u);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].hook, "second");
}

TEST_F(HooksTest, HookRemovedWhileRunningStillPassesOn) {
  // On the first retrieval SecondHook unhooks itself and still reaches FirstHook. On the second
  // retrieval only FirstHook is left, giving second, first, first.
  gSecondUnhooksItself = true;
  PostPing(1);
  PostPing(2);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  std::vector<std::string> got;
  for (const HookCall& call : gCalls) got.push_back(call.hook);
  EXPECT_EQ(got, (std::vector<std::string>{"second", "first", "first"}));
  // The handle was already removed during the first retrieval.
  EXPECT_FALSE(UnhookWindowsHookEx(gSecond));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
}

TEST_F(HooksTest, EveryRetrievalPassesTheHooksTimersAndQuitIncluded) {
  ManualClock clock;
  // A thread timer with no procedure. Advancing the clock by 10 ms makes it due.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  clock.Advance(10);
  PostQuitMessage(3);
  MSG msg;
  // The posted quit comes out before the due timer.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  KillTimer(nullptr, timer);
  std::vector<UINT> seen;
  for (const HookCall& call : gCalls) {
    if (call.hook == "first") seen.push_back(call.message);
  }
  // Both retrievals passed through FirstHook.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_QUIT, WM_TIMER}));
}

// The hooks are told whether the look they run for may yield: not one made
// with PM_NOYIELD, and again once it is over. A look a hook makes inside
// puts back what it found.
std::vector<int> gMayYield;
HHOOK gYieldHook = nullptr;

LRESULT YieldHook(int code, WPARAM wParam, LPARAM lParam) {
  gMayYield.push_back(platformQueueLookMayYield());
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // A wParam of 1 makes the hook look inside the look it runs for. The inner ping carries 2, so
  // the inner call of this hook does not nest again.
  if (msg->wParam == 1) {
    MSG inner;
    PostThreadMessageA(GetCurrentThreadId(), kPing, 2, 0);
    PeekMessageA(&inner, nullptr, kPing, kPing, PM_REMOVE);
    gMayYield.push_back(platformQueueLookMayYield());
  }
  return CallNextHookEx(gYieldHook, code, wParam, lParam);
}

TEST_F(HooksTest, AHookKnowsWhetherTheLookMayYield) {
  gYieldHook = SetWindowsHookExA(WH_GETMESSAGE, YieldHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(gYieldHook, nullptr);
  struct Case {
    const char* what;
    UINT flags;
    WPARAM value;
    std::vector<int> told;
  };
  // For the last case the outer hook call records 0 and the inner look's hook call records 1. The
  // outer call, after its inner look is over, records 0 again.
  const Case cases[] = {
      {"taken", PM_REMOVE, 0, {1}},
      {"left", PM_NOREMOVE, 0, {1}},
      {"taken without yielding", PM_REMOVE | PM_NOYIELD, 0, {0}},
      {"left without yielding", PM_NOREMOVE | PM_NOYIELD, 0, {0}},
      {"a look inside one without yielding", PM_REMOVE | PM_NOYIELD, 1, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    DrainQueue();
    gMayYield.clear();
    PostPing(c.value);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, kPing, kPing, c.flags)) << c.what;
    EXPECT_EQ(gMayYield, c.told) << c.what;
    // Once each look is over, the thread reports 1 again.
    EXPECT_EQ(platformQueueLookMayYield(), 1) << c.what;
  }
  DrainQueue();
  gMayYield.clear();
  PostPing(0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(gMayYield, std::vector<int>{1}) << "GetMessageA";
  UnhookWindowsHookEx(gYieldHook);
}

TEST_F(HooksTest, OtherThreadsHooksDoNotSeeThisThread) {
  std::promise<void> hooked;
  std::promise<void> finish;
  std::thread other([&] {
    // The other thread installs FirstHook for itself.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, FirstHook, nullptr, GetCurrentThreadId());
    hooked.set_value();
    finish.get_future().wait();
    UnhookWindowsHookEx(hook);
  });
  hooked.get_future().wait();
  // Only SecondHook remains on this thread, so a single recorded call shows the other thread's
  // FirstHook never ran.
  UnhookWindowsHookEx(gFirst);
  gSecondPassesOn = true;
  PostPing(1);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  finish.set_value();
  other.join();
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].hook, "second");
}

TEST_F(HooksTest, OnlyMessageHooksOnAThreadAreTaken) {
  SetLastError(0);
  // 2 is neither of the two types IsSupportedType accepts.
  EXPECT_EQ(SetWindowsHookExA(2, FirstHook, nullptr, GetCurrentThreadId()), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  // Thread id 0 and a null procedure are both refused.
  EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, FirstHook, nullptr, 0), nullptr);
  EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, nullptr, nullptr, GetCurrentThreadId()), nullptr);
  // This thread id is expected to have no queue.
  EXPECT_EQ(SetWindowsHookExA(WH_GETMESSAGE, FirstHook, nullptr, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

}  // namespace
}  // namespace platform::user::test

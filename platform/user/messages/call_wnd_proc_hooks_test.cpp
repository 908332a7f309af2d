/*
 * These tests cover the WH_CALLWNDPROC chain. SetUp installs OlderHook and then NewerHook on the
 * test thread. Each hook records what it saw into gSeen and passes the message on with
 * CallNextHookEx. The window procedure records too, and it answers kWatchedPing with wParam + 1.
 * The tests check that a sent message passes the hooks newest first and then the procedure, and
 * that posted messages skip the chain. They check that a cross-thread send runs the receiver's
 * chain on the receiver's thread, and that other threads' hooks and WH_GETMESSAGE hooks stay
 * silent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

constexpr UINT kWatchedPing = WM_USER + 30;

// One entry per hook or procedure call. For hooks, sentByThisThread is the hook's own wParam.
// Procedure entries store 0 there.
struct Seen {
  std::string who;  // "older", "newer" or "procedure"
  UINT message;
  WPARAM sentByThisThread;
  WPARAM wParam;
  DWORD threadId;
};

std::vector<Seen> gSeen;
HHOOK gOlder = nullptr;
HHOOK gNewer = nullptr;

// Stores the CWPSTRUCT's wParam as this hook sees it, after any change made by a newer hook. It
// then passes the message on.
LRESULT Record(const char* who, HHOOK self, int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  gSeen.push_back({who, sent->message, wParam, sent->wParam, GetCurrentThreadId()});
  return CallNextHookEx(self, code, wParam, lParam);
}
LRESULT OlderHook(int code, WPARAM wParam, LPARAM lParam) { return Record("older", gOlder, code, wParam, lParam); }
LRESULT NewerHook(int code, WPARAM wParam, LPARAM lParam) {
  // Changing the hook's copy changes nothing the window procedure gets.
  reinterpret_cast<CWPSTRUCT*>(lParam)->wParam = 999;
  return Record("newer", gNewer, code, wParam, lParam);
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gSeen.push_back({"procedure", message, 0, wParam, GetCurrentThreadId()});
  // For kWatchedPing the answer is derived from wParam: sending 41 returns 42.
  return message == kWatchedPing ? static_cast<LRESULT>(wParam + 1) : DefWindowProcA(window, message, wParam, lParam);
}

// Whatever reached the hooks and procedures for one message.
std::vector<std::string> WhoSaw(UINT message) {
  std::vector<std::string> who;
  for (const Seen& seen : gSeen) {
    if (seen.message == message) who.push_back(seen.who);
  }
  return who;
}

class CallWndProcHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is emptied before gSeen is cleared, so nothing left over from an earlier test gets
    // recorded.
    DrainQueue();
    gSeen.clear();
    // This hook is installed first, so it gets the lower order and runs after NewerHook.
    gOlder = SetWindowsHookExA(WH_CALLWNDPROC, OlderHook, nullptr, GetCurrentThreadId());
    gNewer = SetWindowsHookExA(WH_CALLWNDPROC, NewerHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(gOlder, nullptr);
    ASSERT_NE(gNewer, nullptr);
  }
  void TearDown() override {
    UnhookWindowsHookEx(gOlder);
    UnhookWindowsHookEx(gNewer);
    DrainQueue();
  }

  ScopedClass class_{"CallWndProcHooks", Procedure};
};

TEST_F(CallWndProcHooks, SentMessagePassesTheChainNewestFirstBeforeTheProcedure) {
  ScopedWindow window(class_);
  // Cleared after the window exists, so the messages that creating it sent do not count.
  gSeen.clear();
  EXPECT_EQ(SendMessageA(window, kWatchedPing, 41, 0), 42);
  EXPECT_EQ(WhoSaw(kWatchedPing), (std::vector<std::string>{"newer", "older", "procedure"}));
  for (const Seen& seen : gSeen) {
    if (seen.who != "procedure") {
      // A send made on the receiving thread itself gives the hooks a nonzero flag.
      EXPECT_NE(seen.sentByThisThread, 0u);
    }
  }
  // The newer hook wrote 999 into the chain's copy, which the older one sees;
  // the procedure gets the message as sent.
  EXPECT_EQ(gSeen[1].wParam, 999u);
  EXPECT_EQ(gSeen[2].wParam, 41u);
}

TEST_F(CallWndProcHooks, PostedMessagesAndRetrievalDoNotPassTheChain) {
  ScopedWindow window(class_);
  gSeen.clear();
  // The posted message is fetched and dispatched by hand. DispatchMessageA calls the procedure
  // directly, without running the chain.
  PostMessageA(window, kWatchedPing, 1, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_EQ(WhoSaw(kWatchedPing), (std::vector<std::string>{"procedure"}));
}

TEST_F(CallWndProcHooks, DestroyingAWindowPassesItsLastMessageThroughTheChain) {
  // Created directly rather than through ScopedWindow, because the test destroys it itself.
  HWND window = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  gSeen.clear();
  DestroyWindow(window);
  EXPECT_EQ(WhoSaw(WM_NCDESTROY), (std::vector<std::string>{"newer", "older", "procedure"}));
}

TEST_F(CallWndProcHooks, MessageSentFromAnotherThreadPassesTheReceiversChain) {
  ScopedWindow window(class_);
  gSeen.clear();
  std::atomic<bool> done{false};
  std::atomic<LRESULT> answer{0};
  const HWND target = window;
  // The sender blocks in SendMessageA. The loop below relies on PeekMessageA, here with
  // PM_NOREMOVE, running the pending send on this thread.
  std::thread sender([&] {
    answer = SendMessageA(target, kWatchedPing, 7, 0);
    done = true;
  });
  MSG msg;
  while (!done) {
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(1);
  }
  sender.join();
  EXPECT_EQ(answer.load(), 8);
  ASSERT_EQ(WhoSaw(kWatchedPing), (std::vector<std::string>{"newer", "older", "procedure"}));
  for (const Seen& seen : gSeen) {
    // The hooks and the procedure all ran on the receiving thread. The hooks' flag is 0 because
    // another thread sent the message.
    EXPECT_EQ(seen.threadId, GetCurrentThreadId());
    if (seen.who != "procedure") {
      EXPECT_EQ(seen.sentByThisThread, 0u);
    }
  }
}

TEST_F(CallWndProcHooks, OtherThreadsChainsAndMessageHooksSeeNothing) {
  // Removes this thread's two hooks, so that only the watcher thread's hook exists.
  UnhookWindowsHookEx(gOlder);
  UnhookWindowsHookEx(gNewer);
  std::atomic<int> messageHookCalls{0};
  // The hook lambda captures nothing, so it can convert to HOOKPROC. It reaches the counter
  // through this static pointer.
  static std::atomic<int>* calls = &messageHookCalls;
  HHOOK messageHook = SetWindowsHookExA(
      WH_GETMESSAGE,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        ++*calls;
        return CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  std::promise<void> hooked;
  std::promise<void> finish;
  std::thread watcher([&] {
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, OlderHook, nullptr, GetCurrentThreadId());
    hooked.set_value();
    finish.get_future().wait();
    UnhookWindowsHookEx(hook);
  });
  // Waits until the watcher's hook is installed before sending.
  hooked.get_future().wait();
  ScopedWindow window(class_);
  gSeen.clear();
  SendMessageA(window, kWatchedPing, 1, 0);
  finish.set_value();
  watcher.join();
  UnhookWindowsHookEx(messageHook);
  EXPECT_EQ(WhoSaw(kWatchedPing), (std::vector<std::string>{"procedure"}));
  // A sent message never passes this thread's WH_GETMESSAGE hook.
  EXPECT_EQ(messageHookCalls.load(), 0);
}

}  // namespace
}  // namespace platform::user::test

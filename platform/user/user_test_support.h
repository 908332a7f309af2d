// Fixtures shared by the window manager's tests: a window procedure that
// records what it receives, classes and windows that clean up after
// themselves, and the manual clock.
#pragma once

#include <ucontext.h>

#include <future>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/clock.h"
#include "win/kernel.h"
#include "win/user.h"
#include "platform/lock_order.h"

namespace platform::user::test {

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD threadId;
  bool inSendMessage;
};

// Everything RecordingProcedure saw, from any thread.
class ReceivedLog {
 public:
  static void Add(const Received& received) {
    std::lock_guard lock(Mutex());
    Entries().push_back(received);
  }
  static std::vector<Received> Take() {
    std::lock_guard lock(Mutex());
    return std::exchange(Entries(), {});
  }
  // The messages one window received, in order.
  static std::vector<UINT> MessagesOf(const std::vector<Received>& log, HWND window) {
    std::vector<UINT> messages;
    for (const Received& received : log) {
      if (received.window == window) messages.push_back(received.message);
    }
    return messages;
  }

 private:
  static platform::RankedMutex& Mutex() {
    static platform::RankedMutex mutex{platform::LockRank::kTestRecords};
    return mutex;
  }
  static std::vector<Received>& Entries() {
    static std::vector<Received> entries;
    return entries;
  }
};

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ReceivedLog::Add({window, message, wParam, lParam, GetCurrentThreadId(), InSendMessage() != FALSE});
  return DefWindowProcA(window, message, wParam, lParam);
}

class ScopedClass {
 public:
  explicit ScopedClass(std::string name, WNDPROC procedure = RecordingProcedure, UINT style = 0,
                       HINSTANCE instance = nullptr)
      : name_(std::move(name)), instance_(instance) {
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name_.c_str();
    atom_ = RegisterClassA(&windowClass);
  }
  ~ScopedClass() {
    if (atom_ != 0) UnregisterClassA(name_.c_str(), instance_);
  }
  ScopedClass(const ScopedClass&) = delete;
  ScopedClass& operator=(const ScopedClass&) = delete;

  const char* name() const { return name_.c_str(); }
  ATOM atom() const { return atom_; }

 private:
  std::string name_;
  HINSTANCE instance_;
  ATOM atom_ = 0;
};

// Destroys the window when the test is done with it, if it still exists.
class ScopedWindow {
 public:
  explicit ScopedWindow(HWND window) : window_(window) {}
  ScopedWindow(const ScopedClass& windowClass, const char* title = "", DWORD style = WS_POPUP,
               HWND parent = nullptr)
      : window_(CreateWindowExA(0, windowClass.name(), title, style, 0, 0, 100, 80, parent, nullptr, nullptr,
                                nullptr)) {}
  ~ScopedWindow() {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  HWND get() const { return window_; }
  operator HWND() const { return window_; }

 private:
  HWND window_;
};

// A window made by a thread that keeps it (without looking at its queue)
// until this object goes.
class WindowOnAnotherThread {
 public:
  explicit WindowOnAnotherThread(const char* className) {
    std::promise<HWND> made;
    thread_ = std::thread([this, &made, className] {
      made.set_value(
          CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
      finish_.get_future().wait();
    });
    window_ = made.get_future().get();
    threadId_ = GetWindowThreadProcessId(window_, nullptr);
  }
  ~WindowOnAnotherThread() {
    finish_.set_value();
    thread_.join();
  }
  WindowOnAnotherThread(const WindowOnAnotherThread&) = delete;
  WindowOnAnotherThread& operator=(const WindowOnAnotherThread&) = delete;

  HWND window() const { return window_; }
  DWORD threadId() const { return threadId_; }

 private:
  std::promise<void> finish_;
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

class ManualClock {
 public:
  explicit ManualClock(std::uint32_t startMs = 100000) { platform::test_hooks::UseManualClock(startMs); }
  ~ManualClock() { platform::test_hooks::UseRealClock(); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(std::uint32_t ms) { platform::test_hooks::AdvanceClock(ms); }
};

// Removes whatever the calling thread has queued. WM_PAINT stays until the
// window is validated, so pending painting is validated instead.
inline void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
  }
}

// Runs the call on a stack of its own, as a cooperative thread does.
template <typename Call>
void OnAnotherStack(Call call) {
  static Call* pending = nullptr;
  static ucontext_t caller;
  static ucontext_t callee;
  pending = &call;
  std::vector<char> stack(512 * 1024);
  getcontext(&callee);
  callee.uc_stack.ss_sp = stack.data();
  callee.uc_stack.ss_size = stack.size();
  callee.uc_link = &caller;
  makecontext(&callee, [] { (*pending)(); }, 0);
  swapcontext(&caller, &callee);
}

}  // namespace platform::user::test

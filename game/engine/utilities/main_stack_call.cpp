/*
 * Runs work on the main thread when called from another thread. It posts a message to a hidden
 * popup window, carrying a heap-held shared pointer to the call. The window procedure runs the
 * work only on the main stack, then marks the call done. The caller sleeps in 10 ms steps until
 * the call is done or shutdown begins. It runs the work inline when already on the main stack or
 * when registration, window creation or posting fails.
 */
#include "utilities/main_stack_call.h"

#include <memory>

#include "os/threads/os_threads.h"
#include "win/kernel.h"
#include "win/user.h"

namespace game {
namespace {

constexpr char kWindowClass[] = "VelmorMainStackCall";
constexpr UINT kRunMessage = WM_USER + 1;
constexpr std::int32_t kWaitStepMs = 10;

struct Call {
  std::function<void()> work;
  bool done = false;
};

bool OnMainStack() {
  OsThread* current = osGetCurrentThread();
  // With no current thread object, the caller counts as the main stack.
  return current == nullptr || current == osGetMainThread();
}

LRESULT HandOverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunMessage) return DefWindowProcA(window, message, wParam, lParam);
  // A cooperative thread that takes messages itself may have dispatched it:
  // it goes round again for the main thread.
  if (!OnMainStack()) {
    PostMessageA(window, kRunMessage, wParam, lParam);
    return 0;
  }
  // Takes over the heap pointer so it is deleted after the call. Any exception is swallowed so
  // that done is still set.
  std::unique_ptr<std::shared_ptr<Call>> held(reinterpret_cast<std::shared_ptr<Call>*>(lParam));
  Call& call = **held;
  try {
    call.work();
  } catch (...) {
  }
  call.done = true;
  return 0;
}

bool RegisterHandOverClass() {
  // Registration is tried once. A failure is remembered, and every later call then runs the work
  // inline.
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HandOverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered;
}

}  // namespace

void RunOnMainStack(const std::function<void()>& work) {
  if (OnMainStack() || !RegisterHandOverClass()) {
    work();
    return;
  }
  HWND window =
      CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) {
    work();
    return;
  }
  // Shared ownership keeps the call alive for the handler even if the caller stops waiting because
  // of shutdown.
  auto call = std::make_shared<Call>();
  call->work = work;
  auto* held = new std::shared_ptr<Call>(call);
  if (PostMessageA(window, kRunMessage, 0, reinterpret_cast<LPARAM>(held)) == 0) {
    delete held;
    DestroyWindow(window);
    work();
    return;
  }
  while (!call->done && osIsShuttingDown() == 0) osSleep(kWaitStepMs);
  DestroyWindow(window);
}

}  // namespace game

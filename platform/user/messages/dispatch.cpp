// TranslateMessage and DispatchMessageA.
#include "common/trace.h"
#include "kernel/time/clock.h"
#include "user/messages/message_queue.h"
#include "user/messages/timers.h"
#include "win/kernel.h"

using namespace platform::user;

// WM_KEYDOWN and WM_SYSKEYDOWN may post a character message. Key-up messages report TRUE without
// posting anything.
BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      BYTE keyState[256];
      GetKeyboardState(keyState);
      WORD character = 0;
      // The scan code sits in bits 16 to 23 of lParam, so 0x001E0001 gives 0x1E.
      const UINT scanCode = static_cast<UINT>((msg->lParam >> 16) & 0xFF);
      // A message is posted only when ToAscii yields exactly one character.
      if (ToAscii(static_cast<UINT>(msg->wParam), scanCode, keyState, &character, 0) == 1) {
        const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
        // Posted at the front of the window's queue, so the next retrieval gets the character
        // ahead of messages already waiting.
        PostToWindowQueue(msg->hwnd, charMessage, character & 0xFF, msg->lParam, QueueEnd::kFront, -1, &msg->pt);
      }
      // Returns TRUE even when no character was produced.
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A WM_TIMER with nonzero lParam goes to the timer's procedure, never to the window. The result
  // is 0 whether or not a live timer matched.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a live timer's own procedure is called: a WM_TIMER posted with
    // any other value in lParam must not become a call through it.
    if (TIMERPROC procedure = LiveTimerProcedure(msg->hwnd, msg->wParam, msg->lParam)) {
      procedure(msg->hwnd, WM_TIMER, msg->wParam, platform::clock::NowMs());
    }
    return 0;
  }
  // Thread messages have no window to call.
  if (msg->hwnd == nullptr) return 0;
  VELMOR_TRACE_AT(platform::trace::kUser, "dispatch %p %04x %#zx %#zx", static_cast<void*>(msg->hwnd), msg->message,
                  static_cast<std::size_t>(msg->wParam), static_cast<std::size_t>(msg->lParam));
  // Only the calling thread's own windows are dispatched.
  if (!IsOwnedByCallingThread(msg->hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

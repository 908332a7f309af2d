/*
 * Decides, as a mouse message is taken from the queue, whether it reaches the program. FactsFor
 * reads the capture, the window's top-level window and whether that window is active, all under
 * the window manager's lock. MouseInputArrives then sends WM_MOUSEACTIVATE and WM_SETCURSOR with
 * the lock released.
 */
#include "user/input/mouse_arrival.h"

#include "user/input/desktop_input.h"
#include "user/windows/user_state.h"

namespace platform::user {
namespace {

// Takes every message from WM_MOUSEMOVE to WM_MBUTTONDBLCLK as a mouse message.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

bool IsPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

struct PointerFacts {
  bool captured = false;
  HWND topLevel = nullptr;
  bool topLevelActive = false;
};

PointerFacts FactsFor(HWND window) {
  std::lock_guard lock(State().mutex);
  PointerFacts facts;
  const ThreadQueue& queue = CurrentQueue();
  // A capture handle whose window is gone counts as no capture.
  facts.captured = queue.capture != nullptr && FindWindowRecord(queue.capture) != nullptr;
  facts.topLevel = TopLevelOf(window);
  facts.topLevelActive = facts.topLevel != nullptr && queue.active == facts.topLevel;
  return facts;
}

}  // namespace

bool MouseInputArrives(const MSG& msg) {
  if (!IsMouseMessage(msg.message) || msg.hwnd == nullptr) return true;
  const PointerFacts facts = FactsFor(msg.hwnd);
  // A window holding the capture gets the mouse as it is: the pointer over
  // it is its own business.
  if (facts.captured || facts.topLevel == nullptr) return true;
  // HTCLIENT goes in the low word and the mouse message in the high word.
  const LPARAM where = MAKELONG(HTCLIENT, static_cast<WORD>(msg.message));
  if (IsPress(msg.message) && !facts.topLevelActive) {
    const LRESULT answer =
        SendMessageA(msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(facts.topLevel), where);
    const bool activates = answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT;
    // The top-level window may be gone once the WM_MOUSEACTIVATE handler has run.
    if (activates && IsWindow(facts.topLevel)) ActivateWindow(facts.topLevel);
    // Only the two eat answers drop the press; activation has already been decided.
    if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return false;
  }
  if (IsWindow(msg.hwnd)) SendMessageA(msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg.hwnd), where);
  return true;
}

}  // namespace platform::user

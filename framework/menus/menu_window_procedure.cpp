// The popup menu window's procedure: its mouse keeps to it while pressed,
// its commands and system keys go on to the frame window, which turns them
// into engine events, and Ctrl+space hides it.
#include "menus/menu_bar.h"
#include "os/input/key_event.h"
#include "win/user.h"
#include "window/window.h"

namespace {

TMenuBar* MenuBarOf(HWND window) { return reinterpret_cast<TMenuBar*>(GetWindowLongPtrA(window, 0)); }

// The frame window the popup belongs to.
HWND FrameOf(HWND window) {
  TMenuBar* menuBar = MenuBarOf(window);
  TWindow* owner = menuBar != nullptr ? menuBar->GetOwner() : nullptr;
  if (owner != nullptr && owner->GetWin32Window() != nullptr) return owner->GetWin32Window();
  return GetParent(window);
}

}  // namespace

LRESULT MenuWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_COMMAND: {
      if (const HWND frame = FrameOf(window)) SendMessageA(frame, WM_COMMAND, wparam, lparam);
      if (wparam == SC_MOVE) return 0;
      return DefWindowProcA(window, message, wparam, lparam);
    }
    case WM_KEYDOWN: {
      // Shown, the popup has the keyboard: Ctrl+space must reach the menu
      // bar from here to hide it again.
      TMenuBar* menuBar = MenuBarOf(window);
      const KeyEvent key = KeyEvent::Translate(static_cast<UINT>(wparam), lparam);
      if (menuBar != nullptr && key.virtualKey == VK_SPACE && key.modifiers == kKeyModCtrl) {
        menuBar->TrackMouse(window, message, wparam, lparam);
        return 0;
      }
      return DefWindowProcA(window, message, wparam, lparam);
    }
    case WM_SYSKEYDOWN:
      if (const HWND frame = FrameOf(window)) SendMessageA(frame, message, wparam, lparam);
      return 0;
    case WM_SYSKEYUP: {
      TMenuBar* menuBar = MenuBarOf(window);
      const KeyEvent key = KeyEvent::Translate(static_cast<UINT>(wparam), lparam);
      if (menuBar != nullptr && menuBar->IsShown() != 0 && (key.virtualKey == 0 || key.virtualKey == VK_ESCAPE)) {
        menuBar->TrackMouse(window, message, wparam, lparam);
      } else {
        DefWindowProcA(window, message, wparam, lparam);
        if (const HWND frame = FrameOf(window)) SendMessageA(frame, message, wparam, lparam);
      }
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

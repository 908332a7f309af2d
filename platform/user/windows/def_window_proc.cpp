// DefWindowProcA and CallWindowProcA.
#include <algorithm>

#include "user/input/desktop_input.h"
#include "user/menus/menu_tracking.h"
#include "user/painting/paint.h"
#include "user/windows/names.h"
#include "user/windows/window_text.h"

using namespace platform::user;

namespace {

// A child window's parent is asked first about the pointer over the child.
HWND ParentOfChild(HWND window) {
  return (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window) : nullptr;
}

// The parent may set the cursor itself (TRUE ends it there); otherwise, over
// the client area, the window's class cursor is shown. FALSE even then, so
// that a child asking its parent still shows its own class cursor.
LRESULT DefaultSetCursor(HWND window, WPARAM wParam, LPARAM lParam) {
  if (HWND parent = ParentOfChild(window)) {
    if (SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != FALSE) return TRUE;
  }
  if (LOWORD(static_cast<DWORD_PTR>(lParam)) == HTCLIENT) {
    if (HCURSOR cursor = ClassCursorOf(window)) SetCursor(cursor);
  }
  return FALSE;
}

// The parent's answer stands when it gives one; otherwise the press
// activates and goes through.
LRESULT DefaultMouseActivate(HWND window, WPARAM wParam, LPARAM lParam) {
  if (HWND parent = ParentOfChild(window)) {
    if (const LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
  }
  return MA_ACTIVATE;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; DefaultMenuMessage(window, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create != nullptr && create->lpszName != nullptr && !IsIntegerAtom(create->lpszName)) {
        StoreWindowText(window, create->lpszName);
      }
      return TRUE;
    }
    case WM_SETTEXT:
      StoreWindowText(window, reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyWindowText(window, reinterpret_cast<LPSTR>(lParam),
                            static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF)));
    case WM_GETTEXTLENGTH:
      return WindowTextLength(window);
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETCURSOR:
      return DefaultSetCursor(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
      return DefaultMouseActivate(window, wParam, lParam);
    case WM_PAINT:
      return DefaultPaint(window);
    case WM_ERASEBKGND:
      return DefaultEraseBackground(window, reinterpret_cast<HDC>(wParam));
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

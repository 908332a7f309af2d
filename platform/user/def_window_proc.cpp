// DefWindowProcA and CallWindowProcA.
#include <algorithm>

#include "user/menu_tracking.h"
#include "user/names.h"
#include "user/paint.h"
#include "user/window_text.h"

using namespace platform::user;

// DefaultMenuMessage sees every message first; when it handles one, its result is returned and the
// switch is skipped.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; DefaultMenuMessage(window, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      // A title given as an integer atom is not stored as text.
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
      // A window procedure that must stay open has to handle WM_CLOSE itself rather than pass it
      // here.
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      return DefaultPaint(window);
    case WM_ERASEBKGND:
      return DefaultEraseBackground(window, reinterpret_cast<HDC>(wParam));
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure gives 0 and nothing is called.
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

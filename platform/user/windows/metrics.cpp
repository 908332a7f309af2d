// GetSystemMetrics and GetDoubleClickTime: the emulated display and the
// fixed values of a standard desktop of the time.
#include "gdi/display.h"
#include "win/user.h"

namespace {

constexpr UINT kDoubleClickMs = 500;

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return platform::gdi::ReadDisplayMode().width;
    case SM_CYSCREEN:
      return platform::gdi::ReadDisplayMode().height;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CYMENU:
      return 19;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_DEBUG:
      return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

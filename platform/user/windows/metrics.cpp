// GetSystemMetrics and GetDoubleClickTime: the emulated display and the
// fixed values of a standard desktop of the time.
#include "gdi/display.h"
#include "kernel/threads/thread_object.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr UINT kDoubleClickMs = 500;
// The key-repeat delay setting: 1 is 500 ms.
constexpr int kKeyboardDelaySetting = 1;

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return platform::gdi::ReadDisplayMode().width;
    case SM_CYSCREEN:
      return platform::gdi::ReadDisplayMode().height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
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

BOOL SystemParametersInfoA(UINT action, UINT, void* value, UINT) {
  if (action != SPI_GETKEYBOARDDELAY || value == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<int*>(value) = kKeyboardDelaySetting;
  return TRUE;
}

HDESK GetThreadDesktop(DWORD threadId) {
  // Every thread of the process shares the one desktop.
  static int desktop;
  return platform::kernel::IsLiveThreadId(threadId) ? reinterpret_cast<HDESK>(&desktop) : nullptr;
}

// Start-up and shutdown of the OS manager, its hidden window and message
// hook, and the activation state.
#include <cstring>

#include "os/os_state.h"
#include "platform/queue_look.h"
#include "win/winmm.h"
#include "os/threads/os_threads.h"
#include "os/threads/thread_lifecycle.h"

// Reset at each osInit, then filled by ProbeSystem and the start-up steps.
OsSystemInfo gOsSystemInfo;

namespace vorlak::os {

// Function-local static, built on first use, so hooks set before osInit find it. os_state.h shares
// it with the manager's other files.
OsState& State() {
  static OsState state;
  return state;
}

namespace {

// Control codes sent to the engine driver: the version query at open, and the page lock and unlock
// requests.
constexpr DWORD kDriverVersionCode = 1;
constexpr DWORD kDriverLockPagesCode = 0x10000;
constexpr DWORD kDriverUnlockPagesCode = 0x10001;

// WM_USER answers osGetThreadManagerVersion from any thread, and WM_USER + 1 returns the main
// window. WM_ACTIVATEAPP sets the active flag, and with it the activation hook, before default
// handling. WM_DESTROY is swallowed.
LRESULT HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      return 0;
    case WM_ACTIVATEAPP:
      osSetActive(wParam != 0 ? 1 : 0);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_USER:
      return kThreadManagerVersion;
    case WM_USER + 1:
      return reinterpret_cast<LRESULT>(osGetMainWindow());
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Sees every message the main thread retrieves, modal loops included, so
// idle tasks and cooperative threads keep running while a message box or
// menu is up. A look that must not yield (a library clearing its own
// wake-ups, its lock held) runs neither: another cooperative thread would
// run inside that library's lock, and the other Windows threads' calls
// would take locks that go before it.
LRESULT MessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // For WH_GETMESSAGE, lParam points at the retrieved MSG and wParam says whether it was removed.
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && msg != nullptr) {
    // Checked before the yield test, so a removed WM_NULL thread message is reported even when the
    // look may not yield.
    if (wParam == PM_REMOVE && msg->hwnd == nullptr && msg->message == WM_NULL) osWakeMessageTaken();
    if (platformQueueLookMayYield() == 0) return CallNextHookEx(State().messageHook, code, wParam, lParam);
    osPumpDeferredCalls();
    const std::uint32_t now = osGetTime();
    // The idle timer's own WM_TIMER runs the tasks with flag 1. Any other message runs them only
    // when some are due, with flag 0.
    if (msg->message == WM_TIMER && msg->wParam == kIdleTimerId)
      osRunIdleTasks(now, 1);
    else if (IdleTasksDue(now))
      osRunIdleTasks(now, 0);
    // Time is read again, because the deferred calls and tasks above take time of their own.
    RearmIdleTimer(osGetTime());
  }
  return CallNextHookEx(State().messageHook, code, wParam, lParam);
}

// Only Windows 4.00 that is not NT tries the driver; 4.10 and NT skip it. On a failed open the
// driver stays null, and page locking then does nothing. The version stays 0 if the query writes
// nothing.
void OpenEngineDriver(OsState& state) {
  state.driver = nullptr;
  state.driverVersion = 0;
  if (gOsSystemInfo.windowsVersion != 0x0400 || gOsSystemInfo.ntFlag != 0) return;
  HANDLE driver = CreateFileA("\\\\.\\VORLAK95.VXD", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (driver == INVALID_HANDLE_VALUE) return;
  std::uint16_t version = 0;
  DWORD returned = 0;
  DeviceIoControl(driver, kDriverVersionCode, nullptr, 0, &version, sizeof version, &returned, nullptr);
  state.driver = driver;
  state.driverVersion = version;
}

// Every path clears the error and returns 0, whether or not a driver is open or the request
// succeeds.
OsErr DriverPages(DWORD code, void* address, std::uint32_t length) {
  OsState& state = State();
  if (state.driver == nullptr) return SetError(0);
  // The driver takes a 32-bit address: the record it was built for.
  std::uint32_t request[2] = {static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)), length};
  DWORD returned = 0;
  DeviceIoControl(state.driver, code, request, sizeof request, nullptr, 0, &returned, nullptr);
  return SetError(0);
}

}  // namespace
}  // namespace vorlak::os

using vorlak::os::OsState;
using vorlak::os::SetError;
using vorlak::os::State;

// Steps run in a fixed order: reset, probe, window, message hook, threads, driver, MMX library,
// activation. Each failure undoes the earlier steps in reverse before returning.
OsErr osInit(HINSTANCE instance) {
  OsState& state = State();
  // Started already: a second window and hook would outlive the one stop.
  if (state.initialised) return SetError(0);
  // A client may set its hook before start-up; it hears of the start too.
  const OsActivateHook activateHook = state.activateHook;
  state = OsState{};
  state.activateHook = activateHook;
  // Cleared before probing, so a failed start leaves no fields from an earlier run.
  gOsSystemInfo = OsSystemInfo{};

  // Fails before any window exists, so there is nothing to undo.
  if (!vorlak::os::ProbeSystem()) return SetError(kOsErrStartupFailed);

  gOsSystemInfo.instance = instance;
  gOsSystemInfo.mainThreadId = GetCurrentThreadId();

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = vorlak::os::HiddenWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kOsWindowClassName;
  RegisterClassA(&windowClass);
  // The title equals the class name, which is what FindOsWindow matches. The window is a
  // zero-sized popup that is never shown.
  HWND window = CreateWindowExA(0, kOsWindowClassName, kOsWindowClassName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) {
    UnregisterClassA(kOsWindowClassName, instance);
    return SetError(kOsErrStartupFailed);
  }
  gOsSystemInfo.hiddenWindow = window;

  // Hooks only the main thread's queue.
  state.messageHook = SetWindowsHookExA(WH_GETMESSAGE, vorlak::os::MessageHook, instance, gOsSystemInfo.mainThreadId);
  if (state.messageHook == nullptr) {
    DestroyWindow(window);
    UnregisterClassA(kOsWindowClassName, instance);
    gOsSystemInfo.hiddenWindow = nullptr;
    return SetError(kOsErrStartupFailed);
  }

  if (OsErr threadError = osInitThreads(); threadError != 0) {
    UnhookWindowsHookEx(state.messageHook);
    state.messageHook = nullptr;
    DestroyWindow(window);
    UnregisterClassA(kOsWindowClassName, instance);
    gOsSystemInfo.hiddenWindow = nullptr;
    return SetError(threadError);
  }

  vorlak::os::OpenEngineDriver(state);

  if (gOsSystemInfo.mmxPresent != 0) {
    // Optional: the mixer's MMX kernels; absent is no failure.
    gOsSystemInfo.mmxLibrary = LoadLibraryA("VORLAK32.MMX");
  }

  // Set before activation, so the osTerm on the failure path below runs the full teardown instead
  // of returning early.
  state.initialised = true;
  // The state was just reset to inactive, so the hook hears (0, 1). If it raises, osTerm calls it
  // again going back to 0.
  if (OsErr error = osSetActive(1); error != 0) {
    osTerm();
    return SetError(error);
  }
  return SetError(0);
}

// The order is fixed: locks, then inactive (the hook is told), threads, idle tasks, message hook,
// window, class. Returns 0 and leaves lastError as it is; when not started, it does nothing.
OsErr osTerm() {
  OsState& state = State();
  if (!state.initialised) return 0;
  osEnterAllDeferLocks();
  osSetActive(0);
  osTermThreads();
  vorlak::os::RemoveAllIdleTasks();
  UnhookWindowsHookEx(state.messageHook);
  state.messageHook = nullptr;
  DestroyWindow(gOsSystemInfo.hiddenWindow);
  gOsSystemInfo.hiddenWindow = nullptr;
  UnregisterClassA(kOsWindowClassName, gOsSystemInfo.instance);
  state.initialised = false;
  // The driver and the MMX library live until the process ends.
  return 0;
}

OsErr osGetError() { return State().lastError; }

std::uint32_t osGetTime() { return timeGetTime(); }

// Any non-zero flag counts as 1. An unchanged state calls no hook. The new state is stored before
// the hook runs, so it stands even when the hook raises.
OsErr osSetActive(int flag) {
  OsState& state = State();
  const std::uint16_t active = flag != 0 ? 1 : 0;
  if (active == state.active) return SetError(0);
  const std::uint16_t previous = state.active;
  state.active = active;
  if (state.activateHook != nullptr) {
    try {
      state.activateHook(previous, active);
    } catch (...) {
      return SetError(kErrCallbackRaised);
    }
  }
  return SetError(0);
}

std::uint16_t osIsActive() { return State().active; }

// Works before start-up; osInit keeps the hook it finds.
OsActivateHook osSetActivateHook(OsActivateHook hook) {
  OsActivateHook previous = State().activateHook;
  State().activateHook = hook;
  return previous;
}

// Sets the error on every call, to kOsErrNoMainWindow when none is set and to 0 otherwise.
HWND osGetMainWindow() {
  HWND window = State().mainWindow;
  SetError(window == nullptr ? kOsErrNoMainWindow : 0);
  return window;
}

void osSetMainWindow(HWND window) { State().mainWindow = window; }

HINSTANCE osGetInstance() { return gOsSystemInfo.instance; }

namespace {

struct VersionSearch {
  HWND window = nullptr;
};

// Matches by title, reading at most 64 characters. Returning FALSE stops the enumeration at the
// first match.
BOOL FindOsWindow(HWND window, LPARAM param) {
  char title[65] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(title, kOsWindowClassName) != 0) return TRUE;
  reinterpret_cast<VersionSearch*>(param)->window = window;
  return FALSE;
}

}  // namespace

// Finds the hidden window among the thread's windows and asks it for the version. A thread without
// one gives 0.
std::uint32_t osGetThreadManagerVersion(DWORD threadId) {
  VersionSearch search;
  EnumThreadWindows(threadId, FindOsWindow, reinterpret_cast<LPARAM>(&search));
  if (search.window == nullptr) return 0;
  return static_cast<std::uint32_t>(SendMessageA(search.window, WM_USER, 0, 0));
}

// Pointers pass through unchanged, and unmapping has nothing to undo.
void* osMapPointer(void* pointer) {
  SetError(0);
  return pointer;
}

OsErr osUnmapPointer(void*) { return 0; }

OsErr osLockPages(void* address, std::uint32_t length) {
  return vorlak::os::DriverPages(vorlak::os::kDriverLockPagesCode, address, length);
}

OsErr osUnlockPages(void* address, std::uint32_t length) {
  return vorlak::os::DriverPages(vorlak::os::kDriverUnlockPagesCode, address, length);
}

// The GCC builtins with full ordering. Increment and decrement return the new value; exchange
// returns the old one.
std::int32_t osAtomicIncrement(std::int32_t* counter) { return __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST); }
std::int32_t osAtomicDecrement(std::int32_t* counter) { return __atomic_sub_fetch(counter, 1, __ATOMIC_SEQ_CST); }
std::int32_t osAtomicExchange(std::int32_t* counter, std::int32_t value) {
  return __atomic_exchange_n(counter, value, __ATOMIC_SEQ_CST);
}

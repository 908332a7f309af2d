// The generic desktop: which driver shows the windows, which thread owns
// the desktop, which windows have desktop windows.
#include "desktop/desktop.h"
#include "desktop/desktop_identity.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include "common/driver_table.h"
#include "common/environment.h"
#include "platform/lock_order.h"
#include "common/trace.h"
#include "desktop/cursor.h"
#include "desktop/desktop_driver.h"
#include "desktop/display_loss.h"
#include "desktop/frame_record.h"
#include "desktop/present.h"
#include "desktop/session_end.h"
#include "desktop/wake_relay.h"
#include "platform/testing/desktop.h"
#include "user/input/desktop_input.h"
#include "user/messages/modal_loop.h"
#include "win/kernel.h"

namespace platform::desktop {
namespace {

struct Desktop {
  RankedMutex startMutex{LockRank::kDesktopStart};
  std::atomic<DWORD> thread{0};
  // The driver in use; chosen when the desktop opens (or by a test).
  std::atomic<const DesktopDriver*> driver{nullptr};
  // Whether the driver in use was started on the desktop thread.
  bool started = false;
  // The real desktop would not open, so the null one stands in.
  std::atomic<bool> fellBack{false};
  // The desktop could not show a window of the program.
  std::atomic<bool> cannotShow{false};
  // Used on the desktop thread only.
  std::unordered_set<HWND> shown;
};

Desktop& TheDesktop() {
  static Desktop* desktop = new Desktop;
  return *desktop;
}

bool NoDisplayToOpen() { return NamedDisplay("DISPLAY") == nullptr && NamedDisplay("WAYLAND_DISPLAY") == nullptr; }

// Running without a screen was chosen: nothing is to be seen.
bool NoScreenChosen() { return EnvironmentIs("VELMOR_HEADLESS", "1") || EnvironmentIs("SDL_VIDEODRIVER", "dummy"); }

// No real desktop is used: none was chosen, or none is named. Without a
// screen chosen, a program that finds no display named has none to show
// on (RealDisplayMode) and ends, rather than run on unseen.
bool HeadlessByEnvironment() { return NoScreenChosen() || NoDisplayToOpen(); }

void SayNoDisplayIsNamed() {
  std::fprintf(stderr,
               "%s: no display is named (DISPLAY and WAYLAND_DISPLAY are unset or empty), so nothing could be "
               "seen; run it in an X or Wayland session, or set VELMOR_HEADLESS=1 to run it without a screen\n",
               program_invocation_short_name);
}

// The SDL driver as the core calls it: completed from the null driver, or
// the null driver itself when the SDL driver's table is of another version.
const DesktopDriver& UsableSdlDriver() {
  static const DesktopDriver* const usable = []() -> const DesktopDriver* {
    static DesktopDriver completed = SdlDesktopDriver();
    if (CompleteDriver(completed)) return &completed;
    VELMOR_TRACE_AT(trace::kDesktop, "the sdl desktop driver is of another version; the null desktop stands in");
    return &NullDesktopDriver();
  }();
  return *usable;
}

const DesktopDriver& ChosenDriver(Desktop& desktop) {
  if (const DesktopDriver* driver = desktop.driver.load()) return *driver;
  const DesktopDriver& chosen = HeadlessByEnvironment() ? NullDesktopDriver() : UsableSdlDriver();
  desktop.driver.store(&chosen);
  return chosen;
}

// With startMutex held, on the desktop thread: starts the driver in use,
// the null one in its place when it cannot.
void StartDriver(Desktop& desktop) {
  if (desktop.started) return;
  const DesktopDriver& driver = ChosenDriver(desktop);
  if (!driver.start()) {
    // The display the environment names could not be opened now: it went
    // away since the program found it, and nothing could be seen. Without
    // one chosen, the program would run on unseen.
    if (!HeadlessByEnvironment()) DisplayLost();
    // No desktop could be opened: run on without one.
    VELMOR_TRACE_AT(trace::kDesktop, "the %s desktop did not open; the null desktop stands in", driver.name);
    desktop.fellBack.store(true);
    desktop.driver.store(&NullDesktopDriver());
    NullDesktopDriver().start();
  }
  desktop.started = true;
  NoteDesktopProcess();
  StartWakeRelay();
  ListenForSessionEnd();
  VELMOR_TRACE_AT(trace::kDesktop, "%s desktop open", desktop.driver.load()->name);
}

// Opens the desktop on the calling thread unless another thread has it.
bool DesktopOnThisThread() {
  if (IsDisplayLost()) return false;
  Desktop& desktop = TheDesktop();
  const DWORD self = GetCurrentThreadId();
  const DWORD owner = desktop.thread.load(std::memory_order_acquire);
  if (owner != 0 && owner != self) return false;
  std::lock_guard lock(desktop.startMutex);
  if (desktop.thread.load() != 0 && desktop.thread.load() != self) return false;
  StartDriver(desktop);
  desktop.thread.store(self, std::memory_order_release);
  return true;
}

const DesktopDriver& Driver() { return *TheDesktop().driver.load(std::memory_order_acquire); }

}  // namespace

const char* NamedDisplay(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

const DesktopDriver& ActiveDriver() { return Driver(); }

bool CompleteDriver(DesktopDriver& driver) {
  return CompleteDriverTable(driver, NullDesktopDriver(), kDesktopDriverVersion, kDesktopDriverCalls);
}

DWORD DesktopThreadId() { return TheDesktop().thread.load(std::memory_order_acquire); }

bool IsDesktopThread() {
  const DWORD owner = TheDesktop().thread.load(std::memory_order_acquire);
  const bool owns = owner != 0 && owner == GetCurrentThreadId();
  // A display that went away is called no more: nothing is the desktop's.
  // When another thread met the loss, the thread that shows the windows
  // makes the program's last call at its first look at the desktop after.
  if (IsDisplayLost()) {
    if (owns) TakeOverLastCall();
    return false;
  }
  return owns;
}

bool IsShown(HWND window) { return IsDesktopThread() && TheDesktop().shown.count(window) != 0; }

bool ShowTopLevel(HWND window, const char* title, int width, int height) {
  if (!DesktopOnThisThread()) return true;
  Desktop& desktop = TheDesktop();
  VELMOR_TRACE_AT(trace::kDesktop, "show %p \"%s\" %d x %d", static_cast<void*>(window), title, width, height);
  const bool shown = Driver().show(window, title, std::max(width, 1), std::max(height, 1));
  if (shown) {
    desktop.shown.insert(window);
  } else {
    VELMOR_TRACE_AT(trace::kDesktop, "the %s desktop cannot show %p", Driver().name, static_cast<void*>(window));
    desktop.shown.erase(window);
    desktop.cannotShow.store(true);
  }
  ForgetPresented(window);
  return shown;
}

void HideTopLevel(HWND window) {
  if (!IsShown(window)) return;
  TheDesktop().shown.erase(window);
  VELMOR_TRACE_AT(trace::kDesktop, "hide %p", static_cast<void*>(window));
  Driver().hide(window);
  ForgetPresented(window);
  ForgetRecordedFrame(window);
}

void SetTopLevelTitle(HWND window, const char* title) {
  if (IsShown(window)) Driver().setTitle(window, title);
}

void SetTopLevelSize(HWND window, int width, int height) {
  if (!IsShown(window)) return;
  Driver().setSize(window, std::max(width, 1), std::max(height, 1));
  ForgetPresented(window);
}

bool PumpsOnThisThread() { return IsDesktopThread() && !TheDesktop().shown.empty(); }

namespace {

// Whether the session's end is being asked of the windows now: the answer
// may show a box, whose modal loop looks at the desktop again.
thread_local bool tAskingSessionEnd = false;

// Takes the desktop's events and a session's end into the windows' queue
// and procedures. Only the thread's own context does: a cooperative thread
// switched in by hand that looks at its messages (a script waiting for its
// movie) would otherwise have the program activated, deactivated or asked
// to end from inside its wait, where no dialog can run. What comes
// meanwhile waits in the driver until the thread's own context looks.
bool TakeDesktopEvents() {
  if (!platform::user::OnThreadsOwnStack()) return false;
  Driver().pumpEvents();
  // A request that comes while the windows are being asked waits until
  // they have answered.
  if (!tAskingSessionEnd && TakeSessionEndRequest()) {
    tAskingSessionEnd = true;
    platform::user::EndSession();
    SessionEndAnswered();
    tAskingSessionEnd = false;
  }
  return true;
}

}  // namespace

bool ServiceDesktop(DesktopEvents events) {
  // Asked on every look: which thread this is is checked once (the desktop
  // thread, once set, stays).
  if (!PumpsOnThisThread()) return false;
  const bool pumped = events == DesktopEvents::kTake && TakeDesktopEvents();
  PresentChangedWindowsOnDesktopThread();
  SyncCursorOnDesktopThread();
  return pumped;
}

bool WaitForDesktopEvents(std::optional<std::uint32_t> timeoutMs) {
  if (!IsDesktopThread()) return false;
  const auto limit = static_cast<int>(std::min<std::uint32_t>(timeoutMs.value_or(0), INT32_MAX));
  return Driver().waitForEvents(timeoutMs ? limit : -1);
}

void WakeDesktopWait() {
  if (const DesktopDriver* driver = TheDesktop().driver.load(std::memory_order_acquire)) driver->wakeWait();
}

void WakeDesktopThread() {
  if (const DWORD owner = TheDesktop().thread.load(std::memory_order_acquire); owner != 0)
    platform::user::WakeThreadQueue(owner);
}

bool CannotShowWindows() { return TheDesktop().cannotShow.load(); }

bool RealDisplayMode(int* width, int* height, int* bitsPerPixel) {
  struct Mode {
    int width = 0;
    int height = 0;
    int bits = 0;
  };
  static const Mode mode = [] {
    Mode m;
    if (!NoScreenChosen() && NoDisplayToOpen()) {
      SayNoDisplayIsNamed();
      return m;
    }
    const DesktopDriver& driver = HeadlessByEnvironment() ? NullDesktopDriver() : UsableSdlDriver();
    if (!driver.displayMode(&m.width, &m.height, &m.bits)) m = Mode{};
    return m;
  }();
  if (mode.width <= 0) return false;
  *width = mode.width;
  *height = mode.height;
  *bitsPerPixel = mode.bits;
  return true;
}

bool DisplayUnreachable() {
  int width = 0;
  int height = 0;
  int bits = 0;
  return !NoScreenChosen() && !RealDisplayMode(&width, &height, &bits);
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  Desktop& desktop = TheDesktop();
  const DesktopDriver* driver = desktop.driver.load();
  if (driver == nullptr) {
    // A box before any window was shown: the desktop's choice stands
    // without opening it on this thread.
    std::lock_guard lock(desktop.startMutex);
    driver = &ChosenDriver(desktop);
  }
  return driver->messageBox(owner, text, caption, type);
}

int AnswerWithoutShowing(HWND owner, const char* text, const char* caption, UINT type) {
  Desktop& desktop = TheDesktop();
  const DesktopDriver* driver = desktop.driver.load();
  if (driver == nullptr) {
    std::lock_guard lock(desktop.startMutex);
    driver = &ChosenDriver(desktop);
  }
  return driver == &NullDesktopDriver() ? driver->messageBox(owner, text, caption, type) : 0;
}

bool CancelsFileDialogs() {
  Desktop& desktop = TheDesktop();
  const DesktopDriver* driver = desktop.driver.load();
  if (driver == nullptr) {
    std::lock_guard lock(desktop.startMutex);
    driver = &ChosenDriver(desktop);
  }
  return driver == &NullDesktopDriver() && !NullDesktopAnswersByInput();
}

std::string DesktopIdentity() {
  if (HeadlessByEnvironment()) return "headless";
  const char* x = NamedDisplay("DISPLAY");
  const char* wayland = NamedDisplay("WAYLAND_DISPLAY");
  std::string name;
  if (wayland != nullptr && (x == nullptr || EnvironmentIs("SDL_VIDEODRIVER", "wayland"))) {
    name = std::string("wayland-") + wayland;
  } else {
    name = std::string("x") + x;
    // The screen number names a screen of the same display.
    const std::size_t colon = name.rfind(':');
    const std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) name.erase(dot);
  }
  for (char& c : name) {
    if (c == '/' || c == '.') c = '_';
  }
  return name;
}

}  // namespace platform::desktop

namespace platform::test_hooks {

bool IsHeadless() {
  auto& desktop = desktop::TheDesktop();
  const desktop::DesktopDriver* driver = desktop.driver.load();
  return desktop::HeadlessByEnvironment() || desktop.fellBack.load() || driver == &desktop::NullDesktopDriver();
}

bool UseDesktopDriver(const std::string& name) {
  const desktop::DesktopDriver* wanted = nullptr;
  for (const desktop::DesktopDriver* driver : {&desktop::NullDesktopDriver(), &desktop::UsableSdlDriver()}) {
    if (name == driver->name) wanted = driver;
  }
  auto& desktop = desktop::TheDesktop();
  std::lock_guard lock(desktop.startMutex);
  const DWORD owner = desktop.thread.load();
  if (wanted == nullptr || (owner != 0 && owner != GetCurrentThreadId()) || !desktop.shown.empty()) return false;
  if (desktop.driver.load() == wanted) return true;
  desktop.driver.store(wanted);
  desktop.started = false;
  desktop.fellBack.store(false);
  // Started now on a desktop thread that has one, so that a driver that
  // cannot start falls back at once.
  if (owner != 0) desktop::StartDriver(desktop);
  return desktop.driver.load() == wanted;
}

bool ShownOnDesktop(HWND__* window) { return desktop::IsShown(window); }

}  // namespace platform::test_hooks

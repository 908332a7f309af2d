// One desktop backend, as a table of calls, one table per backend: the SDL
// driver (platform/sdl/) and the null driver (null_driver.cpp). The generic
// core (desktop.cpp) picks one when the desktop opens and calls it on the
// desktop thread only. A driver fills the calls it supports and leaves the
// rest null; the core fills those with the null driver's (CompleteDriver,
// through common/driver_table.h), and uses no driver built against another
// version of the table. A driver knows windows by their HWND and keeps its
// own record of the desktop window behind each; it reports what happens on
// the desktop through desktop_events.h.
#pragma once

#include <cstdint>
#include <tuple>

#include "desktop/cursor.h"
#include "win/user.h"

namespace platform::desktop {

// A window's composed frame: 0x00RRGGBB values, top row first.
struct Frame {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
  // One flag a row: whether it may differ from the frame last presented to
  // the window; null when any row may. A driver that keeps what it drew may
  // draw only the flagged rows again.
  const std::uint8_t* changedRows = nullptr;
};

// Where the frame goes in the desktop window, scaled to this size; the rest
// of the desktop window is black.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The layout of DesktopDriver; a driver says which it was built against.
inline constexpr int kDesktopDriverVersion = 4;

struct DesktopDriver {
  int version = 0;  // kDesktopDriverVersion
  const char* name = nullptr;
  // Opens the desktop on the calling thread; false when it cannot.
  bool (*start)() = nullptr;
  // A desktop window for the window at that size, cleared to black; for a
  // window already shown: retitled, resized and cleared. False when the
  // desktop cannot show it: nothing the window draws could be seen.
  bool (*show)(HWND window, const char* title, int width, int height) = nullptr;
  void (*hide)(HWND window) = nullptr;
  void (*setTitle)(HWND window, const char* title) = nullptr;
  // Resizes and clears.
  void (*setSize)(HWND window, int width, int height) = nullptr;
  // The desktop window's size now (its user may have changed it); false
  // when the window has none.
  bool (*getSize)(HWND window, int* width, int* height) = nullptr;
  // Draws the frame at the placement, black around it; false when the
  // desktop could not (the core tries again at its next look).
  bool (*present)(HWND window, const Frame& frame, const Placement& placed) = nullptr;
  // Hands the desktop events waiting now to desktop_events.h, a bounded
  // batch at a time, ending with EndOfEvents.
  void (*pumpEvents)() = nullptr;
  // Sleeps until a desktop event may be waiting, wakeWait is called or the
  // time is up (a negative time: no limit); false at once when the driver
  // cannot sleep so (the thread then looks at the desktop every few
  // milliseconds instead).
  bool (*waitForEvents)(int timeoutMs) = nullptr;
  // From any thread: ends the desktop thread's waitForEvents, or the next
  // one to begin.
  void (*wakeWait)() = nullptr;
  // A modal message box; the id of the button chosen, 0 when none could be
  // shown.
  int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
  // The pointer to show: shape null for the desktop's own arrow; visible
  // false hides it. key names the shape across calls.
  void (*showCursor)(std::uint64_t key, const CursorShape* shape, bool visible) = nullptr;
  // The shape behind key is gone; whatever the driver made of it is freed
  // (the desktop's own arrow shows if it was showing).
  void (*forgetCursor)(std::uint64_t key) = nullptr;
  // Moves the desktop's pointer to a point of the window's desktop window.
  void (*warpCursor)(HWND window, int x, int y) = nullptr;
  // The size of the real display and its bits per pixel (0 when its
  // pixels are of no format the driver draws in); false when there is none.
  // Callable on any thread, before the desktop opens.
  bool (*displayMode)(int* width, int* height, int* bitsPerPixel) = nullptr;
};

// Every call of the table, for CompleteDriver.
inline constexpr std::tuple kDesktopDriverCalls{
    &DesktopDriver::start,         &DesktopDriver::show,       &DesktopDriver::hide,        &DesktopDriver::setTitle,
    &DesktopDriver::setSize,       &DesktopDriver::getSize,    &DesktopDriver::present,     &DesktopDriver::pumpEvents,
    &DesktopDriver::waitForEvents, &DesktopDriver::wakeWait,   &DesktopDriver::messageBox,  &DesktopDriver::showCursor,
    &DesktopDriver::forgetCursor,  &DesktopDriver::warpCursor, &DesktopDriver::displayMode,
};

// Fills every call the driver leaves null with the null driver's; false,
// filling nothing, for a driver of another version.
bool CompleteDriver(DesktopDriver& driver);

// The driver in use, complete; call it on the desktop thread once the
// desktop is open.
const DesktopDriver& ActiveDriver();

// The drivers there are: the null one always, the SDL one where the layer
// was built with it.
const DesktopDriver& NullDesktopDriver();
// Whether the null desktop leaves its boxes to be answered by scripted input.
bool NullDesktopAnswersByInput();
const DesktopDriver& SdlDesktopDriver();

}  // namespace platform::desktop

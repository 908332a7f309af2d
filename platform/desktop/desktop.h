// What the window manager asks of the desktop: the generic core of the
// desktop seam. The core keeps what every desktop shares (which thread owns
// the desktop, which windows are shown on it, the key and pointer state its
// events left, presentation and the pointer wanted) and hands the rest to
// one driver (desktop_driver.h): the SDL driver on a real desktop, the null
// driver headless. This header carries no SDL types: only platform/sdl/
// includes SDL.
//
// Call these without holding the window manager's lock: the core turns
// desktop events into messages and sends activation messages itself.
#pragma once

#include <cstdint>
#include <optional>

#include "win/user.h"

namespace platform::desktop {

// A visible top-level window is one desktop window. The desktop opens on the
// first thread that shows one; windows shown from other threads stay in the
// layer. False when the desktop could not show the window: nothing it draws
// can be seen (the window then has no desktop window).
bool ShowTopLevel(HWND window, const char* title, int width, int height);
void HideTopLevel(HWND window);
void SetTopLevelTitle(HWND window, const char* title);
void SetTopLevelSize(HWND window, int width, int height);

// True when the calling thread owns desktop windows whose events it must
// take; its message waits then stay short so that it keeps pumping.
bool PumpsOnThisThread();
// Whether a look at a message queue takes the desktop's events.
enum class DesktopEvents { kTake, kLeave };
// What each look at a message queue does first on a thread that pumps:
// turns the pending desktop events into messages (and a session's end into
// the question to the windows), puts on the desktop what was drawn since
// the last look and has the pointer follow what other threads asked for.
// The events are taken on the thread's own stack only, never by a
// cooperative thread's look, and only when the look asks for them. True
// when they were taken; does nothing and returns false on any other thread.
bool ServiceDesktop(DesktopEvents events);

// On the desktop thread, instead of waiting on its queue alone: sleeps
// until the desktop may have events for it, WakeDesktopWait is called or
// the time is up (none: no limit). False at once when the desktop cannot
// be waited on so; the thread then looks at it every few milliseconds.
bool WaitForDesktopEvents(std::optional<std::uint32_t> timeoutMs);
// From any thread (with the window manager's lock held or not): ends the
// desktop thread's WaitForDesktopEvents, or the next one to begin.
void WakeDesktopWait();
// From any thread without the window manager's lock: the desktop thread's
// wait for its messages ends as when one arrives, and it looks again.
void WakeDesktopThread();

// True on the thread that opened the desktop, while its display is there.
bool IsDesktopThread();
// The thread that opened the desktop (0 before it opened), whether its
// display is there or not.
DWORD DesktopThreadId();
// Whether the window has a desktop window (on the desktop thread).
bool IsShown(HWND window);

// True once the desktop failed to show a window: the program's own drawing
// (its message boxes among it) cannot be seen.
bool CannotShowWindows();

// The size of the real display the emulated screen is shown on, and its
// bits per pixel (0 when its pixels are of no format the desktop draws in);
// none headless. Read once, on any thread, before or after the desktop opens.
// Without a screen chosen (VELMOR_HEADLESS=1, SDL_VIDEODRIVER=dummy) and with
// no display named, there is none, and the first reading says so on
// standard error.
bool RealDisplayMode(int* width, int* height, int* bitsPerPixel);
// True when no screen was chosen and the display the environment names
// could not be reached, or none is named: nothing of the program could be
// seen.
bool DisplayUnreachable();

// Key and button state as the desktop last reported it (bit 15: down).
SHORT AsyncKeyState(int virtualKey);
// Where the pointer was last seen, in screen coordinates.
POINT CursorPosition();

// Shows a modal desktop message box; 0 when none could be shown. The layer
// draws its boxes in the program's window; this is for when it cannot.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Headless, the null desktop answers boxes itself (as tests say) without
// showing them: its answer; 0 when the box is to be shown and answered by
// input.
int AnswerWithoutShowing(HWND owner, const char* text, const char* caption, UINT type);
// Headless, unless tests answer boxes by input, the file dialogs are
// cancelled without being shown: no one could answer them.
bool CancelsFileDialogs();

// The display an environment variable (DISPLAY, WAYLAND_DISPLAY) names;
// none when it is unset or empty (an empty DISPLAY names no display for
// Xlib either).
const char* NamedDisplay(const char* variable);

}  // namespace platform::desktop

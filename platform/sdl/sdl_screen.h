// The real display shows the emulated screen: one SDL window, full screen on
// the desktop by default (in a window of its own when the user's setting
// asks), into which every shown top-level window of the program is composed
// at its place on the emulated screen, the newest shown on top. The screen
// is drawn through an SDL renderer from a streaming texture of the emulated
// screen's size, scaled to the display (desktop/screen_fit.h). On the desktop
// thread only, but for DisplaySize.
#pragma once

#include <SDL.h>

#include <optional>

#include "desktop/desktop_driver.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::sdl {

// The setting: VELMOR_WINDOWED=1 shows the screen in a window instead.
bool WindowedBySetting();

// Keeps SDL to the video drivers of the display the environment names (X's
// for DISPLAY, Wayland's for WAYLAND_DISPLAY), unless the user chose SDL's
// driver: SDL would otherwise fall back to a driver that shows nothing
// when the display cannot be reached, and the program would run unseen.
void KeepToTheNamedDisplay();

// The real display as SDL finds it, read once; none when SDL cannot open it
// (said on standard error with SDL's reason).
struct RealDisplay {
  int width = 0;
  int height = 0;
  // 0 when SDL knows no format of its pixels (an 8-bit X display): SDL can
  // draw nothing there.
  int bitsPerPixel = 0;
};
std::optional<RealDisplay> RealDisplayMode();

// A layer window joins the screen at the top (or, shown again, moves there),
// sized width x height and black. False when the screen cannot be shown on
// the display (said once on standard error, with SDL's reason).
bool ShowOnScreen(HWND window, const char* title, int width, int height);
void HideFromScreen(HWND window);
void RetitleOnScreen(HWND window, const char* title);
void ResizeOnScreen(HWND window, int width, int height);
// The size a layer window has on the screen; false when it is not shown.
bool SizeOnScreen(HWND window, int* width, int* height);
// Takes the window's new frame and draws the screen again.
bool PresentOnScreen(HWND window, const desktop::Frame& frame);
// The desktop lost what the screen showed: it is drawn again at once.
void RedrawScreen();

// The SDL window of the screen, when the window is on it.
SDL_Window* ScreenWindowOf(HWND window);
bool IsScreenWindow(Uint32 desktopId);
// The window a pointer position of the SDL window lies over, and the point
// in that window's client coordinates; null when nothing is shown.
HWND WindowUnderPointer(int x, int y, POINT* client);
// Moves the pointer to a point of the window (from its top-left corner).
void WarpPointerOnScreen(HWND window, int x, int y);
// The program's first shown window: it hears of focus and closing.
HWND MainScreenWindow();

}  // namespace platform::sdl

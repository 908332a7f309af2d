// Showing windows' pixels on the desktop. Call these without holding the
// window manager's lock.
//
// A shown top-level window's frame is its backing surface with the surfaces
// of its visible child windows laid over it (user/windows/frame_layers.h), in
// 0x00RRGGBB values (gdi/xrgb.h); the driver draws it into the desktop
// window, scaled to fit with the aspect kept and black bars around. A window
// is presented again only when something in its frame changed: a layer's
// place, a surface's change stamp, an indexed surface's colours, or the
// desktop window's size. Only the desktop thread presents; elsewhere these
// do nothing.
#pragma once

#include "win/user.h"

namespace platform::desktop {

// Presents the window when its frame changed since last time.
void PresentWindow(HWND window);
// The same for every shown top-level window of the calling thread: at
// every look at the thread's messages, before it sleeps or waits, and at
// GdiFlush. When no
// surface was written, no window moved and nothing on the desktop happened
// since every window was last presented, it returns at once.
void PresentChangedWindows();
// The same, for a caller known to be on the desktop thread.
void PresentChangedWindowsOnDesktopThread();
// The desktop window was cleared or remade: the next look presents the
// window again even when its frame did not change.
void ForgetPresented(HWND window);
// Something on the desktop happened that may change how a window is shown
// (its desktop window resized): the next look checks every window again.
void DesktopMayHaveChanged();

}  // namespace platform::desktop

// What painting offers the rest of the window manager: WM_PAINT for the
// message queue, repainting after a window's look changed, and the default
// handling of WM_PAINT and WM_ERASEBKGND.
#pragma once

#include <cstdint>

#include "user/messages/message_filter.h"
#include "user/windows/user_state.h"
#include "win/gdi.h"

namespace platform::user {

// With State().mutex held: a WM_PAINT for the first window of the queue's
// thread that the filter allows and that needs painting. The message is
// never removed: it comes again until the update region is validated.
bool TakePaintMessage(const ThreadQueue& queue, const MessageFilter& filter, std::uint32_t now, MSG* out);

// The window and its children are to be painted afresh, background and
// all: after showing it, or after a resize cleared its pixels.
void InvalidateForNewLook(HWND window);

LRESULT DefaultPaint(HWND window);
// Fills the clip of dc with the class background brush; 0 without one.
LRESULT DefaultEraseBackground(HWND window, HDC dc);

}  // namespace platform::user

// Pop-up windows owned by another window (WS_POPUP made with a parent) are
// drawn in their owner's frame: the desktop shows the owner only, and the
// pop-ups lie over it, above its children, kept inside it when shown. So a
// menu window, a tool window or a dialog of the program stays inside the
// program's window as the layer's own menus and dialogs do.
#pragma once

#include <vector>

#include "user/windows/user_state.h"

namespace platform::user {

// ---- With State().mutex held -------------------------------------------
bool IsComposedPopup(const Window& record);
// The shown top-level window whose frame holds the window: its top-level
// window, or for a composed pop-up the frame its owner lies in.
HWND FrameHostLocked(HWND window);
// The visible composed pop-ups whose frame is host's, lowest first.
std::vector<HWND> ComposedPopupsOf(HWND host);

// ---- Without the mutex -------------------------------------------------
HWND FrameHost(HWND window);

}  // namespace platform::user

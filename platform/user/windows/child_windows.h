// What drawing and presentation need of a window's children: where the
// visible ones lie and which lies above which. Takes the window manager's
// lock itself; may be called with the GDI lock held.
#pragma once

#include <vector>

#include "win/user.h"

namespace platform::user {

struct ChildPlacement {
  HWND window = nullptr;
  RECT rect{};  // in the parent's client coordinates
};

// The children of window that have WS_VISIBLE, topmost first. Children keep
// the order they were made in and the first made lies on top, as dialog
// controls do.
std::vector<ChildPlacement> VisibleChildrenOf(HWND window);

// Whether drawing through the window's DCs leaves its visible children alone.
bool ClipsChildren(HWND window);

// Changes whenever a window is made, destroyed, moved, shown, hidden or
// given a new style.
std::uint64_t WindowLayoutGeneration();

}  // namespace platform::user

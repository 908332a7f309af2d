// How a shown top-level window's frame is composed: the window and its
// visible descendants, each inside its parent's client area. Child windows
// exist only in the layer, so the desktop sees them only in this frame.
#pragma once

#include <vector>

#include "win/user.h"

namespace platform::user {

// One window's share of a top-level window's frame: where its client area
// lies in the frame and the part of it that shows there.
struct FrameLayer {
  HWND window = nullptr;
  POINT origin{};
  RECT visible{};
};

// Bottom first: a parent before its children, a lower sibling (with all its
// children) before a higher one (the first child made lies on top). Each
// child shows only inside its parent's shown part. Empty for a gone window.
// Takes the window manager's lock itself; call it without the GDI lock.
std::vector<FrameLayer> FrameLayersOf(HWND topLevel);

}  // namespace platform::user

// The part of a window's client area that drawing through its DCs may
// reach: all of it, or without its visible children when the window has
// WS_CLIPCHILDREN. (GDI lock held.)
#pragma once

#include "gdi/region.h"
#include "win/types.h"

namespace platform::gdi {

// Null when the window leaves its DCs the whole surface; otherwise the
// area, valid until the next call.
const Region* WindowDrawArea(HWND window);

}  // namespace platform::gdi

// Each window's backing surface: the pixels its DCs draw into, made on
// first use at the size of its client area in the display's format.
// Presenting them on screen is the desktop's business; it reads them here.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/surface.h"
#include "win/types.h"

namespace platform::gdi {

// The window's surface, made or remade when the client size or the display
// format changed (its pixels then start cleared); null when the window is
// gone. Call with the GDI lock held.
Surface* WindowSurface(HWND window);

// Frees the surface of a window being destroyed (the window manager calls
// it; a later lookup of a gone window drops the surface as well).
void DropWindowSurface(HWND window);

// A window's pixels as 0x00RRGGBB values, row by row from the top.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
};
// Takes the GDI lock itself; false when the window is gone.
bool ReadWindowPixels(HWND window, WindowPixels* out);

}  // namespace platform::gdi

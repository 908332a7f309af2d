// The emulated display: its mode, the screen's pixels and the format every
// display-compatible surface shares. (Call with the GDI lock held.)
#pragma once

#include <cstdint>

#include "gdi/surface.h"

namespace platform::gdi {

struct DisplayMode {
  int width = 640;
  int height = 480;
  int bitsPerPixel = 16;  // 8, 15 or 16 (both 5-5-5), 24 or 32; 1 and 4 for tests
  // 16 bits laid out 5-6-5 instead, as many display drivers do; only tests
  // select it, so that code probing the screen's layout meets both.
  bool fiveSixFive = false;
};

DisplayMode CurrentDisplayMode();
// The same for code outside GDI: takes the GDI lock itself.
DisplayMode ReadDisplayMode();
// Switches the emulated display; false for a mode it does not offer, or
// for another mode while a ScreenPin holds the screen.
bool SwitchDisplayMode(const DisplayMode& mode);
bool IsOfferedMode(const DisplayMode& mode);
// Changes whenever the mode does, so surfaces made for the display can
// tell they are out of date.
std::uint64_t DisplayGeneration();

// A cleared surface of the display's format (8 bits read the system palette).
Surface MakeDisplaySurface(int width, int height, int rowAlignment = 4);
Surface& ScreenSurface();

// Keeps the screen's pixels where they are while a pointer into them is
// out (a locked DirectDraw primary surface): the display mode cannot change
// meanwhile, as the change would free them. Takes the GDI lock itself.
class ScreenPin {
 public:
  ScreenPin();
  ~ScreenPin();
  ScreenPin(const ScreenPin&) = delete;
  ScreenPin& operator=(const ScreenPin&) = delete;
};

}  // namespace platform::gdi

// DirectDraw pixel formats and the layer's pixel buffers.
#pragma once

#include <optional>

#include "gdi/surface.h"
#include "win/ddraw.h"

namespace platform::ddraw {

// The format of the layer's pixel buffer as DirectDraw describes it.
DDPIXELFORMAT PixelFormatOf(const gdi::Surface& pixels);

// A cleared top-down buffer of the offered format: 8 bits palette-indexed
// (read through the display's palette), 16 bits 5-5-5 or 5-6-5, 24 or 32
// bits 8-8-8. Nothing for any other format.
std::optional<gdi::Surface> MakeOffscreenPixels(int width, int height, const DDPIXELFORMAT& format);

}  // namespace platform::ddraw

// Moving and filling pixels between the layer's buffers through its blit
// engine: raster operations, stretching and format conversion, limited to a
// clip area. (GDI lock held.)
#pragma once

#include <cstdint>

#include "gdi/region.h"
#include "gdi/surface.h"

namespace platform::ddraw {

// Copies (or combines, by a ROP3 without pattern) sourceRect of source into
// destRect of dest, stretched to fit; source may be null for raster
// operations that do not read it. clip, when given, limits what changes.
void CombinePixels(gdi::Surface& dest, const RECT& destRect, const gdi::Surface* source, const RECT& sourceRect,
                   std::uint8_t rop, const gdi::Region* clip);

// Sets every pixel of rect (within clip) to a raw value of dest's format.
void FillPixels(gdi::Surface& dest, const RECT& rect, std::uint32_t raw, const gdi::Region* clip);

}  // namespace platform::ddraw

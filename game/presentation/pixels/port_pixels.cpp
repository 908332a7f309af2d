/*
 * Turns a locked port surface into a PortPixels addressed in port coordinates. The result is
 * invalid (null top_) when the lock fails, the bits are unreadable or shallower than 8 bits, or
 * the port rect misses the surface. Of does the same for any port by making it current for the
 * call.
 */
#include "pixels/port_pixels.h"

#include <algorithm>

namespace game {

PortPixels PortPixels::OfCurrentPort() {
  PortPixels pixels;
  GfxBits bits{};
  if (gfxLockBits(&bits) != 0) return pixels;
  if (bits.pixels != nullptr && bits.readable != 0 && bits.depth >= 8) {
    // Surface rows from the top, whichever way they lie in memory.
    const std::ptrdiff_t pitch = bits.pitch;
    auto* surfaceTop = static_cast<std::uint8_t*>(bits.pixels);
    // With a negative pitch the rows lie bottom-up, so surfaceTop moves to the last row in memory,
    // which is the picture's top; adding y * pitch then walks down either way.
    if (pitch < 0) surfaceTop += static_cast<std::ptrdiff_t>(bits.surfaceBounds.bottom - 1) * -pitch;
    // The port's rect on the surface, limited to the surface.
    const int left = std::max<int>(bits.portRect.left, 0);
    const int top = std::max<int>(bits.portRect.top, 0);
    const int right = std::min<int>(bits.portRect.right, bits.surfaceBounds.right);
    const int bottom = std::min<int>(bits.portRect.bottom, bits.surfaceBounds.bottom);
    if (right > left && bottom > top) {
      pixels.depth_ = bits.depth;
      pixels.pitch_ = pitch;
      // Port coordinates start at the logical rect's corner.
      const int dx = bits.logicalRect.left - bits.portRect.left;
      const int dy = bits.logicalRect.top - bits.portRect.top;
      pixels.bounds_ = Rect{static_cast<std::int16_t>(left + dx), static_cast<std::int16_t>(top + dy),
                            static_cast<std::int16_t>(right + dx), static_cast<std::int16_t>(bottom + dy)};
      pixels.top_ = surfaceTop + top * pitch + static_cast<std::ptrdiff_t>(left) * (bits.depth / 8);
    }
  }
  // Reached on every path that locked the bits.
  gfxUnlockBits(&bits);
  return pixels;
}

PortPixels PortPixels::Of(GfxPort* port) {
  if (port == nullptr) return {};
  GfxPort* const previous = gfxSetPort(port);
  if (previous == kGfxPortFailed) return {};
  PortPixels pixels = OfCurrentPort();
  gfxSetPort(previous);
  return pixels;
}

}  // namespace game

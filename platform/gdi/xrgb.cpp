#include "gdi/xrgb.h"

#include <vector>

namespace platform::gdi {

void PaintXrgb(const Surface& surface, POINT origin, const RECT& area, std::uint32_t* frame, int frameWidth) {
  // Indexed formats convert each value once, not once a pixel.
  std::vector<std::uint32_t> lookup;
  if (surface.bitsPerPixel <= 8) {
    lookup.resize(std::size_t{1} << surface.bitsPerPixel);
    for (std::uint32_t raw = 0; raw < lookup.size(); ++raw) lookup[raw] = ToXrgb(surface.RawToRgb(raw));
  }
  for (LONG y = area.top; y < area.bottom; ++y) {
    std::uint32_t* out = frame + static_cast<std::size_t>(y) * frameWidth;
    for (LONG x = area.left; x < area.right; ++x) {
      const std::uint32_t raw = surface.Get(x - origin.x, y - origin.y);
      out[x] = lookup.empty() ? ToXrgb(surface.RawToRgb(raw)) : lookup[raw & (lookup.size() - 1)];
    }
  }
}

}  // namespace platform::gdi

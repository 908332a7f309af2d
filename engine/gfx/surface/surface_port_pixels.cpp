// Solid fills and pixel reads of surface ports straight in pixel memory.
#include <cstring>

#include "gfx/surface/surface_port.h"
#include "gfx/surface/surface_rows.h"

namespace vorlak::gfx {

// The direct path handles only unscaled 8-bit ports in copy mode. It returns false for anything
// else so that the caller draws through GDI; otherwise it returns true with the result in *error.
bool SurfaceFillRect(PortRecord& port, const Rect& rect, GfxColor color, std::uint16_t mode, GfxErr* error) {
  if (port.type != PortType::kSurface8 || mode != kGfxModeCopy || port.scaled) return false;
  if (port.lockCount == 0) {
    *error = kGfxErrPortNotLocked;
    return true;
  }
  if (color.IsNone()) {
    *error = kGfxErrNoColor;
    return true;
  }
  const std::uint16_t index =
      color.IsIndex() ? gfxColorToIndex(HandleOf(port.palette), color) : gfxNearestIndex(HandleOf(port.palette), color);
  // The failed lookup's own error is passed on.
  if (index == kGfxFailed) {
    *error = gfxGetError();
    return true;
  }
  const PixelRect area = LogicalToPixels(port, rect);
  *error = WriteThroughClip(port, area, [&](const RowTarget& rows) {
    // The area is not cut to the surface here: WriteThroughClip limits the writes to the port's
    // clip.
    FillRows8(rows, area, static_cast<std::uint8_t>(index));
  });
  return true;
}

bool SurfaceReadPixel(PortRecord& port, Point point, GfxColor* color) {
  if (port.type != PortType::kSurface8 && port.type != PortType::kSurface16) return false;
  if (port.scaled) return false;  // the device mapping decides where the point lies
  GfxColor result;
  // When the port is not locked, the colour stays as it was default-constructed, which the tests
  // read as no colour.
  if (port.lockCount == 0) {
    SetError(kGfxErrPortNotLocked);
    *color = result;
    return true;
  }
  Surface& surface = *port.surface;
  // Taking away the port's origin offset turns the logical point into a surface pixel.
  const int x = point.x - port.originOffset.x;
  const int y = point.y - port.originOffset.y;
  // A point outside the logical rect or the surface reads as black without any error.
  if (rectContainsPoint(&port.logicalRect, point) == 0 || x < 0 || y < 0 || x >= surface.width() ||
      y >= surface.height()) {
    result.SetRGB(RGB(0, 0, 0));
    SetError(0);
    *color = result;
    return true;
  }
  SurfaceAccess access(surface);
  if (access.error() != 0) {
    SetError(access.error());
    *color = result;
    return true;
  }
  const std::uint8_t* row = surface.Row(y);
  if (port.type == PortType::kSurface8) {
    result.SetIndex(row[x]);
  } else {
    std::uint16_t value = 0;
    std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 2, 2);
    // The 16-bit pixel holds 5 bits each of red, green and blue. For example, 0x7C00 gives red 31
    // << 3 = 248 with green and blue 0, which is RGB(248, 0, 0).
    result.SetRGB(RGB((value >> 10 & 0x1F) << 3, (value >> 5 & 0x1F) << 3, (value & 0x1F) << 3));
  }
  SetError(0);
  *color = result;
  return true;
}

}  // namespace vorlak::gfx

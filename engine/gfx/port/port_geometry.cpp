// Port coordinates: the port rect in device pixels mapped onto the
// logical rect given by origin and extent.
#include "gfx/port/port_record.h"

namespace vorlak::gfx {
namespace {

int Width(const Rect& rect) { return rect.right - rect.left; }
int Height(const Rect& rect) { return rect.bottom - rect.top; }

// Gives a 16.16 fixed-point ratio; 16 / 8 gives 0x20000. A zero denominator gives 1.0.
std::int32_t FixedRatio(int numerator, int denominator) {
  if (denominator == 0) return 0x10000;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(numerator) << 16) / denominator);
}

// Applies a geometry change to the current port.
GfxErr ChangeCurrentGeometry(const Rect* rect, const Point* origin, const std::uint32_t* extent) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  // Any part not given keeps the port's current value.
  ApplyGeometry(*port, rect != nullptr ? *rect : port->portRect, origin != nullptr ? *origin : port->origin,
                extent != nullptr ? *extent : port->extent);
  return SetError(0);
}

using PointMapping = BOOL (*)(HDC, POINT*, int);

GfxErr MapCurrentPoint(Point* point, PointMapping map) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (point == nullptr) return SetError(kGfxErrBadPort);
  DrawScope draw(*port);
  if (draw.error() != 0) return SetError(draw.error());
  POINT mapped{point->x, point->y};
  if (!map(port->dc, &mapped, 1)) return SetError(kGfxErrGdiFailed);
  *point = {static_cast<std::int16_t>(mapped.x), static_cast<std::int16_t>(mapped.y)};
  return SetError(0);
}

}  // namespace

void SetMapping(PortRecord& port) {
  HDC dc = port.dc;
  const Rect& logical = port.logicalRect;
  const Rect& device = port.portRect;
  // When scaled, the window extent is the logical size and the viewport extent the device size;
  // otherwise MM_TEXT maps 1:1. Either way, the logical origin is then pinned to the device
  // origin.
  if (port.scaled) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, Width(logical), Height(logical), nullptr);
    SetViewportExtEx(dc, Width(device), Height(device), nullptr);
  } else {
    SetMapMode(dc, MM_TEXT);
  }
  SetWindowOrgEx(dc, logical.left, logical.top, nullptr);
  SetViewportOrgEx(dc, device.left, device.top, nullptr);
}

void ApplyGeometry(PortRecord& port, const Rect& portRect, Point origin, std::uint32_t extent) {
  port.portRect = portRect;
  port.origin = origin;
  port.extent = extent;
  // The low half of the extent is the width and the high half the height; a zero half falls back
  // to the port rect's size. Extent 0 therefore gives ratios of 1.0 and an unscaled port.
  const int width = (extent & 0xFFFF) != 0 ? static_cast<int>(extent & 0xFFFF) : Width(portRect);
  const int height = extent >= 0x10000 ? static_cast<int>(extent >> 16) : Height(portRect);
  port.logicalRect = {origin.x, origin.y, static_cast<std::int16_t>(origin.x + width),
                      static_cast<std::int16_t>(origin.y + height)};
  // RegionToGdi uses this offset to shift regions when the port is unscaled.
  port.originOffset = {static_cast<std::int16_t>(origin.x - portRect.left),
                       static_cast<std::int16_t>(origin.y - portRect.top)};
  port.xScale = FixedRatio(Width(portRect), width);
  port.yScale = FixedRatio(Height(portRect), height);
  port.scaled = port.xScale != 0x10000 || port.yScale != 0x10000;
  // Without a DC only the record changes. With one, the mapping is applied now, and the clip is
  // marked stale so it is rebuilt under the new mapping.
  if (port.dc != nullptr) {
    SetMapping(port);
    port.clipValid = false;
  }
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxSetPortRect(const Rect* rect) {
  if (rect == nullptr) return SetError(kGfxErrBadPort);
  return ChangeCurrentGeometry(rect, nullptr, nullptr);
}

GfxErr gfxSetOrigin(std::int16_t x, std::int16_t y) {
  const Point origin{x, y};
  return ChangeCurrentGeometry(nullptr, &origin, nullptr);
}

GfxErr gfxGetOrigin(Point* origin) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (origin != nullptr) *origin = port->origin;
  return SetError(0);
}

GfxErr gfxSetPortExtent(std::int16_t width, std::int16_t height) {
  // Both values are kept as unsigned 16 bits, width low and height high; -1 becomes 0xFFFF.
  const std::uint32_t extent =
      static_cast<std::uint16_t>(width) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(height)) << 16;
  return ChangeCurrentGeometry(nullptr, nullptr, &extent);
}

// Local means logical coordinates and global means device pixels, so this maps logical to device.
GfxErr gfxLocalToGlobal(Point* point) { return MapCurrentPoint(point, LPtoDP); }

GfxErr gfxGlobalToLocal(Point* point) { return MapCurrentPoint(point, DPtoLP); }

// Filling ovals and polygons: each becomes a Win32 region in device pixels
// that narrows the port's clip while the shape's bounds are pattern-filled,
// so every transfer mode works alike and the brush never touches pixels
// outside the shape.
#include "gfx/port/port_shapes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mem/locked_handle.h"

namespace vorlak::gfx {
namespace {

// The points of a polygon block, or nothing when the block is missing or
// too short for the count it declares.
class PolygonPoints {
 public:
  explicit PolygonPoints(MemHandle handle) {
    if (handle == 0 || memIsValidHandle(handle) == 0) return;
    const std::int32_t size = memGetHandleSize(handle);
    if (size < static_cast<std::int32_t>(kPolygonCountOffset + 2)) return;
    const mem::LockedHandle locked(handle);
    const std::uint8_t* block = locked.data();
    if (block == nullptr) return;
    std::uint16_t count = 0;
    std::memcpy(&count, block + kPolygonCountOffset, sizeof count);
    const std::size_t needed = kPolygonCountOffset + 2 + std::size_t{count} * 4;
    if (needed <= static_cast<std::size_t>(size)) {
      for (std::uint16_t i = 0; i < count; ++i) {
        std::int16_t xy[2];
        std::memcpy(xy, block + kPolygonCountOffset + 2 + std::size_t{i} * 4, sizeof xy);
        points_.push_back(POINT{xy[0], xy[1]});
      }
      valid_ = true;
    }
  }

  bool valid() const { return valid_; }
  std::vector<POINT>& points() { return points_; }

 private:
  bool valid_ = false;
  std::vector<POINT> points_;
};

// The points come from i16 pairs, so their bounds fit a Rect.
Rect BoundsOf(const std::vector<POINT>& points) {
  RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.right = std::max(bounds.right, p.x);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return Rect{static_cast<std::int16_t>(bounds.left), static_cast<std::int16_t>(bounds.top),
              static_cast<std::int16_t>(bounds.right), static_cast<std::int16_t>(bounds.bottom)};
}

}  // namespace

GfxErr FillOval(PortRecord& port, const Rect& rect, HBRUSH brush, std::uint16_t mode) {
  DrawScope draw(port);
  if (draw.error() != 0) return SetError(draw.error());
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  LPtoDP(port.dc, corners, 2);
  GdiOwned<HRGN> shape(CreateEllipticRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y));
  if (shape.get() == nullptr) return SetError(kGfxErrGdiFailed);
  const Rect bounds{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
                    std::max(rect.top, rect.bottom)};
  return SetError(FillWithinShape(port, shape.get(), bounds, brush, mode));
}

GfxErr FillPolygon(PortRecord& port, MemHandle polygon, HBRUSH brush, std::uint16_t mode) {
  PolygonPoints shapePoints(polygon);
  if (!shapePoints.valid()) return SetError(kGfxErrGdiFailed);
  std::vector<POINT>& points = shapePoints.points();
  if (points.size() < 2) return SetError(0);  // no area to fill
  DrawScope draw(port);
  if (draw.error() != 0) return SetError(draw.error());
  const Rect bounds = BoundsOf(points);
  LPtoDP(port.dc, points.data(), static_cast<int>(points.size()));
  GdiOwned<HRGN> shape(CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING));
  if (shape.get() == nullptr) return SetError(kGfxErrGdiFailed);
  return SetError(FillWithinShape(port, shape.get(), bounds, brush, mode));
}

}  // namespace vorlak::gfx

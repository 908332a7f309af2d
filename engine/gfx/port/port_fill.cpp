// Filling an engine region of a port with a brush through a transfer mode.
#include "gfx/port/port_record.h"
#include "gfx/region/region_block.h"

namespace vorlak::gfx {

GfxErr FillWithinShape(PortRecord& port, HRGN shape, const Rect& bounds, HBRUSH brush, std::uint16_t mode) {
  if (CombineRgn(shape, shape, port.gdiClip.get(), RGN_AND) == ERROR) return kGfxErrGdiFailed;
  SelectClipRgn(port.dc, shape);
  const Rect& l = port.logicalRect;
  IntersectClipRect(port.dc, l.left, l.top, l.right, l.bottom);
  const GfxErr error = PatternBlt(port, bounds, brush, mode);
  const GfxErr restored = SelectClip(port);
  return error != 0 ? error : restored;
}

GfxErr FillRegion(PortRecord& port, GfxRegion region, HBRUSH brush, std::uint16_t mode) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return SetError(kRgnErrBadRegion);
  if (header->count == 0) return SetError(0);
  DrawScope draw(port);
  if (draw.error() != 0) return SetError(draw.error());
  // The region narrows the port's own clip for this one fill: every mode
  // then works alike, by filling the region's bounds with the pattern.
  GdiOwned<HRGN> shape(CreateRectRgn(0, 0, 0, 0));
  if (shape.get() == nullptr) return SetError(kGfxErrGdiFailed);
  if (const GfxErr error = RegionToGdi(port, region, shape.get()); error != 0) return SetError(error);
  return SetError(FillWithinShape(port, shape.get(), header->bounds, brush, mode));
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxFillRegion(GfxRegion region, GfxColor color, std::uint16_t mode) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (ResolveRegion(region) == nullptr) return SetError(kRgnErrBadRegion);
  GdiOwned<HBRUSH> brush(MakeSolidBrush(*port, color));
  if (brush.get() == nullptr) return gfxGetError();
  return FillRegion(*port, region, brush.get(), mode);
}

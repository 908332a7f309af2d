// Port clipping: the engine clip region turned into the device context's
// clip.
#include "gfx/port/port_record.h"
#include "gfx/region/region_block.h"

namespace vorlak::gfx {

// This is true only for a region of exactly one rect that equals kNoClipRect and is not empty. A
// region that does not resolve gives false.
bool IsNoClip(GfxRegion region) {
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr || header->count != 1) return false;
  const Rect& only = RegionRects(header)[0];
  return rectEqual(&only, &kNoClipRect) != 0 && !rectIsEmpty(&only);
}

// The clip region in device pixels.
GfxErr RegionToGdi(PortRecord& port, GfxRegion region, HRGN target) {
  // The no-clip rect is not converted; the port rect, already in device pixels, stands in for it.
  if (IsNoClip(region)) {
    const Rect& r = port.portRect;
    return SetRectRgn(target, r.left, r.top, r.right, r.bottom) ? 0 : kGfxErrGdiFailed;
  }
  // Without scaling, the mapping is a pure shift by minus the origin offset. For example, origin
  // (10, 20) with portRect at (0, 0) moves each rect by (-10, -20).
  if (!port.scaled) return rgnToGdiRegion(target, region, -port.originOffset.x, -port.originOffset.y);
  // With scaling, the target starts empty. Each rect's corners go through the DC's
  // logical-to-device mapping and are ORed in.
  SetRectRgn(target, 0, 0, 0, 0);
  const RegionHeader* header = ResolveRegion(region);
  if (header == nullptr) return kRgnErrBadRegion;
  GdiOwned<HRGN> piece(CreateRectRgn(0, 0, 0, 0));
  if (piece.get() == nullptr) return kGfxErrGdiFailed;
  for (const Rect& rect : RegionRects(header)) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    LPtoDP(port.dc, corners, 2);
    SetRectRgn(piece.get(), corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    CombineRgn(target, target, piece.get(), RGN_OR);
  }
  return 0;
}

GfxErr SelectClip(PortRecord& port) {
  // The order matters. First the engine clip, then the intersection with the update region if
  // there is one, then selection into the DC, and last the logical rect, so drawing never leaves
  // the port's logical area.
  if (const GfxErr error = RegionToGdi(port, port.clip, port.gdiClip.get()); error != 0) return error;
  if (port.updateRegion.get() != nullptr &&
      CombineRgn(port.gdiClip.get(), port.gdiClip.get(), port.updateRegion.get(), RGN_AND) == ERROR) {
    return kGfxErrGdiFailed;
  }
  SelectClipRgn(port.dc, port.gdiClip.get());
  const Rect& l = port.logicalRect;
  IntersectClipRect(port.dc, l.left, l.top, l.right, l.bottom);
  return 0;
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxSetClip(GfxRegion region) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (const RgnErr error = rgnCopy(port->clip, region); error != 0) return SetError(error);
  // The DC's clip is only marked stale here and is rebuilt later, not now.
  port->clipValid = false;
  return SetError(0);
}

GfxErr gfxGetClip(GfxRegion region) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  return SetError(rgnCopy(region, port->clip));
}

GfxErr gfxClipRect(const Rect* rect) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (const RgnErr error = rgnSetRect(port->clip, rect); error != 0) return SetError(error);
  port->clipValid = false;
  return SetError(0);
}

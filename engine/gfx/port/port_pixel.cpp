// Reading a pixel back from a port.
#include "gfx/port/port_record.h"
#include "gfx/port/port_scratch.h"
#include "gfx/surface/surface_port.h"

namespace vorlak::gfx {
namespace {

GfxColor NoColor(GfxErr error) {
  SetError(error);
  return GfxColor{};
}

// The palette index of an 8-bit pixel: copied as it is into a 1 x 1 image
// with the port palette's colour table, where its byte is the index.
GfxColor ReadIndex(PortRecord& port, Point point) {
  POINT device{point.x, point.y};
  LPtoDP(port.dc, &device, 1);
  void* bits = nullptr;
  ScratchBitmap scratch(port.dc, MakePortDib(*port.palette, 1, 1, 8, &bits));
  if (!scratch.ok() || bits == nullptr) return NoColor(kGfxErrGdiFailed);
  SelectPalette(scratch.dc(), port.palette->gdiPalette, TRUE);
  BOOL copied = FALSE;
  {
    DevicePixelMapping mapping(port.dc);
    copied = BitBlt(scratch.dc(), 0, 0, 1, 1, port.dc, device.x, device.y, SRCCOPY);
  }
  if (!copied) return NoColor(kGfxErrGdiFailed);
  GfxColor color;
  color.SetIndex(*static_cast<const std::uint8_t*>(bits));
  SetError(0);
  return color;
}

// GetPixel honours the clip; a pixel the clip hides is read once more with
// the clip opened to the whole port rect.
GfxColor ReadRgb(PortRecord& port, Point point) {
  COLORREF rgb = GetPixel(port.dc, point.x, point.y);
  if (rgb == CLR_INVALID) {
    const Rect& r = port.portRect;
    GdiOwned<HRGN> whole(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    SelectClipRgn(port.dc, whole.get());
    rgb = GetPixel(port.dc, point.x, point.y);
    SelectClip(port);
  }
  if (rgb == CLR_INVALID) return NoColor(kGfxErrGdiFailed);
  GfxColor color;
  color.SetRGB(rgb);
  SetError(0);
  return color;
}

}  // namespace

GfxColor ReadPixel(PortRecord& port, Point point) {
  if (GfxColor direct; SurfaceReadPixel(port, point, &direct)) return direct;
  if (rectContainsPoint(&port.logicalRect, point) == 0) {
    GfxColor black;
    black.SetRGB(RGB(0, 0, 0));
    SetError(0);
    return black;
  }
  DrawScope draw(port);
  if (draw.error() != 0) return NoColor(draw.error());
  return port.depth == 8 ? ReadIndex(port, point) : ReadRgb(port, point);
}

}  // namespace vorlak::gfx

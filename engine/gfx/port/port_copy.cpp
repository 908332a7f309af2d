// Copies between ports and fills of the current port.
#include <algorithm>
#include <array>
#include <vector>

#include "gfx/port/port_record.h"
#include "gfx/port/port_scratch.h"
#include "gfx/surface/surface_port.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

// ROP codes indexed by transfer mode; CopyRop and PatternRop fall back to entry 0 for any mode of
// 8 or more.
constexpr std::array<DWORD, 8> kCopyRops = {0xCC0020, 0x8800C6, 0xEE0086, 0x660046,
                                            0x330008, 0x220326, 0xBB0226, 0x990066};
constexpr std::array<DWORD, 8> kPatternRops = {0xF00021, 0xA000C9, 0xFA0089, 0x5A0049,
                                               0x0F0001, 0x0A0329, 0xAF0229, 0xA50065};

int Width(const Rect& rect) { return rect.right - rect.left; }
int Height(const Rect& rect) { return rect.bottom - rect.top; }

// Where a blit reads: the source rect with each mirrored axis given from
// its last pixel back, by a negative extent.
BlitSpan MirroredSource(int left, int top, int width, int height, std::uint16_t flags) {
  BlitSpan span{left, top, width, height};
  if ((flags & kCopyMirrorX) != 0) {
    // For example, left 2 and width 4 give x 5 and width -4, so the blit reads columns 5, 4, 3, 2.
    span.x = left + width - 1;
    span.width = -width;
  }
  if ((flags & kCopyMirrorY) != 0) {
    span.y = top + height - 1;
    span.height = -height;
  }
  return span;
}

int StretchModeFor(std::uint16_t flags) {
  // If both flags are set, black-on-white wins because it is tested first.
  if ((flags & kCopyBlackOnWhite) != 0) return BLACKONWHITE;
  if ((flags & kCopyWhiteOnBlack) != 0) return WHITEONBLACK;
  return COLORONCOLOR;
}

// The source rect in device pixels of the source's DC, ordered.
RECT SourceDeviceRect(const PortRecord& source, const Rect& sourceRect) {
  POINT corners[2] = {{sourceRect.left, sourceRect.top}, {sourceRect.right, sourceRect.bottom}};
  // A flipping mapping can swap the corners, so min and max put them back in order afterwards.
  LPtoDP(source.dc, corners, 2);
  return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
          std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

// The pixels the source really has, from (0, 0): a memory port's bitmap,
// a window's client area.
RECT DeviceBounds(const PortRecord& port) {
  RECT bounds{};
  if (port.type == PortType::kWindow) {
    // A window counts only its client area. Otherwise, if GetObjectA fails, the bounds stay all
    // zero.
    GetClientRect(port.window, &bounds);
    return bounds;
  }
  BITMAP bitmap{};
  // The bitmap in the DC: a memory port's own, or a surface port's surface.
  if (GetObjectA(GetCurrentObject(port.dc, OBJ_BITMAP), sizeof(bitmap), &bitmap) != 0) {
    bounds = {0, 0, bitmap.bmWidth, bitmap.bmHeight};
  }
  return bounds;
}

}  // namespace

// This mirrors the rect the same way MirroredSource does; rect {0, 0, 10, 5} mirrored in x gives x
// 9 and width -10.
BlitSpan MirroredDestination(const Rect& rect, std::uint16_t flags) {
  BlitSpan span{rect.left, rect.top, Width(rect), Height(rect)};
  if ((flags & kCopyMirrorX) != 0) {
    span.x = rect.right - 1;
    span.width = -span.width;
  }
  if ((flags & kCopyMirrorY) != 0) {
    span.y = rect.bottom - 1;
    span.height = -span.height;
  }
  return span;
}

// Picks the source row to pass to StretchDIBits. For an unstretched top-down image (negative
// biHeight) that is top. Otherwise rows count from the bottom: with an image 100 rows high and
// rows 10-30, the result is 100 - 30 = 70.
int DibSourceRow(HDC dc, const BlitSpan& target, const BITMAPINFOHEADER& header, int sourceWidth, int top, int bottom) {
  POINT corners[2] = {{target.x, target.y}, {target.x + target.width, target.y + target.height}};
  LPtoDP(dc, corners, 2);
  const bool unstretched = corners[1].x - corners[0].x == sourceWidth && corners[1].y - corners[0].y == bottom - top;
  if (unstretched && header.biHeight < 0) return top;
  const int imageHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  return imageHeight - bottom;
}

// Clips [from, to) to the bounds and maps the surviving part proportionally onto the destination
// range. From 0 to 10, with bound 6 and destination 0-20, the result is 0-12; mirrored, it is
// 8-20. 64-bit products avoid overflow. It returns false if the cut is empty, or if it rounds away
// in the destination.
bool CutAxis(int from, int to, int boundFrom, int boundTo, int destinationFrom, int destinationTo, bool mirrored,
             AxisCut* cut) {
  cut->from = std::max(from, boundFrom);
  cut->to = std::min(to, boundTo);
  if (cut->from >= cut->to) return false;
  const std::int64_t span = to - from;
  const std::int64_t destinationSpan = destinationTo - destinationFrom;
  const std::int64_t lead = mirrored ? to - cut->to : cut->from - from;
  const std::int64_t tail = mirrored ? to - cut->from : cut->to - from;
  cut->destinationFrom = destinationFrom + static_cast<int>(lead * destinationSpan / span);
  cut->destinationTo = destinationFrom + static_cast<int>(tail * destinationSpan / span);
  return cut->destinationFrom < cut->destinationTo;
}

namespace {

// Between ports of different palettes or depths: the pixels go through a
// device-independent image, 24 bits for deep sources, else 8 bits with the
// source's colours.
GfxErr CopyThroughDib(PortRecord& source, PortRecord& destination, const Rect& destinationRect,
                      const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags) {
  // Only pixels the source has are read, so the image never outgrows it.
  const RECT wanted = SourceDeviceRect(source, sourceRect);
  const RECT bounds = DeviceBounds(source);
  PixelRect device{};
  Rect to{};
  // When no source pixels are visible, the copy counts as a success that draws nothing.
  if (!CutToSurface(bounds.right, bounds.bottom, {wanted.left, wanted.top, wanted.right, wanted.bottom},
                    destinationRect, flags, &device, &to)) {
    return 0;
  }
  const int width = device.width();
  const int height = device.height();

  ScratchBitmap scratch(source.dc, width, height);
  if (!scratch.ok()) return kGfxErrGdiFailed;
  BOOL copied = FALSE;
  {
    DevicePixelMapping mapping(source.dc);
    copied = BitBlt(scratch.dc(), 0, 0, width, height, source.dc, device.left, device.top, SRCCOPY);
  }
  if (!copied) return kGfxErrGdiFailed;
  // GetDIBits below needs the scratch bitmap out of any DC, so it is deselected first.
  scratch.Deselect();

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[kPaletteSize];
  } info{};
  // A source deeper than 8 bits is read as 24-bit. Otherwise it is read as 8-bit, with a colour
  // table of kPaletteSize entries that GetDIBits fills from the source DC.
  const int bitsPerPixel = source.depth > 8 ? 24 : 8;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height makes the rows top-down, so pixels begins with the top row.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info.header.biCompression = BI_RGB;
  if (bitsPerPixel == 8) info.header.biClrUsed = kPaletteSize;
  // Rows are padded to 4 bytes; for example, width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
  // bytes.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
  auto* header = reinterpret_cast<BITMAPINFO*>(&info);
  if (GetDIBits(source.dc, scratch.bitmap(), 0, static_cast<UINT>(height), pixels.data(), header,
                DIB_RGB_COLORS) != height) {
    return kGfxErrGdiFailed;
  }
  const BlitSpan target = MirroredDestination(to, flags);
  // Mirroring is done through the destination span's negative extents, and the image itself is
  // always read in full from (0, 0).
  const int drawn = StretchDIBits(destination.dc, target.x, target.y, target.width, target.height, 0, 0, width, height,
                                  pixels.data(), header, DIB_RGB_COLORS, CopyRop(mode));
  return drawn != 0 ? 0 : kGfxErrGdiFailed;
}

}  // namespace

DWORD CopyRop(std::uint16_t mode) { return mode < kCopyRops.size() ? kCopyRops[mode] : kCopyRops[0]; }
DWORD PatternRop(std::uint16_t mode) { return mode < kPatternRops.size() ? kPatternRops[mode] : kPatternRops[0]; }

GfxErr CopyPortBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect, const Rect& sourceRect,
                    std::uint16_t mode, std::uint16_t flags) {
  // Surface ports take their own copy path; every other source goes through GDI.
  if (IsSurfacePort(source)) return SurfacePortCopyBits(source, destination, destinationRect, sourceRect, mode, flags);
  return GdiCopyPortBits(source, destination, destinationRect, sourceRect, mode, flags);
}

GfxErr GdiCopyPortBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect,
                       const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags) {
  // Both ports stay inside a DrawScope for the whole copy.
  DrawScope sourceDraw(source);
  if (sourceDraw.error() != 0) return SetError(sourceDraw.error());
  DrawScope destinationDraw(destination);
  if (destinationDraw.error() != 0) return SetError(destinationDraw.error());
  SetStretchBltMode(destination.dc, StretchModeFor(flags));
  // With the same palette and depth, a direct StretchBlt works. Otherwise the pixels must go
  // through a device-independent image.
  if (source.palette == destination.palette && source.depth == destination.depth) {
    const BlitSpan span =
        MirroredSource(sourceRect.left, sourceRect.top, Width(sourceRect), Height(sourceRect), flags);
    const BOOL done = StretchBlt(destination.dc, destinationRect.left, destinationRect.top, Width(destinationRect),
                                 Height(destinationRect), source.dc, span.x, span.y, span.width, span.height,
                                 CopyRop(mode));
    return SetError(done ? 0 : kGfxErrGdiFailed);
  }
  return SetError(CopyThroughDib(source, destination, destinationRect, sourceRect, mode, flags));
}

}  // namespace vorlak::gfx

using namespace vorlak::gfx;

GfxErr gfxCopyBits(GfxPort* destination, GfxPort* source, const Rect* destinationRect, const Rect* sourceRect,
                   std::uint16_t mode) {
  PortRecord* from = CheckPort(source);
  if (from == nullptr) return kGfxErrBadPort;
  PortRecord* to = CheckPort(destination);
  if (to == nullptr) return kGfxErrBadPort;
  // A null rect records kGfxErrBadPort, and an empty rect succeeds with nothing drawn. A bad port,
  // by contrast, is returned without being recorded.
  if (destinationRect == nullptr || sourceRect == nullptr) return SetError(kGfxErrBadPort);
  if (rectIsEmpty(destinationRect) || rectIsEmpty(sourceRect)) return SetError(0);
  // Flags of 0 mean no mirroring and COLORONCOLOR stretching.
  return CopyPortBits(*from, *to, *destinationRect, *sourceRect, mode, 0);
}

GfxErr gfxFillRect(const Rect* rect, GfxColor color, std::uint16_t mode) {
  PortRecord* port = CurrentPort();
  if (port == nullptr) return kGfxErrBadPort;
  if (rect == nullptr) return SetError(kGfxErrBadPort);
  // SurfaceFillRect returns true when it has handled the fill itself. Otherwise the fill falls
  // back to a solid brush and PatternBlt.
  if (GfxErr error = 0; SurfaceFillRect(*port, *rect, color, mode, &error)) return SetError(error);
  GdiOwned<HBRUSH> brush(MakeSolidBrush(*port, color));
  // On failure MakeSolidBrush has already recorded an error, and that error is what gets returned.
  if (brush.get() == nullptr) return gfxGetError();
  return PatternBlt(*port, *rect, brush.get(), mode);
}

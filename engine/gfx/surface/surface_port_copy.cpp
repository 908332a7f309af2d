// Copies from a surface port: straight between the pixels of two surfaces
// of the same depth when nothing needs converting, else through the
// source surface's DrawToPort.
#include "gfx/surface/surface_port.h"
#include "gfx/surface/surface_rows.h"

namespace vorlak::gfx {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
  Rect both = a;
  return rectIntersect(&both, &b) != 0;
}

bool DirectCopyApplies(const PortRecord& source, const PortRecord& destination, const Rect& destinationRect,
                       const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags) {
  if (source.type != PortType::kSurface8 && source.type != PortType::kSurface16) return false;
  // 16-bit pixels are colours of their own, whatever palette either port
  // has; 8-bit pixels name entries of the palette and copy unchanged only
  // between ports that share it.
  const bool sameColours = destination.palette == source.palette || source.type == PortType::kSurface16;
  return mode == kGfxModeCopy && !source.scaled && !destination.scaled && destination.type == source.type &&
         IsSurfacePort(destination) && sameColours &&
         (flags & (kCopyMirrorX | kCopyMirrorY)) == 0 &&
         destinationRect.right - destinationRect.left == sourceRect.right - sourceRect.left &&
         destinationRect.bottom - destinationRect.top == sourceRect.bottom - sourceRect.top &&
         !source.surface->writeOnly() && !(IsDirectDrawPort(source) && IsDirectDrawPort(destination));
}

GfxErr DirectCopy(PortRecord& source, PortRecord& destination, const Rect& destinationRect, const Rect& sourceRect) {
  Surface& from = *source.surface;
  const PixelRect wanted = LogicalToPixels(source, sourceRect);
  const PixelRect cut = wanted.Intersect(from.Bounds());
  if (cut.empty()) return 0;
  // What was cut at the left or top moves the destination's start.
  const PixelRect target = LogicalToPixels(destination, destinationRect);
  const int x = target.left + (cut.left - wanted.left);
  const int y = target.top + (cut.top - wanted.top);
  SurfaceAccess access(from);
  if (access.error() != 0) return access.error();
  const int bytesPerPixel = from.depth() / 8;
  const SourceBlock block{x,
                          y,
                          cut.width(),
                          cut.height(),
                          from.Row(cut.top) + static_cast<std::ptrdiff_t>(cut.left) * bytesPerPixel,
                          -static_cast<std::ptrdiff_t>(from.rowBytes())};
  const PixelRect area{x, y, x + cut.width(), y + cut.height()};
  return WriteThroughClip(destination, area, [&](const RowTarget& rows) {
    if (bytesPerPixel == 2) {
      CopyRows16(rows, block);
    } else {
      CopyRows8(rows, block, false);
    }
  });
}

// The source rect in surface pixels, through the source's mapping when it
// is scaled.
GfxErr SourcePixels(PortRecord& source, const Rect& sourceRect, PixelRect* pixels) {
  if (!source.scaled) {
    *pixels = LogicalToPixels(source, sourceRect);
    return 0;
  }
  DrawScope draw(source);
  if (draw.error() != 0) return draw.error();
  POINT corners[2] = {{sourceRect.left, sourceRect.top}, {sourceRect.right, sourceRect.bottom}};
  LPtoDP(source.dc, corners, 2);
  *pixels = {static_cast<int>(corners[0].x), static_cast<int>(corners[0].y), static_cast<int>(corners[1].x),
             static_cast<int>(corners[1].y)};
  return 0;
}

GfxErr SurfacesCopy(PortRecord& source, PortRecord& destination, const Rect& destinationRect, const Rect& sourceRect,
                    std::uint16_t mode, std::uint16_t flags) {
  PixelRect pixels{};
  if (const GfxErr error = SourcePixels(source, sourceRect, &pixels); error != 0) return error;
  SurfaceColors colors = SurfaceColors::kRgb;
  if (source.depth == 8 && source.palette == destination.palette && !source.surface->NeedsOwnColors(destination)) {
    colors = SurfaceColors::kPaletteIndices;
  }
  SurfaceColorsFollowPalette(source);
  return source.surface->DrawToPort(destination, destinationRect, pixels, CopyRop(mode),
                                    flags & (kCopyMirrorX | kCopyMirrorY), colors);
}

}  // namespace

GfxErr SurfacePortCopyBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect,
                           const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags) {
  if (source.lockCount == 0 || destination.lockCount == 0) return SetError(kGfxErrPortNotLocked);
  // Within one port GDI copies through its device context: overlapping
  // rects read the source as it was, and a DirectDraw surface, which
  // cannot be locked while GDI holds it, is never both.
  if (&source == &destination && (Overlap(destinationRect, sourceRect) || IsDirectDrawPort(source))) {
    return GdiCopyPortBits(source, destination, destinationRect, sourceRect, mode, flags);
  }
  if (DirectCopyApplies(source, destination, destinationRect, sourceRect, mode, flags)) {
    return SetError(DirectCopy(source, destination, destinationRect, sourceRect));
  }
  return SetError(SurfacesCopy(source, destination, destinationRect, sourceRect, mode, flags));
}

}  // namespace vorlak::gfx

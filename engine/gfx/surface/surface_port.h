// Surface ports: offscreen ports of a given depth whose pixels live in a
// surface, with direct blitters for the common cases. The port code calls
// these where a surface port behaves differently from a memory port.
#pragma once

#include <cstdint>

#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/port/port_record.h"
#include "gfx/surface/surface.h"

namespace vorlak::gfx {

inline bool IsSurfacePort(const PortRecord& port) { return port.surface != nullptr; }
inline bool IsDirectDrawPort(const PortRecord& port) {
  return port.surface != nullptr && port.surface->kind() == SurfaceKind::kDirectDraw;
}
// Display, memory, window and DIB-section ports select their palette's own
// Win32 palette; DirectDraw surface ports keep a private one.
inline bool SharesPalette(const PortRecord& port) { return !IsDirectDrawPort(port); }

// The offscreen port of gfxCreateMemoryPort for any depth but -1: 8 and 16
// bits get their own port kinds, any other depth (0 = the screen's) the
// 24-bit kind. Null on failure with the last error set.
PortRecord* NewSurfacePort(std::int16_t width, std::int16_t height, std::int16_t depth, GfxPalette* palette);
// Releases and frees the surface of a port being destroyed.
void DestroySurfaceOf(PortRecord& port);

// Locking makes no device context; the surface gives one while drawing.
GfxErr LockSurfacePort(PortRecord& port);

// The surface colours of an 8-bit port follow its palette.
void SurfaceColorsFollowPalette(PortRecord& port);
// DIBINDEX of the colour's palette index on 8-bit surface ports.
COLORREF SurfaceColorToColorRef(const PortRecord& port, GfxColor color);

// CopyBits with a surface port as the source.
GfxErr SurfacePortCopyBits(PortRecord& source, PortRecord& destination, const Rect& destinationRect,
                           const Rect& sourceRect, std::uint16_t mode, std::uint16_t flags);

// The direct paths; each returns false when the case is not theirs (the
// caller then draws through GDI), else true with the result in *error.
bool SurfaceFillRect(PortRecord& port, const Rect& rect, GfxColor color, std::uint16_t mode, GfxErr* error);
// Bitmaps: plain rows straight from the caller's data (before decoding),
// run-length rows (and 16-bit pixels not yet in processor order) from the
// decoder's output.
bool SurfaceDrawPlainRows(PortRecord& port, const BitmapHeader& header, const std::uint8_t* data, std::int16_t x,
                          std::int16_t y, std::uint16_t mode, GfxErr* error);
bool SurfaceDrawDecodedRows(PortRecord& port, const BitmapHeader& header, const BitmapPixels& pixels, std::int16_t x,
                            std::int16_t y, std::uint16_t mode, GfxErr* error);
bool SurfaceReadPixel(PortRecord& port, Point point, GfxColor* color);

// For its lifetime, images of palette indices (DIB_PAL_COLORS) drawn into
// an 8-bit surface port keep every index unchanged: the surface's colours
// and the selected palette are both the grey ramp (entry i = (i, i, i)).
// Nothing happens for other ports or images. Needs the device context.
class IndexPreservingScope {
 public:
  IndexPreservingScope(PortRecord& port, bool paletteIndices);
  ~IndexPreservingScope();
  IndexPreservingScope(const IndexPreservingScope&) = delete;
  IndexPreservingScope& operator=(const IndexPreservingScope&) = delete;

 private:
  PortRecord& port_;
  GdiOwned<HPALETTE> ramp_;
  bool active_ = false;
};

// StretchDIBits of an image into a port; on an 8-bit surface port an image
// of palette indices (DIB_PAL_COLORS) keeps every index unchanged.
int StretchDib(PortRecord& port, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
               int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

}  // namespace vorlak::gfx

// A pixel buffer in one of the formats GDI draws into: 1, 4 or 8 bits of
// colour-table indexes, 16 bits with 5-5-5 or 5-6-5 masks, 24 or 32 bits.
//
// Pixel values ("raw" values) are what raster operations combine; colours
// go in and out through the surface's format and colour table. Rows are
// addressed top-down whatever the memory order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gdi/cache_line_allocator.h"
#include "win/gdi.h"

namespace platform::gdi {

// A number no surface has had: every surface starts with one, and every
// write into it takes a new one.
std::uint64_t NextChangeStamp();
// The stamp the next change will take: while it stays the same, no surface
// was written to (or made).
std::uint64_t PendingChangeStamp();

struct Surface {
  Surface() = default;
  Surface(Surface&&) = default;
  Surface& operator=(Surface&&) = default;
  // A copy owns a copy of the pixels (a view's copy owns them too).
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);

  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int stride = 0;        // bytes from one row to the next in memory
  bool bottomUp = false;  // row 0 is the last in memory, as in most DIBs
  std::uint8_t* bits = nullptr;
  std::vector<std::uint8_t, CacheLineAllocator<std::uint8_t>> storage;  // owns bits unless the surface is a view

  // Indexed formats: the colours of the indexes. A surface of the display
  // at 8 bits reads the system palette instead.
  std::vector<RGBQUAD> colours;
  bool usesSystemPalette = false;
  // A device-dependent monochrome bitmap: copies to and from colour take
  // the DCs' text and background colours instead of its colour table.
  bool monochromeDevice = false;

  // 16 and 32 bits: the channel masks.
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;

  // Changes with every write into the pixels or the colour table through
  // the layer (drawing calls, bitmap and DIB calls, DirectDraw blits and
  // unlocks), so that whoever shows the pixels compares one number instead
  // of the pixels. Writes a program makes through a pointer it was given to
  // a DIB section's bits are not seen until one of those calls.
  std::uint64_t changeStamp = NextChangeStamp();
  void NoteChange() { changeStamp = NextChangeStamp(); }

  std::uint8_t* Row(int y) const {
    return bits + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride;
  }
  std::uint32_t Get(int x, int y) const;
  void Put(int x, int y, std::uint32_t raw);
  std::uint32_t RawMask() const {
    return bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1u;
  }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // The colour table in effect (the system palette where the surface uses it).
  std::span<const RGBQUAD> Colours() const;
  // Same pixel layout and colours, so raw values copy unchanged.
  bool SameFormat(const Surface& other) const;

  // Colour of a raw value, and the nearest raw value of a plain RGB colour.
  COLORREF RawToRgb(std::uint32_t raw) const;
  std::uint32_t RgbToRaw(COLORREF rgb) const;
};

// A surface over the same pixels that owns nothing; valid while `surface`
// keeps its pixels.
Surface ViewOf(const Surface& surface);

// Bytes per row with rows padded to `alignment` bytes.
int RowBytes(int width, int bitsPerPixel, int alignment);

// An owning surface of the given format, cleared to zero; empty (width 0)
// when the size would overflow.
Surface MakeSurface(int width, int height, int bitsPerPixel, int rowAlignment);
void SetRgbMasks(Surface& surface, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
// Whether a 32-bit surface's colour channels reach into its top byte.
inline bool UsesTopByte(const Surface& surface) {
  return ((surface.redMask | surface.greenMask | surface.blueMask) & 0xFF000000u) != 0;
}

// The index of the nearest colour of the table (squared distance).
std::uint32_t NearestIndex(std::span<const RGBQUAD> table, COLORREF rgb);
std::uint32_t NearestIndex(std::span<const PALETTEENTRY> table, COLORREF rgb);

inline COLORREF QuadToRgb(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }
inline RGBQUAD RgbToQuad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

}  // namespace platform::gdi

// Direct writing into a surface port's pixels: rects in surface pixels,
// the walk over the destination's clip, and the row writers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/port/port_record.h"
#include "gfx/surface/surface.h"

namespace vorlak::gfx {

// A logical rect of an unscaled port in its surface's pixels.
PixelRect LogicalToPixels(const PortRecord& port, const Rect& logical);

// The destination of a row writer: the surface rows and the part of them
// that may be written.
struct RowTarget {
  std::uint8_t* bits;
  std::ptrdiff_t lastRowOffset;
  std::int32_t rowBytes;
  PixelRect clip;
  std::uint8_t* Row(int y) const { return bits + lastRowOffset - static_cast<std::ptrdiff_t>(y) * rowBytes; }
};

// A block of source rows: where its top-left lands in the surface, its
// size, its first row and the distance from one row to the next.
struct SourceBlock {
  int x, y, width, height;
  const std::uint8_t* rows;
  std::ptrdiff_t rowDistance;
};

// Runs a writer once for each part of the destination's clip that meets
// the block (in surface pixels), with the destination's access held.
// A port without clipping is cut to the surface only.
GfxErr WriteThroughClip(PortRecord& destination, const PixelRect& block,
                        const std::function<void(const RowTarget&)>& writer);

// The row writers. Each cuts the block to the target's clip and draws
// nothing when no part of it is inside.
void CopyRows16(const RowTarget& target, const SourceBlock& source);
// transparent: source bytes of 0 leave the destination.
void CopyRows8(const RowTarget& target, const SourceBlock& source, bool transparent);
void FillRows8(const RowTarget& target, const PixelRect& rect, std::uint8_t value);
// Source rows of 1-bit pixels, most significant bit first; set bits write
// the value, clear bits leave the destination. Only the bytes that hold the
// block's pixels are read, so a row may end in a partial word.
void ExpandRows1To8(const RowTarget& target, const SourceBlock& source, std::uint8_t value);
// Decoded pixels of run-length rows: only pixels whose coverage says
// written (or, unless transparent, filled with 0) reach the destination.
void CopyCoveredRows(const RowTarget& target, const SourceBlock& source, int bytesPerPixel,
                     const std::uint8_t* coverage, bool transparent);

}  // namespace vorlak::gfx

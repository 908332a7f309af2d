// The pixels a 'blit' description stands for: an offscreen pixmap's own
// rows, in the library's decoded layout already (8, 16 or 32 bits a pixel,
// rows padded to 32 bits, top row first). Copying them is the whole of
// decoding; the sprite world composes its frame through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace blit_component {

struct BlitFormat {
  int depth = 0;  // 8, 16 or 32
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The row length of a pixmap of the format (0 for a depth not taken).
std::size_t BlitRowBytes(int depth, std::uint32_t width);

// Copies rows [firstRow, lastRow) and columns [left, right) of the pixmap
// in `source` to dest, one row of right - left pixels every destRowBytes.
// False, writing nothing, when the source is shorter than the pixmap or the
// rows or columns lie outside it.
bool CopyBlitRows(const BlitFormat& format, std::span<const std::uint8_t> source, std::uint32_t firstRow,
                  std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                  std::size_t destRowBytes);

}  // namespace blit_component

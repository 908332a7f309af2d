/*
 * Checks and copies the pixels of an 8-, 16- or 32-bit pixmap whose rows are padded to 32 bits,
 * copying a rectangle row by row to a destination with its own row length.
 */
#include "blit_pixels.h"

#include <cstring>

namespace blit_component {

std::size_t BlitRowBytes(int depth, std::uint32_t width) {
  if (depth != 8 && depth != 16 && depth != 32) return 0;
  // Bits rounded up to whole 32-bit words: depth 8, width 5 gives 40 bits, (40 + 31) / 32 = 2
  // words, so 8 bytes.
  return ((std::size_t{width} * static_cast<std::size_t>(depth) + 31) / 32) * 4;
}

bool CopyBlitRows(const BlitFormat& format, std::span<const std::uint8_t> source, std::uint32_t firstRow,
                  std::uint32_t lastRow, std::uint32_t left, std::uint32_t right, std::uint8_t* dest,
                  std::size_t destRowBytes) {
  const std::size_t rowBytes = BlitRowBytes(format.depth, format.width);
  // Dividing the size by rowBytes, rather than multiplying rowBytes by the height, cannot
  // overflow.
  if (rowBytes == 0 || dest == nullptr || source.size() / rowBytes < format.height) return false;
  if (firstRow > lastRow || lastRow > format.height || left > right || right > format.width) return false;
  const std::size_t pixelBytes = static_cast<std::size_t>(format.depth) / 8;
  const std::size_t span = (right - left) * pixelBytes;
  // Checked only when some row is copied, so an empty row range succeeds whatever destRowBytes is.
  if (span > destRowBytes && lastRow > firstRow) return false;
  for (std::uint32_t y = firstRow; y < lastRow; ++y) {
    std::memcpy(dest + (y - firstRow) * destRowBytes, source.data() + y * rowBytes + left * pixelBytes, span);
  }
  return true;
}

}  // namespace blit_component

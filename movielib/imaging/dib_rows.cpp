/*
 * Converts whole images between row layouts, reading source rows from the last one up while
 * writing destination rows top to bottom, so every output is flipped vertically. ConvertRowsTo24
 * carries the row loop for the three-byte outputs and takes a per-pixel callable that does the
 * byte shuffle. The row strides come from SourceRowBytes and DibRowBytes24. Only `width` pixels
 * are written per row, so destination padding bytes keep whatever they held.
 */
#include "imaging/dib_rows.h"

#include <cstring>

#include "imaging/pixel_rows.h"

namespace movielib::imaging {
namespace {

// Repeats the top bits of a 5-bit channel in the low three, so 0 maps to 0 and 31 to 255; 16 gives
// 128 | 4 = 132.
constexpr std::uint8_t Widen5(unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); }

// The source row that lands in destination row y of a bottom-up copy.
const std::uint8_t* BottomUpSource(const std::uint8_t* source, std::size_t rowBytes, std::uint16_t height,
                                   std::size_t y) {
  // Only called with y < height, so height - 1 - y stays in range; for height 2, y of 0 reads row
  // 1.
  return source + (height - 1 - y) * rowBytes;
}

// A bottom-up copy of 3-byte pixels: `pixel` reads kSourceBytes at s and
// writes three bytes at d.
template <std::size_t kSourceBytes, typename Pixel>
void ConvertRowsTo24(const std::uint8_t* source, std::size_t sourceRow, std::uint8_t* dest, std::size_t destRow,
                     std::uint16_t width, std::uint16_t height, Pixel pixel) {
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = BottomUpSource(source, sourceRow, height, y);
    std::uint8_t* d = dest + y * destRow;
    // s advances by the source pixel size and d by three, so the row's tail beyond width x 3 bytes
    // is never touched.
    for (std::size_t x = 0; x < width; ++x, s += kSourceBytes, d += 3) pixel(s, d);
  }
}

// Red, green, blue to blue, green, red, and back.
void SwapRedBlue(const std::uint8_t* s, std::uint8_t* d) {
  d[0] = s[2];
  d[1] = s[1];
  d[2] = s[0];
}

}  // namespace

void DIBRows32To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  ConvertRowsTo24<4>(source, SourceRowBytes(32, width), dest, DibRowBytes24(width), width, height,
                     [](const std::uint8_t* s, std::uint8_t* d) {
                       // Source byte 0 is padding and is dropped; red at s[1] ends in d[2].
                       d[0] = s[3];
                       d[1] = s[2];
                       d[2] = s[1];
                     });
}

void DIBRows24To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  ConvertRowsTo24<3>(source, SourceRowBytes(24, width), dest, DibRowBytes24(width), width, height, SwapRedBlue);
}

void DIBRows16To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  ConvertRowsTo24<2>(source, SourceRowBytes(16, width), dest, DibRowBytes24(width), width, height,
                     [](const std::uint8_t* s, std::uint8_t* d) {
                       const unsigned pixel = platform::LoadLittleEndianU16(s);
                       // Blue sits in the low five bits, green above it, red in bits 10 to 14; the
                       // masks drop bit 15.
                       d[0] = Widen5(pixel & 0x1F);
                       d[1] = Widen5((pixel >> 5) & 0x1F);
                       d[2] = Widen5((pixel >> 10) & 0x1F);
                     });
}

void DIBRowsCopy(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t wordsPerRow, std::uint16_t height) {
  // Widened before multiplying, so four times a 16-bit count cannot wrap.
  const std::size_t rowBytes = std::size_t{wordsPerRow} * 4;
  for (std::size_t y = 0; y < height; ++y) {
    std::memcpy(dest + y * rowBytes, BottomUpSource(source, rowBytes, height, y), rowBytes);
  }
}

void DIBRows2To4(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  const std::size_t sourceRow = SourceRowBytes(2, width);
  const std::size_t destRow = SourceRowBytes(4, width);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* s = BottomUpSource(source, sourceRow, height, y);
    std::uint8_t* d = dest + y * destRow;
    // Cleared first because pixels are ORed into place; this also zeroes the nibbles past the last
    // pixel.
    std::memset(d, 0, destRow);
    for (std::size_t x = 0; x < width; ++x) {
      // The leftmost pixel of each source byte is in its top two bits: byte 0xE4 gives 3, 2, 1, 0.
      const unsigned value = (s[x / 4] >> (6 - 2 * (x % 4))) & 3u;
      // Even pixels take the high nibble, so pixels 3 and 2 become 0x32.
      d[x / 2] |= static_cast<std::uint8_t>(value << (x % 2 == 0 ? 4 : 0));
    }
  }
}

void CopyDIB24ToRGB24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height) {
  // The strides are the reverse of DIBRows24To24's: padded DIB rows are read, packed rows written,
  // and the last source row still lands first.
  ConvertRowsTo24<3>(source, DibRowBytes24(width), dest, SourceRowBytes(24, width), width, height, SwapRedBlue);
}

void SwapLongArray(std::uint32_t* values, std::size_t count) {
  // A count of 0 leaves the values untouched.
  for (std::size_t i = 0; i < count; ++i) values[i] = platform::ReverseBytes32(values[i]);
}

}  // namespace movielib::imaging

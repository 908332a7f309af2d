// Blitters to the monochrome screen: an ordered 4 x 4 dither of direct
// sources through the monochrome dither table, error diffusion of the grey
// levels of indexed sources, and 1-bit sources copied inverted.
#include <algorithm>
#include <cstring>

#include "imaging/blit_rows.h"
#include "imaging/dither_blitters.h"
#include "imaging/pixel_rows.h"
#include "imaging/inverse_table.h"

namespace movielib::imaging {
namespace {

// The cell of a 16-bit pixel: its colour bits shifted down by one, the
// unused top bit dropped.
inline unsigned Cell16(const std::uint8_t* p) { return (LoadNative<std::uint16_t>(p) >> 1) & 0x3FFFu; }
inline unsigned Cell24(const std::uint8_t* p) { return ColourCell(p[0], p[1], p[2]); }
inline unsigned Cell32(const std::uint8_t* p) { return ColourCell(p[1], p[2], p[3]); }

// Every pixel of row y takes bit (7 - x mod 4) of its cell's pattern byte
// in plane (y mod 4). Four pixels make a nibble, two nibbles a byte.
template <std::size_t kBytes, unsigned (*kCell)(const std::uint8_t*)>
void OrderedDither(const BlitBand& band, const BlitTables& tables) {
  if (tables.colourLookup == nullptr || band.width == 0) return;
  const std::size_t width = band.width;
  const std::size_t rowBytes = IndexRowBytes(DisplayMode::kMonochrome, width);
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::size_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    const std::uint8_t* plane = tables.colourLookup + (y & 3) * kCellCount;
    const std::uint8_t* s = source;
    std::size_t x = 0;
    std::size_t out = 0;
    for (; x + 8 <= width; x += 8, s += 8 * kBytes) {
      const unsigned high = (plane[kCell(s)] & 0x80u) | (plane[kCell(s + kBytes)] & 0x40u) |
                            (plane[kCell(s + 2 * kBytes)] & 0x20u) | (plane[kCell(s + 3 * kBytes)] & 0x10u);
      const unsigned low = (plane[kCell(s + 4 * kBytes)] & 0x80u) | (plane[kCell(s + 5 * kBytes)] & 0x40u) |
                           (plane[kCell(s + 6 * kBytes)] & 0x20u) | (plane[kCell(s + 7 * kBytes)] & 0x10u);
      dest[out++] = static_cast<std::uint8_t>(high | (low >> 4));
    }
    if (x < width) {
      unsigned bits = 0;
      for (unsigned k = 0; x < width; ++x, ++k, s += kBytes) {
        bits |= ((plane[kCell(s)] >> (7 - (k & 3))) & 1u) << (7 - k);
      }
      dest[out++] = static_cast<std::uint8_t>(bits);
    }
    std::memset(dest + out, 0, rowBytes - out);
  }
}

template <unsigned kBits>
unsigned SourceIndex(const std::uint8_t* row, std::size_t x) {
  if constexpr (kBits == 8) return row[x];
  else return PackedIndex(row, x, kBits);
}

// One pixel of the diffusion: v is its grey plus the errors from above and
// from the previous pixel; the error passed on is half the difference to
// the output, rounded up, and none when v already lies outside 0 to 255.
inline bool DiffusePixel(int v, std::int8_t& passed) {
  if (v < 0) {
    passed = 0;
    return false;
  }
  if (v > 255) {
    passed = 0;
    return true;
  }
  const bool white = v >= 128;
  const int difference = v - (white ? 256 : 0);
  // Half, rounded toward positive infinity: -128..127 gives -64..64.
  passed = static_cast<std::int8_t>(difference >= 0 ? (difference + 1) / 2 : -((-difference) / 2));
  return white;
}

template <unsigned kBits>
void ErrorDiffusion(const BlitBand& band, const BlitTables& tables) {
  if (tables.errorRows == nullptr || tables.translation.size() < 256 || band.width == 0) return;
  const std::uint8_t* grey = tables.translation.data();
  const std::size_t width = band.width;
  const std::size_t slots = RoundUp(width, 16) + 2;
  std::int8_t* rowA = tables.errorRows;
  std::int8_t* rowB = tables.errorRows + slots;
  if (tables.bandRow == 0) std::memset(tables.errorRows, 0, 2 * slots);
  const std::size_t rowBytes = IndexRowBytes(DisplayMode::kMonochrome, width);
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::size_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    std::memset(dest, 0, rowBytes);
    if (((tables.bandRow + y) & 1) == 0) {
      // Left to right: errors from above in A, this row's into B.
      for (std::size_t i = 0; i < width; ++i) {
        const int v = grey[SourceIndex<kBits>(source, i)] + rowA[i + 1] + rowB[i];
        if (DiffusePixel(v, rowB[i + 1])) dest[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
      }
    } else {
      // Right to left: errors from above in B, this row's into A.
      for (std::size_t i = width; i-- > 0;) {
        const int v = grey[SourceIndex<kBits>(source, i)] + rowB[i + 1] + rowA[i + 2];
        if (DiffusePixel(v, rowA[i + 1])) dest[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
      }
    }
  }
}

}  // namespace

std::size_t IndexRowBytes(DisplayMode mode, std::size_t width) {
  switch (mode) {
    case DisplayMode::kMonochrome:
      return RoundUp(width, 16) / 8;
    case DisplayMode::kPacked16Colour:
    case DisplayMode::kPlanar16Colour:
      return RoundUp(width, 4) / 2;
    case DisplayMode::kPalette8:
      return RoundUp(width, 2);
    default:
      return 0;
  }
}

void BlitMonoFrom1(const BlitBand& band, const BlitTables&) {
  const std::size_t rowBytes = IndexRowBytes(DisplayMode::kMonochrome, band.width);
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t i = 0; i < rowBytes; ++i) d[i] = static_cast<std::uint8_t>(~s[i]);
  });
}

void BlitMonoFrom16(const BlitBand& band, const BlitTables& tables) { OrderedDither<2, Cell16>(band, tables); }
void BlitMonoFrom24(const BlitBand& band, const BlitTables& tables) { OrderedDither<3, Cell24>(band, tables); }
void BlitMonoFrom32(const BlitBand& band, const BlitTables& tables) { OrderedDither<4, Cell32>(band, tables); }
void BlitMonoFrom2(const BlitBand& band, const BlitTables& tables) { ErrorDiffusion<2>(band, tables); }
void BlitMonoFrom4(const BlitBand& band, const BlitTables& tables) { ErrorDiffusion<4>(band, tables); }
void BlitMonoFrom8(const BlitBand& band, const BlitTables& tables) { ErrorDiffusion<8>(band, tables); }

}  // namespace movielib::imaging

// Blitters to the 16-colour and 256-colour palette screens: every pixel
// takes one of four device colours prepared for its colour, chosen by its
// place in a fixed 4 x 4 pattern. A row's four choices are set up once, so
// a pixel costs one table read.
#include <cstring>

#include "imaging/blit_rows.h"
#include "imaging/colour_maps.h"
#include "imaging/dither_blitters.h"
#include "imaging/inverse_table.h"

namespace movielib::imaging {
namespace {

inline unsigned Cell16(const std::uint8_t* p) { return (LoadNative<std::uint16_t>(p) >> 1) & 0x3FFFu; }
inline unsigned Cell24(const std::uint8_t* p) { return ColourCell(p[0], p[1], p[2]); }
inline unsigned Cell32(const std::uint8_t* p) { return ColourCell(p[1], p[2], p[3]); }

// The table each column of row y reads, for x mod 4 = 0 to 3: plane
// DitherPlane(x, y) of a block of `planeBytes`-byte planes. With `swapPairs`
// the columns of each pair trade places.
struct RowPlanes {
  const std::uint8_t* of[4];
  RowPlanes(const std::uint8_t* base, std::size_t planeBytes, std::size_t y, bool swapPairs) {
    for (unsigned k = 0; k < 4; ++k) of[k] = base + DitherPlane(swapPairs ? k ^ 1u : k, y) * planeBytes;
  }
};

// Writes a row's indexes: mode 5 one a byte, modes 3 and 4 two a byte with
// the left in the high nibble; the row's padding is set to 0.
template <bool kPacked, typename IndexOf>
void WriteRow(std::uint8_t* dest, std::size_t width, std::size_t rowBytes, IndexOf index) {
  std::size_t x = 0;
  if constexpr (kPacked) {
    for (; x + 4 <= width; x += 4) {
      dest[x / 2] = static_cast<std::uint8_t>((index(x) << 4) | (index(x + 1) & 0xFu));
      dest[x / 2 + 1] = static_cast<std::uint8_t>((index(x + 2) << 4) | (index(x + 3) & 0xFu));
    }
    for (; x < width; ++x) {
      const unsigned v = index(x) & 0xFu;
      if ((x & 1) == 0) dest[x / 2] = static_cast<std::uint8_t>(v << 4);
      else dest[x / 2] = static_cast<std::uint8_t>(dest[x / 2] | v);
    }
    std::memset(dest + (width + 1) / 2, 0, rowBytes - (width + 1) / 2);
  } else {
    for (; x + 4 <= width; x += 4) {
      dest[x] = static_cast<std::uint8_t>(index(x));
      dest[x + 1] = static_cast<std::uint8_t>(index(x + 1));
      dest[x + 2] = static_cast<std::uint8_t>(index(x + 2));
      dest[x + 3] = static_cast<std::uint8_t>(index(x + 3));
    }
    for (; x < width; ++x) dest[x] = static_cast<std::uint8_t>(index(x));
    std::memset(dest + width, 0, rowBytes - width);
  }
}

constexpr DisplayMode ModeOf(bool packed) { return packed ? DisplayMode::kPacked16Colour : DisplayMode::kPalette8; }

template <bool kPacked, std::size_t kBytes, unsigned (*kCell)(const std::uint8_t*)>
void FromDirect(const BlitBand& band, const BlitTables& tables) {
  if (tables.colourLookup == nullptr) return;
  const std::size_t rowBytes = IndexRowBytes(ModeOf(kPacked), band.width);
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::size_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    const RowPlanes planes(tables.colourLookup, kCellCount, y, false);
    const std::uint8_t* s = source;
    WriteRow<kPacked>(dest, band.width, rowBytes,
                      [&](std::size_t x) -> unsigned { return planes.of[x & 3][kCell(s + x * kBytes)]; });
  }
}

template <bool kPacked>
void FromOneBit(const BlitBand& band, const BlitTables& tables) {
  if (tables.colourLookup == nullptr) return;
  const std::size_t rowBytes = IndexRowBytes(ModeOf(kPacked), band.width);
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::size_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    const RowPlanes planes(tables.colourLookup, kCellCount, y, false);
    const std::uint8_t* s = source;
    // A set bit is black (cell 0), a clear one white (the last cell).
    WriteRow<kPacked>(dest, band.width, rowBytes, [&](std::size_t x) -> unsigned {
      return planes.of[x & 3][PackedIndex(s, x, 1) != 0 ? 0u : kCellCount - 1];
    });
  }
}

template <bool kPacked, unsigned kBits>
void FromIndexed(const BlitBand& band, const BlitTables& tables) {
  if (tables.translation.size() < kIndexedTranslationBytes) return;
  // The 4-bit screen takes the 2- and 4-bit sources' pixel pairs the
  // other way round.
  constexpr bool kSwapPairs = kPacked && kBits < 8;
  const std::size_t rowBytes = IndexRowBytes(ModeOf(kPacked), band.width);
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::size_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    const RowPlanes planes(tables.translation.data(), 256, y, kSwapPairs);
    const std::uint8_t* s = source;
    WriteRow<kPacked>(dest, band.width, rowBytes, [&](std::size_t x) -> unsigned {
      if constexpr (kBits == 8) return planes.of[x & 3][s[x]];
      else return planes.of[x & 3][PackedIndex(s, x, kBits)];
    });
  }
}

}  // namespace

void BlitIndex4From1(const BlitBand& band, const BlitTables& tables) { FromOneBit<true>(band, tables); }
void BlitIndex4From16(const BlitBand& band, const BlitTables& tables) { FromDirect<true, 2, Cell16>(band, tables); }
void BlitIndex4From24(const BlitBand& band, const BlitTables& tables) { FromDirect<true, 3, Cell24>(band, tables); }
void BlitIndex4From32(const BlitBand& band, const BlitTables& tables) { FromDirect<true, 4, Cell32>(band, tables); }
void BlitIndex4From2(const BlitBand& band, const BlitTables& tables) { FromIndexed<true, 2>(band, tables); }
void BlitIndex4From4(const BlitBand& band, const BlitTables& tables) { FromIndexed<true, 4>(band, tables); }
void BlitIndex4From8(const BlitBand& band, const BlitTables& tables) { FromIndexed<true, 8>(band, tables); }

void BlitIndex8From1(const BlitBand& band, const BlitTables& tables) { FromOneBit<false>(band, tables); }
void BlitIndex8From16(const BlitBand& band, const BlitTables& tables) { FromDirect<false, 2, Cell16>(band, tables); }
void BlitIndex8From24(const BlitBand& band, const BlitTables& tables) { FromDirect<false, 3, Cell24>(band, tables); }
void BlitIndex8From32(const BlitBand& band, const BlitTables& tables) { FromDirect<false, 4, Cell32>(band, tables); }
void BlitIndex8From2(const BlitBand& band, const BlitTables& tables) { FromIndexed<false, 2>(band, tables); }
void BlitIndex8From4(const BlitBand& band, const BlitTables& tables) { FromIndexed<false, 4>(band, tables); }
void BlitIndex8From8(const BlitBand& band, const BlitTables& tables) { FromIndexed<false, 8>(band, tables); }

}  // namespace movielib::imaging

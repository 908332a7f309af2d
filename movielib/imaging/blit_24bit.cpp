// Blitters to the 24-bit screens: bytes red, green, blue (mode 9) or blue,
// green, red (mode 11). The indexed and 1-bit routines serve both: the
// translation carries the byte order.
#include "imaging/blit_rows.h"
#include "imaging/blitters.h"

namespace movielib::imaging {
namespace {

void FromIndexed(const BlitBand& band, const BlitTables& tables, unsigned bits) {
  if (tables.translation.size() < (std::size_t{4} << bits)) return;
  const std::uint8_t* entries = tables.translation.data();
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x) {
      const unsigned index = bits == 8 ? s[x] : PackedIndex(s, x, bits);
      std::memcpy(d + 3 * x, entries + 4 * index, 3);
    }
  });
}

// 32- or 24-bit sources: the three colour bytes at `red` in source order,
// written in the given order.
template <std::size_t kSourceBytes, std::size_t kRed, bool kReverse>
void FromRgb(const BlitBand& band) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x, s += kSourceBytes, d += 3) {
      d[0] = s[kReverse ? kRed + 2 : kRed];
      d[1] = s[kRed + 1];
      d[2] = s[kReverse ? kRed : kRed + 2];
    }
  });
}

// 5-5-5 through the mode's lookup: a from the first half, b from the
// second; bytes 0 and 1 are (a with its low byte cleared) | b, byte 2 is
// a's low byte.
void From16(const BlitBand& band, const BlitTables& tables, bool highFirst) {
  if (tables.lookup == nullptr) return;
  const PixelLookup16& lookup = *tables.lookup;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x, s += 2, d += 3) {
      const unsigned a = lookup[highFirst ? s[1] : s[0]];
      const unsigned b = lookup[256u + (highFirst ? s[0] : s[1])];
      const unsigned word = (a & 0xFF00u) | b;
      d[0] = static_cast<std::uint8_t>(word);
      d[1] = static_cast<std::uint8_t>(word >> 8);
      d[2] = static_cast<std::uint8_t>(a);
    }
  });
}

}  // namespace

void Blit24From1(const BlitBand& band, const BlitTables&) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    ForEachOneBitRun(s, band.width, [&](std::size_t first, std::size_t count, bool set) {
      std::memset(d + 3 * first, set ? 0x00 : 0xFF, 3 * count);
    });
  });
}

void Blit24From2(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 2); }
void Blit24From4(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 4); }
void Blit24From8(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 8); }

void BlitRGB24From16(const BlitBand& band, const BlitTables& tables) { From16(band, tables, false); }
void BlitBGR24From16(const BlitBand& band, const BlitTables& tables) { From16(band, tables, true); }

void BlitRGB24From24(const BlitBand& band, const BlitTables&) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { std::memcpy(d, s, std::size_t{band.width} * 3); });
}
void BlitRGB24From32(const BlitBand& band, const BlitTables&) { FromRgb<4, 1, false>(band); }
void BlitBGR24From24(const BlitBand& band, const BlitTables&) { FromRgb<3, 0, true>(band); }
void BlitBGR24From32(const BlitBand& band, const BlitTables&) { FromRgb<4, 1, true>(band); }

}  // namespace movielib::imaging

// Blitters to the 24-bit screens: bytes red, green, blue (mode 9) or blue,
// green, red (mode 11). The indexed and 1-bit routines serve both: the
// translation carries the byte order.
#include "imaging/blit_kernels.h"
#include "imaging/blit_rows.h"
#include "imaging/blitters.h"

namespace movielib::imaging {
namespace {

// Each pixel's entry is stored whole, its fourth byte overwritten by the
// next pixel's; the row's last pixel takes its three bytes only.
template <unsigned kBits>
void FromIndexed(const BlitBand& band, const BlitTables& tables) {
  constexpr std::size_t kEntries = std::size_t{1} << kBits;
  if (tables.translation.size() < 4 * kEntries) return;
  std::uint32_t entries[kEntries];
  std::memcpy(entries, tables.translation.data(), sizeof entries);
  const std::size_t last = band.width - 1u;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    auto put = [&](std::size_t x, unsigned index) { StoreNative(d + 3 * x, entries[index]); };
    if constexpr (kBits == 8) {
      for (std::size_t x = 0; x < last; ++x) put(x, s[x]);
    } else {
      ForEachPackedIndex<kBits>(s, last, put);
    }
    const unsigned index = kBits == 8 ? s[last] : PackedIndex(s, last, kBits);
    std::memcpy(d + 3 * last, &entries[index], 3);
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
  static const OneBitPatterns<3> patterns = MakeOneBitPatterns<3>({0xFF, 0xFF, 0xFF});
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { ExpandOneBitRow(s, d, width, patterns); });
}

void Blit24From2(const BlitBand& band, const BlitTables& tables) { FromIndexed<2>(band, tables); }
void Blit24From4(const BlitBand& band, const BlitTables& tables) { FromIndexed<4>(band, tables); }
void Blit24From8(const BlitBand& band, const BlitTables& tables) { FromIndexed<8>(band, tables); }

void BlitRGB24From16(const BlitBand& band, const BlitTables& tables) { From16(band, tables, false); }
void BlitBGR24From16(const BlitBand& band, const BlitTables& tables) { From16(band, tables, true); }

void BlitRGB24From24(const BlitBand& band, const BlitTables&) { CopyRows(band, std::size_t{band.width} * 3); }
// 32-bit sources are x, red, green, blue; 24-bit ones red, green, blue.
void BlitRGB24From32(const BlitBand& band, const BlitTables&) {
  ActiveBlitKernels().rearrange(band, BytePattern{4, 3, {1, 2, 3, -1}});
}
void BlitBGR24From24(const BlitBand& band, const BlitTables&) {
  ActiveBlitKernels().rearrange(band, BytePattern{3, 3, {2, 1, 0, -1}});
}
void BlitBGR24From32(const BlitBand& band, const BlitTables&) {
  ActiveBlitKernels().rearrange(band, BytePattern{4, 3, {3, 2, 1, -1}});
}

}  // namespace movielib::imaging

// Blitters to the 16-bit screens: 5-5-5 (modes 6 and 8), 5-6-5 (7) and
// 5-6-5 stored high byte first (12).
#include <cstring>

#include "imaging/blit_kernels.h"
#include "imaging/blit_rows.h"
#include "imaging/blitters.h"

namespace movielib::imaging {
namespace {

// Packers as objects, not functions, so that each row loop inlines its
// packer and the compiler can vectorise it.
constexpr auto Pack555 = [](unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
};
constexpr auto Pack565 = [](unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
};
std::uint16_t Swap(std::uint16_t v) { return static_cast<std::uint16_t>((v << 8) | (v >> 8)); }

// Red, green, blue sources (24 bits: bytes 0-2; 32 bits: bytes 1-3) packed
// by truncating each channel. A row's source and destination never overlap,
// which lets the compiler vectorise the loop.
template <std::size_t kSourceBytes, std::size_t kRed, typename Pack>
void PackRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, std::size_t width, Pack pack) {
  if constexpr (kSourceBytes == 4) {
    // Whole pixels as words: x, red, green, blue in memory order.
    for (std::size_t x = 0; x < width; ++x) {
      std::uint32_t v;
      std::memcpy(&v, s + x * 4, 4);
      StoreNative(d + 2 * x, pack((v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24));
    }
  } else {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = s + x * kSourceBytes + kRed;
      StoreNative(d + 2 * x, pack(p[0], p[1], p[2]));
    }
  }
}
template <std::size_t kSourceBytes, std::size_t kRed, typename Pack>
void FromRgb(const BlitBand& band, Pack pack) {
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { PackRow<kSourceBytes, kRed>(s, d, width, pack); });
}

void FromOneBit(const BlitBand& band, const OneBitPatterns<2>& patterns) {
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { ExpandOneBitRow(s, d, width, patterns); });
}

}  // namespace

void Blit555From1(const BlitBand& band, const BlitTables&) {
  static const OneBitPatterns<2> patterns = MakeOneBitPatterns<2>({0xFF, 0x7F});
  FromOneBit(band, patterns);
}
void Blit16From1(const BlitBand& band, const BlitTables&) {
  static const OneBitPatterns<2> patterns = MakeOneBitPatterns<2>({0xFF, 0xFF});
  FromOneBit(band, patterns);
}

void Blit555From16(const BlitBand& band, const BlitTables&) { CopyRows(band, std::size_t{band.width} * 2); }

void Blit555From24(const BlitBand& band, const BlitTables&) { FromRgb<3, 0>(band, Pack555); }
void Blit555From32(const BlitBand& band, const BlitTables&) { FromRgb<4, 1>(band, Pack555); }
void Blit565From24(const BlitBand& band, const BlitTables&) { FromRgb<3, 0>(band, Pack565); }
void Blit565From32(const BlitBand& band, const BlitTables&) { FromRgb<4, 1>(band, Pack565); }
void Blit565SwappedFrom24(const BlitBand& band, const BlitTables&) {
  FromRgb<3, 0>(band, [](unsigned r, unsigned g, unsigned b) { return Swap(Pack565(r, g, b)); });
}
void Blit565SwappedFrom32(const BlitBand& band, const BlitTables&) {
  FromRgb<4, 1>(band, [](unsigned r, unsigned g, unsigned b) { return Swap(Pack565(r, g, b)); });
}

void Blit16From8(const BlitBand& band, const BlitTables& tables) {
  if (tables.translation.size() < 256 * 2) return;
  std::uint16_t entries[256];
  std::memcpy(entries, tables.translation.data(), sizeof entries);
  ActiveBlitKernels().index8To16(band, entries);
}

// A 4-bit source byte is two pixels and its entry holds both, so the whole
// bytes of a row go through the 8-bit kernel's 32-bit entries; a 2-bit
// byte is four. An odd last group writes only its pixels inside the width.
void Blit16From4(const BlitBand& band, const BlitTables& tables) {
  if (tables.translation.size() < 256 * 4) return;
  std::uint32_t entries[256];
  std::memcpy(entries, tables.translation.data(), sizeof entries);
  BlitBand bytes = band;
  bytes.width = static_cast<std::uint16_t>(band.width / 2u);
  if (bytes.width != 0) ActiveBlitKernels().index8To32(bytes, entries);
  if (band.width % 2u == 0) return;
  const std::size_t last = bytes.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { std::memcpy(d + 4 * last, &entries[s[last]], 2); });
}

void Blit16From2(const BlitBand& band, const BlitTables& tables) {
  if (tables.translation.size() < 256 * 8) return;
  const std::uint8_t* entries = tables.translation.data();
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    const std::size_t whole = band.width / 4u;
    for (std::size_t i = 0; i < whole; ++i) std::memcpy(d + 8 * i, entries + 8 * s[i], 8);
    if (band.width % 4u != 0) std::memcpy(d + 8 * whole, entries + 8 * s[whole], 2 * (band.width % 4u));
  });
}

// 5-5-5 through the mode's lookup: L1[low byte] | L2[high byte].
void Blit16From16(const BlitBand& band, const BlitTables& tables) {
  if (tables.lookup == nullptr) return;
  const bool ownLookup = tables.lookup == PixelLookupForMode(DisplayMode::k565) ||
                         tables.lookup == PixelLookupForMode(DisplayMode::k565Swapped);
  const BlitKernels& kernels = ownLookup ? ActiveBlitKernels() : PlainBlitKernels();
  const DisplayMode mode =
      tables.lookup == PixelLookupForMode(DisplayMode::k565Swapped) ? DisplayMode::k565Swapped : DisplayMode::k565;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    kernels.rgb555To565(s, d, band.width, *tables.lookup, mode);
  });
}

}  // namespace movielib::imaging

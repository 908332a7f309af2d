// Blitters to the 16-bit screens: 5-5-5 (modes 6 and 8), 5-6-5 (7) and
// 5-6-5 stored high byte first (12).
#include "imaging/blit_kernels.h"
#include "imaging/blit_rows.h"
#include "imaging/blitters.h"

namespace movielib::imaging {
namespace {

std::uint16_t Pack555(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
std::uint16_t Pack565(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
std::uint16_t Swap(std::uint16_t v) { return static_cast<std::uint16_t>((v << 8) | (v >> 8)); }

// Red, green, blue sources (24 bits: bytes 0-2; 32 bits: bytes 1-3) packed
// by truncating each channel.
template <std::size_t kSourceBytes, std::size_t kRed, typename Pack>
void FromRgb(const BlitBand& band, Pack pack) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x, s += kSourceBytes) {
      StoreNative(d + 2 * x, pack(s[kRed], s[kRed + 1], s[kRed + 2]));
    }
  });
}

void FromOneBit(const BlitBand& band, std::uint16_t white) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    ForEachOneBitRun(s, band.width, [&](std::size_t first, std::size_t count, bool set) {
      for (std::size_t x = first; x < first + count; ++x) StoreNative(d + 2 * x, set ? std::uint16_t{0} : white);
    });
  });
}

}  // namespace

void Blit555From1(const BlitBand& band, const BlitTables&) { FromOneBit(band, 0x7FFF); }
void Blit16From1(const BlitBand& band, const BlitTables&) { FromOneBit(band, 0xFFFF); }

void Blit555From16(const BlitBand& band, const BlitTables&) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { std::memcpy(d, s, std::size_t{band.width} * 2); });
}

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
  const std::uint8_t* entries = tables.translation.data();
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x) std::memcpy(d + 2 * x, entries + 2 * s[x], 2);
  });
}

// A 4-bit source byte is two pixels and its entry holds both; a 2-bit byte
// is four. An odd last group writes only its pixels inside the width.
void Blit16From4(const BlitBand& band, const BlitTables& tables) {
  if (tables.translation.size() < 256 * 4) return;
  const std::uint8_t* entries = tables.translation.data();
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    const std::size_t whole = band.width / 2u;
    for (std::size_t i = 0; i < whole; ++i) std::memcpy(d + 4 * i, entries + 4 * s[i], 4);
    if (band.width % 2u != 0) std::memcpy(d + 4 * whole, entries + 4 * s[whole], 2);
  });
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

// Blitters to the 32-bit screens, modes 13 to 16: bytes x, red, green, blue
// (13); red, green, blue, x (14); x, blue, green, red (15); blue, green,
// red, x (16). The byte order comes with the call; another mode converts
// nothing.
#include "imaging/blit_kernels.h"
#include "imaging/blit_rows.h"
#include "imaging/blitters.h"

namespace movielib::imaging {
namespace {

// Where red and blue go in a pixel of the mode, and the padding byte.
struct ByteOrder {
  std::size_t red, green, blue, pad;
};
constexpr ByteOrder OrderOf(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::kXrgb32:
      return {1, 2, 3, 0};
    case DisplayMode::kRgbx32:
      return {0, 1, 2, 3};
    case DisplayMode::kXbgr32:
      return {3, 2, 1, 0};
    default:
      return {2, 1, 0, 3};  // kBgrx32
  }
}

// Red, green and blue from the source bytes given, into the mode's places;
// the padding byte from the source byte given, or 0.
BytePattern PatternOf(DisplayMode mode, std::uint8_t sourceBytes, std::int8_t red, std::int8_t pad) {
  const ByteOrder order = OrderOf(mode);
  BytePattern pattern{sourceBytes, 4, {}};
  pattern.from[order.red] = red;
  pattern.from[order.green] = static_cast<std::int8_t>(red + 1);
  pattern.from[order.blue] = static_cast<std::int8_t>(red + 2);
  pattern.from[order.pad] = pad;
  return pattern;
}

// 2- and 4-bit sources a source byte at a time: the pixels of each byte
// value made once per call from the translation's entries, then one copy
// per byte; a last partial byte copies the pixels inside the width.
template <unsigned kBits>
void FromPacked(const BlitBand& band, const BlitTables& tables) {
  constexpr std::size_t kPerByte = 8 / kBits;
  constexpr std::size_t kEntries = std::size_t{1} << kBits;
  if (!IsThirtyTwoBitMode(tables.mode) || tables.translation.size() < 4 * kEntries) return;
  std::uint32_t entries[kEntries];
  std::memcpy(entries, tables.translation.data(), sizeof entries);
  std::uint32_t pixelsOf[256][kPerByte];
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::size_t k = 0; k < kPerByte; ++k) {
      pixelsOf[byte][k] = entries[(byte >> (8 - kBits * (k + 1))) & (kEntries - 1)];
    }
  }
  const std::size_t whole = band.width / kPerByte;
  const std::size_t rest = band.width % kPerByte;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t i = 0; i < whole; ++i) std::memcpy(d + 4 * kPerByte * i, pixelsOf[s[i]], 4 * kPerByte);
    if (rest != 0) std::memcpy(d + 4 * kPerByte * whole, pixelsOf[s[whole]], 4 * rest);
  });
}

}  // namespace

void Blit32From1(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode)) return;
  static const OneBitPatterns<4> patterns = MakeOneBitPatterns<4>({0xFF, 0xFF, 0xFF, 0xFF});
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { ExpandOneBitRow(s, d, width, patterns); });
}

void Blit32From2(const BlitBand& band, const BlitTables& tables) { FromPacked<2>(band, tables); }
void Blit32From4(const BlitBand& band, const BlitTables& tables) { FromPacked<4>(band, tables); }

void Blit32From8(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode) || tables.translation.size() < 4 * 256) return;
  std::uint32_t entries[256];
  std::memcpy(entries, tables.translation.data(), sizeof entries);
  ActiveBlitKernels().index8To32(band, entries);
}

void Blit32From16(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode) || tables.lookup == nullptr) return;
  const BlitKernels& kernels =
      tables.lookup == PixelLookupForMode(tables.mode) ? ActiveBlitKernels() : PlainBlitKernels();
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    kernels.rgb555To32(s, d, band.width, *tables.lookup, tables.mode);
  });
}

// The source's unused byte goes into the padding byte, except in mode 15,
// whose padding byte is 0.
void Blit32From32(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode)) return;
  if (tables.mode == DisplayMode::kXrgb32) {
    CopyRows(band, std::size_t{band.width} * 4);
    return;
  }
  const std::int8_t pad = tables.mode == DisplayMode::kXbgr32 ? -1 : 0;
  ActiveBlitKernels().rearrange(band, PatternOf(tables.mode, 4, 1, pad));
}

void Blit32From24(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode)) return;
  ActiveBlitKernels().rearrange(band, PatternOf(tables.mode, 3, 0, -1));
}

}  // namespace movielib::imaging

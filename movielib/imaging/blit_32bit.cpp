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

void FromIndexed(const BlitBand& band, const BlitTables& tables, unsigned bits) {
  if (!IsThirtyTwoBitMode(tables.mode) || tables.translation.size() < (std::size_t{4} << bits)) return;
  const std::uint8_t* entries = tables.translation.data();
  // The kernels read whole 32-bit entries; the core's blocks are aligned.
  if (bits == 8 && reinterpret_cast<std::uintptr_t>(entries) % alignof(std::uint32_t) == 0) {
    const BlitKernels& kernels = ActiveBlitKernels();
    kernels.index8To32(band, reinterpret_cast<const std::uint32_t*>(entries));
    return;
  }
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x) {
      const unsigned index = bits == 8 ? s[x] : PackedIndex(s, x, bits);
      std::memcpy(d + 4 * x, entries + 4 * index, 4);
    }
  });
}

}  // namespace

void Blit32From1(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode)) return;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    ForEachOneBitRun(s, band.width, [&](std::size_t first, std::size_t count, bool set) {
      std::memset(d + 4 * first, set ? 0x00 : 0xFF, 4 * count);
    });
  });
}

void Blit32From2(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 2); }
void Blit32From4(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 4); }
void Blit32From8(const BlitBand& band, const BlitTables& tables) { FromIndexed(band, tables, 8); }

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
  const ByteOrder order = OrderOf(tables.mode);
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    if (tables.mode == DisplayMode::kXrgb32) {
      std::memcpy(d, s, std::size_t{band.width} * 4);
      return;
    }
    for (std::size_t x = 0; x < band.width; ++x, s += 4, d += 4) {
      const std::uint8_t pixel[4] = {s[0], s[1], s[2], s[3]};
      d[order.pad] = tables.mode == DisplayMode::kXbgr32 ? 0 : pixel[0];
      d[order.red] = pixel[1];
      d[order.green] = pixel[2];
      d[order.blue] = pixel[3];
    }
  });
}

void Blit32From24(const BlitBand& band, const BlitTables& tables) {
  if (!IsThirtyTwoBitMode(tables.mode)) return;
  const ByteOrder order = OrderOf(tables.mode);
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x, s += 3, d += 4) {
      d[order.pad] = 0;
      d[order.red] = s[0];
      d[order.green] = s[1];
      d[order.blue] = s[2];
    }
  });
}

}  // namespace movielib::imaging

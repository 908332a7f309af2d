/*
 * Reads and writes single pixels of a Surface in each packing, and converts between pixel values
 * and colours. Get and Put unpack and pack values by bitsPerPixel, going through Row, which turns
 * a top-down y into a memory row. RawToRgb and RgbToRaw use the colour table (or the system
 * palette) for indexed formats and the channel masks otherwise. MakeSurface allocates a zeroed
 * owning buffer; ViewOf shares another surface's bits without owning them, and the copy
 * constructor turns any surface, view or not, into an owner. A process-wide atomic counter hands
 * out change stamps so each one is new.
 */
#include "gdi/surface.h"

#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include "gdi/system_palette.h"

namespace platform::gdi {
namespace {

// One channel of a masked pixel, widened to 8 bits by repeating its top bits.
std::uint8_t Extract(std::uint32_t raw, std::uint32_t mask) {
  // A zero mask returns early because countr_zero of 0 is 32, and shifting a 32-bit value by 32 is
  // undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  std::uint32_t value = (raw & mask) >> shift;
  // Wide channels keep their top 8 bits. Narrow ones are moved to the top and their top bits
  // repeated below: a 5-bit 0x1F gives 0xF8 | 0x07 = 0xFF, and 0x10 gives 0x80 | 0x04 = 0x84.
  if (width >= 8) return static_cast<std::uint8_t>(value >> (width - 8));
  value <<= (8 - width);
  return static_cast<std::uint8_t>(value | (value >> width));
}

std::uint32_t Insert(std::uint8_t channel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  // Narrow fields take the channel's top bits, so 0xFF into 0x7C00 is 0xFF >> 3 = 0x1F shifted by
  // 10, giving 0x7C00. Wider fields put the 8 bits at the top of the field and leave the rest
  // zero.
  const std::uint32_t value = width >= 8 ? std::uint32_t{channel} << (width - 8) : channel >> (8 - width);
  return (value << shift) & mask;
}

// At most 3 * 255 * 255 = 195075, which fits in an int.
int DistanceSquared(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

template <typename Entry, typename Channels>
std::uint32_t Nearest(std::span<const Entry> table, COLORREF rgb, Channels channels) {
  std::uint32_t best = 0;
  int bestDistance = INT_MAX;
  // The strict < keeps the first of equally near entries, and an exact match ends the scan. An
  // empty table yields index 0.
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    int r, g, b;
    channels(table[i], r, g, b);
    const int d = DistanceSquared(r, g, b, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace

std::uint32_t NearestIndex(std::span<const RGBQUAD> table, COLORREF rgb) {
  // Only the red, green and blue fields are compared; the reserved byte is ignored.
  return Nearest(table, rgb, [](const RGBQUAD& q, int& r, int& g, int& b) {
    r = q.rgbRed;
    g = q.rgbGreen;
    b = q.rgbBlue;
  });
}

std::uint32_t NearestIndex(std::span<const PALETTEENTRY> table, COLORREF rgb) {
  return Nearest(table, rgb, [](const PALETTEENTRY& e, int& r, int& g, int& b) {
    r = e.peRed;
    g = e.peGreen;
    b = e.peBlue;
  });
}

namespace {
// Starts at 1, so a stamp of 0 is never handed out. Relaxed order is enough because only the
// distinctness of stamps matters.
std::atomic<std::uint64_t> gNextChangeStamp{1};
}  // namespace

std::uint64_t NextChangeStamp() { return gNextChangeStamp.fetch_add(1, std::memory_order_relaxed); }

// Reads without advancing, so two equal readings mean no NextChangeStamp call happened in between.
std::uint64_t PendingChangeStamp() { return gNextChangeStamp.load(std::memory_order_relaxed); }

// changeStamp is not copied; the default member initializer gives the copy a fresh stamp. A source
// with null bits leaves the copy with null bits and empty storage.
Surface::Surface(const Surface& other)
    : width(other.width),
      height(other.height),
      bitsPerPixel(other.bitsPerPixel),
      stride(other.stride),
      bottomUp(other.bottomUp),
      colours(other.colours),
      usesSystemPalette(other.usesSystemPalette),
      monochromeDevice(other.monochromeDevice),
      redMask(other.redMask),
      greenMask(other.greenMask),
      blueMask(other.blueMask) {
  if (other.bits != nullptr) {
    // Copies stride * height bytes from the source's bits, which may belong to a view, so the copy
    // always owns its pixels.
    storage.assign(other.bits, other.bits + static_cast<std::size_t>(stride) * height);
    bits = storage.data();
  }
}

Surface& Surface::operator=(const Surface& other) {
  // Builds an owning copy first and moves it in, so bits ends up pointing at this object's own
  // storage and not at the other's.
  if (this != &other) *this = Surface(other);
  return *this;
}

std::uint32_t Surface::Get(int x, int y) const {
  // Coordinates are not checked here; callers keep them inside the surface (see Contains).
  const std::uint8_t* row = Row(y);
  switch (bitsPerPixel) {
    case 1:
      // Bit 7 of each byte holds the leftmost pixel: x = 0 is bit 7 and x = 9 is bit 6 of byte 1.
      return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
      // An even x is the high nibble and an odd x is the low one.
      return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8:
      return row[x];
    case 16: {
      std::uint16_t v;
      // memcpy reads a possibly unaligned 16-bit value in host byte order.
      std::memcpy(&v, row + x * 2, 2);
      return v;
    }
    case 24: {
      const std::uint8_t* p = row + x * 3;
      // The three bytes are read lowest first into bits 0 to 23.
      return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    }
    default: {
      std::uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v;
    }
  }
}

void Surface::Put(int x, int y, std::uint32_t raw) {
  std::uint8_t* row = Row(y);
  switch (bitsPerPixel) {
    // One- and four-bit writes read the shared byte and change only this pixel's bits, so the
    // neighbouring pixels survive.
    case 1: {
      const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
      row[x >> 3] = static_cast<std::uint8_t>((raw & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
      break;
    }
    case 4: {
      std::uint8_t& b = row[x >> 1];
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0u) | (raw & 0x0Fu))
                  : static_cast<std::uint8_t>((b & 0x0Fu) | ((raw & 0x0Fu) << 4));
      break;
    }
    case 8:
      row[x] = static_cast<std::uint8_t>(raw);
      break;
    case 16: {
      // Bits of raw above the format's width are dropped.
      const std::uint16_t v = static_cast<std::uint16_t>(raw);
      std::memcpy(row + x * 2, &v, 2);
      break;
    }
    case 24: {
      std::uint8_t* p = row + x * 3;
      p[0] = static_cast<std::uint8_t>(raw);
      p[1] = static_cast<std::uint8_t>(raw >> 8);
      p[2] = static_cast<std::uint8_t>(raw >> 16);
      break;
    }
    default:
      std::memcpy(row + x * 4, &raw, 4);
      break;
  }
}

std::span<const RGBQUAD> Surface::Colours() const {
  if (usesSystemPalette) return SystemPaletteColours();
  return colours;
}

bool Surface::SameFormat(const Surface& other) const {
  if (bitsPerPixel != other.bitsPerPixel) return false;
  if (bitsPerPixel <= 8) {
    // A device monochrome bitmap takes its colours from the DC, so it never matches an ordinary
    // 1-bit surface even with identical tables.
    if (monochromeDevice != other.monochromeDevice) return false;
    // Two surfaces on the system palette read the same table, so the comparison is skipped.
    if (usesSystemPalette && other.usesSystemPalette) return true;
    const auto a = Colours();
    const auto b = other.Colours();
    // Tables must match byte for byte, reserved bytes included.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
  }
  // Direct-colour formats compare only their masks.
  return redMask == other.redMask && greenMask == other.greenMask && blueMask == other.blueMask;
}

COLORREF Surface::RawToRgb(std::uint32_t raw) const {
  if (bitsPerPixel <= 8) {
    const auto table = Colours();
    // An index past the end of the table reads as black.
    if (raw < table.size()) return QuadToRgb(table[raw]);
    return 0;
  }
  return RGB(Extract(raw, redMask), Extract(raw, greenMask), Extract(raw, blueMask));
}

std::uint32_t Surface::RgbToRaw(COLORREF rgb) const {
  if (bitsPerPixel <= 8) return NearestIndex(Colours(), rgb);
  // Each channel is cut down to its field width, so the value is the nearest only in the sense
  // that the low bits are truncated.
  return Insert(GetRValue(rgb), redMask) | Insert(GetGValue(rgb), greenMask) | Insert(GetBValue(rgb), blueMask);
}

Surface ViewOf(const Surface& surface) {
  // storage stays empty, so the view owns nothing. colours is copied into the view, and the view
  // gets its own change stamp.
  Surface view;
  view.width = surface.width;
  view.height = surface.height;
  view.bitsPerPixel = surface.bitsPerPixel;
  view.stride = surface.stride;
  view.bottomUp = surface.bottomUp;
  view.bits = surface.bits;
  view.colours = surface.colours;
  view.usesSystemPalette = surface.usesSystemPalette;
  view.monochromeDevice = surface.monochromeDevice;
  SetRgbMasks(view, surface.redMask, surface.greenMask, surface.blueMask);
  return view;
}

int RowBytes(int width, int bitsPerPixel, int alignment) {
  // The arithmetic is done in long long so that width * bitsPerPixel cannot overflow. For example,
  // width 3 at 4 bits with alignment 4 gives 12 bits, 2 bytes, padded to 4.
  const long long bitsPerRow = static_cast<long long>(width) * bitsPerPixel;
  const long long bytes = (bitsPerRow + 7) / 8;
  const long long aligned = (bytes + alignment - 1) / alignment * alignment;
  // -1 signals a row too long for an int; MakeSurface treats it as failure.
  return aligned > INT_MAX ? -1 : static_cast<int>(aligned);
}

void SetRgbMasks(Surface& surface, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  surface.redMask = red;
  surface.greenMask = green;
  surface.blueMask = blue;
}

Surface MakeSurface(int width, int height, int bitsPerPixel, int rowAlignment) {
  Surface surface;
  // Invalid sizes return the default surface: width 0 and null bits.
  if (width <= 0 || height <= 0) return surface;
  const int stride = RowBytes(width, bitsPerPixel, rowAlignment);
  // Pixel buffers are bounded well below what a 32-bit program could have
  // asked for; larger requests fail rather than exhaust memory.
  constexpr long long kMaxBytes = 256ll << 20;
  if (stride < 0 || static_cast<long long>(stride) * height > kMaxBytes) return surface;
  surface.width = width;
  surface.height = height;
  surface.bitsPerPixel = bitsPerPixel;
  surface.stride = stride;
  surface.storage.assign(static_cast<std::size_t>(stride) * height, 0);
  surface.bits = surface.storage.data();
  // Default masks are 5-5-5 for 16 bits and 8-8-8 for 24 and 32. Indexed formats keep zero masks
  // and an empty colour table.
  if (bitsPerPixel == 16) SetRgbMasks(surface, 0x7C00, 0x03E0, 0x001F);
  if (bitsPerPixel >= 24) SetRgbMasks(surface, 0xFF0000, 0x00FF00, 0x0000FF);
  return surface;
}

}  // namespace platform::gdi

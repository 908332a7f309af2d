/*
 * Converts runs of a surface's pixels into 0x00RRGGBB words. XrgbRows is built once per surface
 * and chooses a path in its constructor: a palette lookup for 8 bits or fewer, a fixed-shift
 * converter or a per-thread table of all 65536 values for 16 bits, and a plain load or a
 * mask-and-shift for 24 and 32. Convert then fills one run of one row. PaintXrgb builds a single
 * XrgbRows and converts each row of an area into a frame buffer.
 */
#include "gdi/xrgb.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "gdi/five_bit_rows.h"

namespace platform::gdi {
namespace {

// Derives the shifts Widen needs to bring a channel to 8 bits. For 0x7C00 (5 bits), shift is 10,
// left 3, right 0. For a 10-bit mask, left is 0 and right is 2, so the two low bits are dropped.
XrgbRows::Channel ChannelOf(std::uint32_t mask) {
  XrgbRows::Channel channel;
  if (mask == 0) return channel;  // every value reads 0
  const int width = std::popcount(mask);
  channel.mask = mask;
  channel.shift = std::countr_zero(mask);
  channel.left = std::max(8 - width, 0);
  channel.right = std::max(width - 8, 0);
  // Repeat copies a narrow channel's top bits into the low bits left empty, so its maximum reaches
  // 0xFF: 5-bit 31 becomes 248, and 248 | 248 >> 5 gives 255. When repeat is 0, the OR changes
  // nothing.
  channel.repeat = width < 8 ? width : 0;
  return channel;
}

inline std::uint32_t Widen(std::uint32_t raw, const XrgbRows::Channel& c) {
  const std::uint32_t value = (((raw & c.mask) >> c.shift) << c.left) >> c.right;
  return (value | (value >> c.repeat)) & 0xFFu;
}

template <int Bytes>
inline std::uint32_t LoadRaw(const std::uint8_t* p) {
  if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    // The bytes are joined lowest first, so the value reads as the low three bytes of a
    // little-endian 32-bit load would.
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
void MaskedRow(const std::uint8_t* from, int count, std::uint32_t* out, XrgbRows::Channel red,
               XrgbRows::Channel green, XrgbRows::Channel blue) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t raw = LoadRaw<Bytes>(from + static_cast<std::ptrdiff_t>(i) * Bytes);
    out[i] = (Widen(raw, red) << 16) | (Widen(raw, green) << 8) | Widen(raw, blue);
  }
}

// The converter of a 16-bit layout that fixed shifts serve (5-6-5 and
// 5-5-5, the displays' and the game's pictures'); null for other masks.
XrgbRows::FiveBitRow FiveBitRowFor(const Surface& surface) {
  // Both fixed layouts keep blue in the low five bits, so any other blue mask is turned away
  // first.
  if (surface.blueMask != 0x001Fu) return nullptr;
  if (surface.redMask == 0xF800u && surface.greenMask == 0x07E0u) return FiveSixFiveRow;
  if (surface.redMask == 0x7C00u && surface.greenMask == 0x03E0u) return FiveFiveFiveRow;
  return nullptr;
}

// The colours of every 16-bit value for one set of masks, made once for
// each set a thread meets in a row: a 16-bit row then converts a value at a
// time through the table.
struct SixteenBitColours {
  std::uint32_t red = 0, green = 0, blue = 0;
  std::vector<std::uint32_t> table;
};

const std::uint32_t* SixteenBitTable(const Surface& surface, XrgbRows::Channel red, XrgbRows::Channel green,
                                     XrgbRows::Channel blue) {
  thread_local SixteenBitColours colours;
  // The table is kept per thread, so it needs no lock. It is rebuilt when it is still empty or
  // when this thread meets masks other than the last ones it saw.
  if (colours.table.empty() || colours.red != surface.redMask || colours.green != surface.greenMask ||
      colours.blue != surface.blueMask) {
    colours.red = surface.redMask;
    colours.green = surface.greenMask;
    colours.blue = surface.blueMask;
    colours.table.resize(std::size_t{1} << 16);
    for (std::uint32_t raw = 0; raw < colours.table.size(); ++raw) {
      colours.table[raw] = (Widen(raw, red) << 16) | (Widen(raw, green) << 8) | Widen(raw, blue);
    }
  }
  return colours.table.data();
}

// Masks that place each channel where 0x00RRGGBB has it.
bool IsXrgbLayout(const Surface& surface) {
  return surface.redMask == 0xFF0000u && surface.greenMask == 0x00FF00u && surface.blueMask == 0x0000FFu;
}

template <int Bytes>
void XrgbLayoutRow(const std::uint8_t* from, int count, std::uint32_t* out) {
  // Dropping the top byte leaves a 32-bit pixel's fourth byte out of the result.
  for (int i = 0; i < count; ++i) out[i] = LoadRaw<Bytes>(from + static_cast<std::ptrdiff_t>(i) * Bytes) & 0xFFFFFFu;
}

}  // namespace

XrgbRows::XrgbRows(const Surface& surface) : surface_(surface) {
  // Depths up to 8 convert only through lookup_, one entry per possible index, and return before
  // the masks are read.
  if (surface.bitsPerPixel <= 8) {
    const std::uint32_t count = std::uint32_t{1} << surface.bitsPerPixel;
    for (std::uint32_t raw = 0; raw < count; ++raw) lookup_[raw] = ToXrgb(surface.RawToRgb(raw));
    return;
  }
  red_ = ChannelOf(surface.redMask);
  green_ = ChannelOf(surface.greenMask);
  blue_ = ChannelOf(surface.blueMask);
  if (surface.bitsPerPixel == 16) {
    // The 64K table is built only when no fixed-shift converter matches the masks.
    fiveBitRow_ = FiveBitRowFor(surface);
    if (fiveBitRow_ == nullptr) sixteen_ = SixteenBitTable(surface, red_, green_, blue_);
  }
  xrgbLayout_ = IsXrgbLayout(surface);
}

void XrgbRows::Convert(int x, int y, int count, std::uint32_t* out) const {
  const std::uint8_t* row = surface_.Row(y);
  switch (surface_.bitsPerPixel) {
    case 1:
      for (int i = 0; i < count; ++i) {
        const int at = x + i;
        // Pixels run from the high bit down. Pixel 10 is in byte 1, at bit 7 - 2 = 5.
        out[i] = lookup_[(row[at >> 3] >> (7 - (at & 7))) & 1u];
      }
      break;
    case 4:
      for (int i = 0; i < count; ++i) {
        const int at = x + i;
        // Even pixels take the high nibble. Pixel 3 is the low nibble of byte 1.
        out[i] = lookup_[(at & 1) ? (row[at >> 1] & 0x0Fu) : (row[at >> 1] >> 4)];
      }
      break;
    case 8:
      for (int i = 0; i < count; ++i) out[i] = lookup_[row[x + i]];
      break;
    case 16: {
      const std::uint8_t* from = row + static_cast<std::ptrdiff_t>(x) * 2;
      if (fiveBitRow_ != nullptr) {
        fiveBitRow_(from, count, out, RowInstructions::kWidest);
        break;
      }
      for (int i = 0; i < count; ++i) out[i] = sixteen_[LoadRaw<2>(from + static_cast<std::ptrdiff_t>(i) * 2)];
      break;
    }
    case 24:
      if (xrgbLayout_) {
        XrgbLayoutRow<3>(row + static_cast<std::ptrdiff_t>(x) * 3, count, out);
      } else {
        MaskedRow<3>(row + static_cast<std::ptrdiff_t>(x) * 3, count, out, red_, green_, blue_);
      }
      break;
    default:
      if (xrgbLayout_) {
        XrgbLayoutRow<4>(row + static_cast<std::ptrdiff_t>(x) * 4, count, out);
      } else {
        MaskedRow<4>(row + static_cast<std::ptrdiff_t>(x) * 4, count, out, red_, green_, blue_);
      }
      break;
  }
}

// The area is in frame coordinates and origin is where the surface sits in the frame. With origin
// (10,5), area.left 12 and y 7, the run starts at surface pixel (2,2) and at frame index 7 *
// frameWidth + 12.
void PaintXrgb(const Surface& surface, POINT origin, const RECT& area, std::uint32_t* frame, int frameWidth) {
  // An empty width returns before any XrgbRows, and so any 16-bit table, is built.
  if (area.right <= area.left) return;
  const XrgbRows rows(surface);
  for (LONG y = area.top; y < area.bottom; ++y) {
    rows.Convert(area.left - origin.x, y - origin.y, area.right - area.left,
                 frame + static_cast<std::size_t>(y) * frameWidth + area.left);
  }
}

}  // namespace platform::gdi

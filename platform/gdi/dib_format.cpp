/*
 * Parses a BITMAPINFO into a DibFormat. It checks the dimensions, depth and compression, settles
 * the channel masks, and reads the colour table either as RGB or as PALETTEINDEX values. DibView
 * then wraps caller-owned bits as a Surface in that format. WrapPaletteIndexes and ResolvedColours
 * adjust the read table against a particular DC.
 */
#include "gdi/dib_format.h"

#include <bit>
#include <cstring>

#include "gdi/dc_access.h"

namespace platform::gdi {
namespace {

// Width and height magnitudes are limited to 32768.
constexpr LONG kMaxDimension = 1 << 15;

// One run of set bits inside a pixel of `bits` bits.
bool IsChannelMask(int bits, std::uint32_t mask) {
  // A mask must be nonzero and have no bits above the pixel's width.
  if (mask == 0 || (bits < 32 && (mask >> bits) != 0)) return false;
  const std::uint32_t low = mask >> std::countr_zero(mask);
  // After shifting out the trailing zeros, a single run is 2^k - 1. For example, 0x07E0 becomes
  // 0x3F, and 0x3F & 0x40 is 0. 0x0505 becomes 0x101, and 0x101 & 0x102 is 0x100, so it is
  // refused.
  return (low & (low + 1)) == 0;
}

// Pixels read through masks are taken apart channel by channel, so any
// layout of the channels works as long as each is one run of bits.
bool MasksAllowed(int bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  if (bits != 16 && bits != 32) return false;
  return IsChannelMask(bits, r) && IsChannelMask(bits, g) && IsChannelMask(bits, b);
}

}  // namespace

const BYTE* ColourTableOf(const BITMAPINFO* info) {
  return reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
}

namespace {

// A header of at least 52 bytes has the three masks right after the BITMAPINFOHEADER fields; a
// shorter one has them where the colour table would start.
const BYTE* MaskBytes(const BITMAPINFO* info) {
  return info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD)
             ? reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER)
             : ColourTableOf(info);
}

}  // namespace

BYTE* MasksOf(BITMAPINFO* info) { return const_cast<BYTE*>(MaskBytes(info)); }

std::optional<DibFormat> ReadDibFormat(const BITMAPINFO* info, UINT usage) {
  if (info == nullptr || usage > DIB_PAL_COLORS) return std::nullopt;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Width must be positive and height nonzero; a negative height means a top-down DIB.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxDimension ||
      h.biHeight > kMaxDimension || h.biHeight < -kMaxDimension) {
    return std::nullopt;
  }
  DibFormat f;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.bottomUp = h.biHeight > 0;
  f.bitsPerPixel = h.biBitCount;
  switch (f.bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  // Each row is padded to a multiple of 4 bytes.
  f.stride = RowBytes(f.width, f.bitsPerPixel, 4);
  if (h.biCompression == BI_BITFIELDS) {
    DWORD masks[3];
    std::memcpy(masks, MaskBytes(info), sizeof masks);
    if (!MasksAllowed(f.bitsPerPixel, masks[0], masks[1], masks[2])) return std::nullopt;
    f.redMask = masks[0];
    f.greenMask = masks[1];
    f.blueMask = masks[2];
  } else if (h.biCompression != BI_RGB) {
    return std::nullopt;
  } else if (f.bitsPerPixel == 16) {
    // BI_RGB at 16 bits is taken as 5-5-5.
    f.redMask = 0x7C00, f.greenMask = 0x03E0, f.blueMask = 0x001F;
  } else if (f.bitsPerPixel >= 24) {
    f.redMask = 0xFF0000, f.greenMask = 0x00FF00, f.blueMask = 0x0000FF;
  }
  // Deeper formats may still carry a table (a hint for palette displays);
  // it is skipped, not read.
  if (f.bitsPerPixel > 8) f.colourTableEntries = h.biClrUsed <= 256 ? h.biClrUsed : 0;
  if (f.bitsPerPixel <= 8) {
    const std::size_t maxEntries = std::size_t{1} << f.bitsPerPixel;
    // A biClrUsed of 0 means a full table; a larger count than the depth allows, such as 17 at 4
    // bits, is refused.
    const std::size_t entries = h.biClrUsed == 0 ? maxEntries : h.biClrUsed;
    if (entries > maxEntries) return std::nullopt;
    f.colourTableEntries = entries;
    const BYTE* table = ColourTableOf(info);
    f.colours.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      // A DIB_PAL_COLORS table holds WORD indexes, kept as PALETTEINDEX values to be resolved
      // against a DC later.
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        std::memcpy(&index, table + i * sizeof(WORD), sizeof index);
        f.colours[i] = PALETTEINDEX(index);
      } else {
        RGBQUAD q;
        std::memcpy(&q, table + i * sizeof(RGBQUAD), sizeof q);
        f.colours[i] = QuadToRgb(q);
      }
    }
  }
  return f;
}

Surface DibView(const DibFormat& format, const void* bits, int rows) {
  Surface s;
  s.width = format.width;
  // The rows can be fewer than the format's height when the bits hold only part of the picture.
  s.height = rows;
  s.bitsPerPixel = format.bitsPerPixel;
  s.stride = format.stride;
  s.bottomUp = format.bottomUp;
  s.bits = static_cast<std::uint8_t*>(const_cast<void*>(bits));
  SetRgbMasks(s, format.redMask, format.greenMask, format.blueMask);
  return s;
}

void WrapPaletteIndexes(DibFormat& format, const DcObject& dc) {
  const std::size_t size = DcPalette(dc).entries.size();
  // An empty palette leaves the indexes as they are.
  if (size == 0) return;
  for (COLORREF& colour : format.colours) {
    // Indexes wrap around the palette size: index 300 in a 256-entry palette becomes 44.
    if ((colour >> 24) == 1) colour = PALETTEINDEX(static_cast<WORD>((colour & 0xFFFF) % size));
  }
}

std::vector<RGBQUAD> ResolvedColours(const DibFormat& format, const DcObject* dc) {
  std::vector<RGBQUAD> quads;
  quads.reserve(format.colours.size());
  // With no DC, the top byte is dropped and the low 24 bits are taken as the RGB value.
  for (COLORREF c : format.colours) quads.push_back(RgbToQuad(dc != nullptr ? ResolveColour(*dc, c) : c & 0xFFFFFF));
  return quads;
}

}  // namespace platform::gdi

// Brushes, patterns and pens of a port.
#include <array>
#include <cstring>
#include <vector>

#include "gfx/port/port_record.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {

constexpr int kPatternSide = 8;
// Pen modes 0 to 7 map in this order; SetPenMode uses R2_NOTXORPEN for any higher mode.
constexpr std::array<int, 8> kRop2ByPenMode = {R2_COPYPEN,    R2_MASKPEN,    R2_MERGEPEN,    R2_XORPEN,
                                               R2_NOTCOPYPEN, R2_NOTMASKPEN, R2_NOTMERGEPEN, R2_NOTXORPEN};

struct Rgb {
  std::uint8_t red, green, blue;
};

Rgb ToRgb(const PortRecord& port, GfxColor color) {
  const PaletteEntry entry = gfxColorToRGB(HandleOf(port.palette), color);
  return {entry.red, entry.green, entry.blue};
}

Rgb IndexRgb(const PortRecord& port, int index) {
  // The index is masked to 0 to 255, so it always stays within the entries.
  const PaletteEntry& entry = port.palette->entries[static_cast<std::size_t>(index & 0xFF)];
  return {entry.red, entry.green, entry.blue};
}

// The colour of pattern pixel (x, y) for each record size; false for an
// unknown size.
bool PatternPixels(const PortRecord& port, std::uint16_t size, const std::uint8_t* data,
                   std::array<Rgb, kPatternSide * kPatternSide>& out) {
  for (int y = 0; y < kPatternSide; ++y) {
    for (int x = 0; x < kPatternSide; ++x) {
      Rgb& pixel = out[static_cast<std::size_t>(y * kPatternSide + x)];
      switch (size) {
        case 8:
          // Size 8 is one byte per row, with bit 7 leftmost: a set bit takes the fore colour and a
          // clear bit the back colour.
          pixel = ToRgb(port, ((data[y] >> (7 - x)) & 1) != 0 ? port.foreColor : port.backColor);
          break;
        case 32: {
          const int nibble = (data[y * 4 + x / 2] >> ((x % 2) == 0 ? 4 : 0)) & 0x0F;
          // Four bits per pixel, high nibble first. Nibbles 0 to 7 take entries 0 to 7 and nibbles
          // 8 to 15 take entries 248 to 255; for example, nibble 9 gives entry 249.
          pixel = IndexRgb(port, nibble < 8 ? nibble : nibble + 240);
          break;
        }
        case 64:
          pixel = IndexRgb(port, data[y * 8 + x]);
          break;
        case 128: {
          const std::uint8_t* word = data + (y * 8 + x) * 2;
          const int value = platform::LoadBigEndianU16(word);
          // A big-endian 5:5:5 value, each field shifted up 3 bits: 0x7FFF gives 248, 248, 248.
          pixel = {static_cast<std::uint8_t>(((value >> 10) & 0x1F) << 3),
                   static_cast<std::uint8_t>(((value >> 5) & 0x1F) << 3),
                   static_cast<std::uint8_t>((value & 0x1F) << 3)};
          break;
        }
        case 192: {
          const std::uint8_t* bytes = data + (y * 8 + x) * 3;
          pixel = {bytes[0], bytes[1], bytes[2]};
          break;
        }
        default:
          return false;
      }
    }
  }
  return true;
}

}  // namespace

HBRUSH MakeSolidBrush(const PortRecord& port, GfxColor color) {
  const COLORREF colour = ColorToColorRef(port, color);
  if (colour == CLR_INVALID) return nullptr;
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) SetError(kGfxErrGdiFailed);
  return brush;
}

HBRUSH MakePatternBrush(const PortRecord& port, const std::uint8_t* record) {
  if (record == nullptr) {
    SetError(kGfxErrBadPattern);
    return nullptr;
  }
  // The record is a big-endian size followed by the pattern data that PatternPixels reads.
  const std::uint16_t size = platform::LoadBigEndianU16(record);
  std::array<Rgb, kPatternSide * kPatternSide> pixels{};
  if (!PatternPixels(port, size, record + 2, pixels)) {
    SetError(kGfxErrBadPattern);
    return nullptr;
  }
  // A packed bottom-up 24-bit image: header, then rows of 24 bytes.
  constexpr std::size_t kRowBytes = kPatternSide * 3;
  // Each 24-byte row is already a multiple of 4, so it needs no padding.
  std::vector<std::uint8_t> packed(sizeof(BITMAPINFOHEADER) + kRowBytes * kPatternSide);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kPatternSide;
  header.biHeight = kPatternSide;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(packed.data(), &header, sizeof(header));
  for (int y = 0; y < kPatternSide; ++y) {
    // The rows are bottom-up, so pattern row y is stored at row 7 - y, with its bytes in blue,
    // green, red order.
    std::uint8_t* row = packed.data() + sizeof(header) + kRowBytes * static_cast<std::size_t>(kPatternSide - 1 - y);
    for (int x = 0; x < kPatternSide; ++x) {
      const Rgb& pixel = pixels[static_cast<std::size_t>(y * kPatternSide + x)];
      row[x * 3] = pixel.blue;
      row[x * 3 + 1] = pixel.green;
      row[x * 3 + 2] = pixel.red;
    }
  }
  HBRUSH brush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
  if (brush == nullptr) SetError(kGfxErrGdiFailed);
  return brush;
}

GfxErr PatternBlt(PortRecord& port, const Rect& rect, HBRUSH brush, std::uint16_t mode) {
  DrawScope draw(port);
  if (draw.error() != 0) return SetError(draw.error());
  // The previous brush is reselected afterwards; the brush passed in stays the caller's.
  const HGDIOBJ previous = SelectObject(port.dc, brush);
  const BOOL done =
      PatBlt(port.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PatternRop(mode));
  SelectObject(port.dc, previous);
  return SetError(done ? 0 : kGfxErrGdiFailed);
}

GfxErr SetForeColor(PortRecord& port, GfxColor color) {
  const COLORREF colour = ColorToColorRef(port, color);
  if (colour == CLR_INVALID) return SetError(kGfxErrNoColor);
  // PS_INSIDEFRAME keeps a wide pen inside the bounds of shapes it outlines.
  HPEN pen = CreatePen(PS_INSIDEFRAME, port.penWidth, colour);
  if (pen == nullptr) return SetError(kGfxErrGdiFailed);
  const HGDIOBJ previous = SelectObject(port.dc, pen);
  // Only the first displaced pen is kept, so DetachDCState puts back the context's original pen
  // rather than an earlier port pen.
  if (port.displacedPen == nullptr) port.displacedPen = previous;
  port.pen.reset(pen);
  // Text is drawn in the fore colour as well.
  SetTextColor(port.dc, colour);
  return SetError(0);
}

GfxErr SetBackColor(PortRecord& port, GfxColor color) {
  const COLORREF colour = ColorToColorRef(port, color);
  if (colour == CLR_INVALID) return SetError(kGfxErrNoColor);
  SetBkColor(port.dc, colour);
  return SetError(0);
}

void SetPenMode(PortRecord& port, std::uint16_t mode) {
  SetROP2(port.dc, mode < kRop2ByPenMode.size() ? kRop2ByPenMode[mode] : R2_NOTXORPEN);
}

}  // namespace vorlak::gfx

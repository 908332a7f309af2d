/*
 * Imitates a display driver for tests by rebuilding the probe's bitmap pixel by pixel in the byte
 * layout of the chosen DisplayMode. PixelOf reads any bitmap pixel as red, green and blue. Five
 * and Pixel555 reduce channels to 5 bits, with optional rounding and bleeding. ConvertAndReadBack
 * assembles the output top row first with no row padding, then refuses it if it overruns the
 * caller's capacity. ScreenCaps builds matching capabilities for such a screen.
 */
#include "imaging/display_device_test_support.h"

#include <cstring>

#include "platform/byte_fields.h"

namespace movielib::imaging::test_support {
namespace {

struct Rgb {
  unsigned r, g, b;
};

Rgb PixelOf(const ProbeBitmap& bitmap, int x, int yFromTop) {
  // Rows are padded to a multiple of 4 bytes; the bitmap is bottom-up, so its top row is the last
  // one stored.
  const int rowBytes = (bitmap.width * bitmap.bitsPerPixel / 8 + 3) / 4 * 4;
  const std::uint8_t* row = &bitmap.bits[static_cast<std::size_t>((bitmap.height - 1 - yFromTop) * rowBytes)];
  // 24-bit pixels are stored blue, green, red.
  if (bitmap.bitsPerPixel == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
  const unsigned index =
      bitmap.bitsPerPixel == 1 ? (row[x / 8] >> (7 - x % 8)) & 1u : (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xFu;
  const std::uint32_t c = bitmap.colours[index];
  return {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
}

unsigned Five(unsigned channel, bool roundUp) {
  const unsigned v = channel >> 3;
  // Keeps the top five bits. With roundUp, a set bit 2 rounds up one step unless the result is
  // already 31: 132 gives 16, or 17 when rounding.
  return roundUp && (channel & 4) && v < 31 ? v + 1 : v;
}

// A 5-5-5 pixel of the colour; with `stray`, a channel at 0 beside a lit
// one reads 1, as on a screen whose channels bleed into each other.
unsigned Pixel555(Rgb c, bool roundUp, bool stray) {
  unsigned r = Five(c.r, roundUp), g = Five(c.g, roundUp), b = Five(c.b, roundUp);
  // An all-zero colour stays black; otherwise each zero channel becomes 1, so pure red (31, 0, 0)
  // reads 0x7C21.
  if (stray && (r | g | b) != 0) {
    r = r == 0 ? 1 : r;
    g = g == 0 ? 1 : g;
    b = b == 0 ? 1 : b;
  }
  return (r << 10) | (g << 5) | b;
}

}  // namespace

DisplayCaps ScreenCaps(int bitsPerPixel, int planes, int paletteSize) {
  DisplayCaps caps;
  caps.driverVersion = 0x400;
  caps.bitsPerPixel = bitsPerPixel;
  caps.planes = planes;
  caps.horizontalResolution = 640;
  caps.verticalResolution = 480;
  caps.hasPalette = paletteSize != 0;
  caps.paletteSize = paletteSize;
  // Palette screens report 20 reserved entries; other screens report none.
  caps.reservedEntries = paletteSize != 0 ? 20 : 0;
  return caps;
}

std::optional<std::vector<std::uint8_t>> FakeDisplayDevice::ConvertAndReadBack(const ProbeBitmap& bitmap,
                                                                               std::size_t capacity) {
  const int w = bitmap.width;
  const int h = bitmap.height;
  std::vector<std::uint8_t> out;
  auto put16 = [&](unsigned v) { platform::AppendField(out, v & 0xFFFF, 2, platform::ByteOrder::kLittle); };
  switch (layout_) {
    case DisplayMode::kPacked16Colour:
    case DisplayMode::kPlanar16Colour: {
      // The bitmap's own indexes: these screens hold the driver's colours.
      if (bitmap.bitsPerPixel != 4) return std::nullopt;
      if (layout_ == DisplayMode::kPacked16Colour) {
        // Copies the first w / 2 bytes of the bitmap's bits unchanged, one row's worth of 4-bit
        // indexes.
        out.assign(bitmap.bits.begin(), bitmap.bits.begin() + w / 2);
      } else {
        for (int plane = 0; plane < 4; ++plane) {
          // Each plane gets w / 8 bytes made of bit `plane` of each index, leftmost pixel in the
          // top bit. Indexes that are all 5 give 0xFF in planes 0 and 2 and 0x00 in planes 1 and
          // 3.
          for (int byte = 0; byte < w / 8; ++byte) {
            unsigned bits = 0;
            for (int k = 0; k < 8; ++k) {
              const unsigned index = (bitmap.bits[(byte * 8 + k) / 2] >> ((byte * 8 + k) % 2 == 0 ? 4 : 0)) & 0xF;
              bits = (bits << 1) | ((index >> plane) & 1u);
            }
            out.push_back(static_cast<std::uint8_t>(bits));
          }
        }
      }
      break;
    }
    case DisplayMode::kMonochrome:
      // One bit a pixel, white as 1, leftmost pixel in the top bit.
      for (int y = 0; y < h; ++y) {
        // A partial last byte is padded with zero bits.
        for (int byte = 0; byte < (w + 7) / 8; ++byte) {
          unsigned bits = 0;
          for (int k = 0; k < 8; ++k) {
            const int x = byte * 8 + k;
            const bool white = x < w && PixelOf(bitmap, x, y).r == 0xFF;
            bits = (bits << 1) | (white ? 1u : 0u);
          }
          out.push_back(static_cast<std::uint8_t>(bits));
        }
      }
      break;
    case DisplayMode::k555TwoPlanes:
      for (int y = 0; y < h; ++y) {
        std::vector<std::uint8_t> low, high;
        for (int x = 0; x < w; ++x) {
          const unsigned v = Pixel555(PixelOf(bitmap, x, y), roundUp_, strayBits);
          low.push_back(static_cast<std::uint8_t>(v));
          high.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        // Each row holds all its low bytes, then all its high bytes.
        out.insert(out.end(), low.begin(), low.end());
        out.insert(out.end(), high.begin(), high.end());
      }
      break;
    default:
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const Rgb c = PixelOf(bitmap, x, y);
          switch (layout_) {
            case DisplayMode::k555:
              put16(Pixel555(c, roundUp_, strayBits));
              break;
            case DisplayMode::k565:
            case DisplayMode::k565Swapped: {
              // Green keeps six bits by a plain shift and is never rounded; only red and blue go
              // through Five.
              const unsigned v = (Five(c.r, roundUp_) << 11) | ((c.g >> 2) << 5) | Five(c.b, roundUp_);
              // The swapped layout exchanges the two bytes before the little-endian write, so the
              // high byte comes first.
              put16(layout_ == DisplayMode::k565 ? v : ((v << 8) | (v >> 8)) & 0xFFFF);
              break;
            }
            case DisplayMode::kRgb24:
              out.insert(out.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)});
              break;
            case DisplayMode::kBgr24:
              out.insert(out.end(), {std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r)});
              break;
            case DisplayMode::kXrgb32:
              // 0x77 fills the unused byte of the 32-bit layouts.
              out.insert(out.end(), {0x77, std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)});
              break;
            case DisplayMode::kRgbx32:
              out.insert(out.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 0x77});
              break;
            case DisplayMode::kXbgr32:
              out.insert(out.end(), {0x77, std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r)});
              break;
            case DisplayMode::kBgrx32:
              out.insert(out.end(), {std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 0x77});
              break;
            default:
              // Any other layout, such as a palette mode, refuses the conversion.
              return std::nullopt;
          }
        }
      }
  }
  // The whole image is built first and is dropped if it is larger than the caller's room.
  if (out.size() > capacity) return std::nullopt;
  return out;
}

}  // namespace movielib::imaging::test_support

#include "screen_pixels.h"

#include <bit>
#include <cstring>

namespace mpeg_component {
namespace {

// Where one channel of a B, G, R, 0 pixel goes in a mask: its top bits,
// shifted into place (a mask of more than 8 bits takes the 8 bits at its
// top; an empty mask nothing). Worked out once per picture, so that each
// pixel is only shifts and masks, the same for every pixel.
struct Channel {
  int from = 0;            // where the channel's kept bits start in the pixel
  std::uint32_t kept = 0;  // those bits, from bit 0
  int up = 0;              // where they go
  Channel(std::uint32_t mask, int byte) {
    const int shift = mask != 0 ? std::countr_zero(mask) : 0;
    const int width = std::popcount(mask);
    const int down = width >= 8 ? 0 : 8 - width;
    from = 8 * byte + down;
    kept = 0xFFu >> down;
    up = width >= 8 ? shift + width - 8 : shift;
  }
  std::uint32_t Place(std::uint32_t pixel) const { return ((pixel >> from) & kept) << up; }
};

// One row in pixels of that size: a plain loop over whole pixels, so that
// the compiler can do several at once.
template <typename Pixel>
void PlaceRow(const std::uint32_t* __restrict in, std::size_t width, const Channel& red, const Channel& green,
              const Channel& blue, Pixel* __restrict out) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t pixel = in[x];
    out[x] = static_cast<Pixel>(red.Place(pixel) | green.Place(pixel) | blue.Place(pixel));
  }
}

// The rows in pixels of that size, padded to four bytes.
template <typename Pixel>
void PlaceRows(const RgbPicture& picture, const ScreenFormat& format, std::vector<std::uint8_t>* out) {
  const Channel red(format.red, 2), green(format.green, 1), blue(format.blue, 0);
  const std::size_t rowBytes = (std::size_t{picture.width} * sizeof(Pixel) + 3) & ~std::size_t{3};
  out->assign(rowBytes * picture.height, 0);
  for (std::size_t y = 0; y < picture.height; ++y) {
    // Rows start four-byte aligned in the vector's block.
    // The picture's pixels are little-endian 32-bit words (B the low byte).
    static_assert(std::endian::native == std::endian::little);
    PlaceRow(reinterpret_cast<const std::uint32_t*>(picture.pixels.data() + y * picture.width * 4), picture.width, red,
             green, blue, reinterpret_cast<Pixel*>(out->data() + y * rowBytes));
  }
}

bool IsPlain32(const ScreenFormat& f) {
  return f.bits == 32 && f.red == 0xFF0000 && f.green == 0x00FF00 && f.blue == 0x0000FF;
}

}  // namespace

ScreenFormat FormatOf(HDC dc) {
  ScreenFormat format;
  HBITMAP probe = CreateCompatibleBitmap(dc, 1, 1);
  if (probe == nullptr) return format;
  ScreenDib info{};
  info.header.biSize = sizeof info.header;
  if (GetDIBits(dc, probe, 0, 1, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != 0 &&
      (info.header.biBitCount == 16 || info.header.biBitCount == 32)) {
    format.bits = info.header.biBitCount;
    if (info.header.biCompression == BI_BITFIELDS) {
      // The masks come with a read in that format.
      std::uint32_t pixel = 0;
      info.header.biHeight = 1;
      if (GetDIBits(dc, probe, 0, 1, &pixel, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != 0) {
        format.red = info.masks[0];
        format.green = info.masks[1];
        format.blue = info.masks[2];
      }
    } else if (format.bits == 16) {
      format.red = 0x7C00, format.green = 0x03E0, format.blue = 0x001F;
    }
  }
  DeleteObject(probe);
  return format;
}

ScreenDib DibHeaderOf(const RgbPicture& picture, const ScreenFormat& format) {
  ScreenDib dib{};
  dib.header.biSize = sizeof dib.header;
  dib.header.biWidth = static_cast<LONG>(picture.width);
  dib.header.biHeight = -static_cast<LONG>(picture.height);
  dib.header.biPlanes = 1;
  dib.header.biBitCount = static_cast<WORD>(format.bits);
  dib.header.biCompression = IsPlain32(format) ? BI_RGB : BI_BITFIELDS;
  dib.masks[0] = format.red;
  dib.masks[1] = format.green;
  dib.masks[2] = format.blue;
  return dib;
}

void ToScreenPixels(const RgbPicture& picture, const ScreenFormat& format, std::vector<std::uint8_t>* out) {
  out->clear();
  if (IsPlain32(format)) return;
  if (format.bits == 16) {
    PlaceRows<std::uint16_t>(picture, format, out);
  } else {
    PlaceRows<std::uint32_t>(picture, format, out);
  }
}

}  // namespace mpeg_component

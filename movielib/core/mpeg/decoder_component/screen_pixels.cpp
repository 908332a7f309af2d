#include "screen_pixels.h"

#include <bit>
#include <cstring>

namespace mpeg_component {
namespace {

// A mask's shift and width, for placing an 8-bit channel in it.
struct Channel {
  int shift = 0;
  int width = 8;
  explicit Channel(std::uint32_t mask)
      : shift(mask != 0 ? std::countr_zero(mask) : 0), width(mask != 0 ? std::popcount(mask) : 0) {}
  std::uint32_t Place(std::uint8_t value) const {
    if (width <= 0) return 0;
    return width >= 8 ? std::uint32_t{value} << (shift + width - 8) : std::uint32_t{value} >> (8 - width) << shift;
  }
};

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
  const Channel red(format.red), green(format.green), blue(format.blue);
  const int bytes = format.bits / 8;
  // Rows of 16-bit pixels are padded to four bytes.
  const std::size_t rowBytes = (std::size_t{picture.width} * bytes + 3) & ~std::size_t{3};
  out->assign(rowBytes * picture.height, 0);
  for (std::size_t y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.pixels.data() + y * picture.width * 4;
    std::uint8_t* row = out->data() + y * rowBytes;
    for (std::size_t x = 0; x < picture.width; ++x, in += 4) {
      const std::uint32_t value = red.Place(in[2]) | green.Place(in[1]) | blue.Place(in[0]);
      std::memcpy(row + x * bytes, &value, static_cast<std::size_t>(bytes));
    }
  }
}

}  // namespace mpeg_component

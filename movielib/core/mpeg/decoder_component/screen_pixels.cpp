/*
 * Learns the window's pixel format by reading back a one-pixel bitmap compatible with its DC, and
 * builds the top-down DIB header for pictures converted to that format; a failed probe or read, or
 * a depth other than 16 or 32, leaves 32-bit 8-8-8.
 */
#include "screen_pixels.h"

namespace mpeg_component {
namespace {

// The one format a BI_RGB header describes without masks.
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
  // With no buffer, the read fills only the header, giving bit count and compression.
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
      // A 16-bit surface without bitfields is taken as 5-5-5.
      format.red = 0x7C00, format.green = 0x03E0, format.blue = 0x001F;
    }
  }
  DeleteObject(probe);
  return format;
}

ScreenDib DibHeaderOf(std::uint32_t width, std::uint32_t height, const ScreenFormat& format) {
  ScreenDib dib{};
  dib.header.biSize = sizeof dib.header;
  dib.header.biWidth = static_cast<LONG>(width);
  // A negative height makes the DIB top row first, as PlanesToPixels writes it.
  dib.header.biHeight = -static_cast<LONG>(height);
  dib.header.biPlanes = 1;
  dib.header.biBitCount = static_cast<WORD>(format.bits);
  dib.header.biCompression = IsPlain32(format) ? BI_RGB : BI_BITFIELDS;
  dib.masks[0] = format.red;
  dib.masks[1] = format.green;
  dib.masks[2] = format.blue;
  return dib;
}

}  // namespace mpeg_component

// The probe's view of the layer's display, through GDI calls on the
// "DISPLAY" device context, which stays open for the library's life.
#include <cstring>

#include "imaging/display_device.h"
#include "win/gdi.h"
#include "win/types.h"

namespace movielib::imaging {
namespace {

// Owns the display DC it is given: the destructor deletes it, and copying is deleted so that it is
// deleted only once.
class GdiDisplayDevice final : public DisplayDevice {
 public:
  explicit GdiDisplayDevice(HDC dc) : dc_(dc) {}
  ~GdiDisplayDevice() override { DeleteDC(dc_); }
  GdiDisplayDevice(const GdiDisplayDevice&) = delete;
  GdiDisplayDevice& operator=(const GdiDisplayDevice&) = delete;

  DisplayCaps Caps() override {
    DisplayCaps caps;
    caps.driverVersion = GetDeviceCaps(dc_, DRIVERVERSION);
    caps.bitsPerPixel = GetDeviceCaps(dc_, BITSPIXEL);
    caps.planes = GetDeviceCaps(dc_, PLANES);
    caps.horizontalResolution = GetDeviceCaps(dc_, HORZRES);
    caps.verticalResolution = GetDeviceCaps(dc_, VERTRES);
    // Palette size and reserved entries are asked only of a palette device; otherwise those fields
    // keep DisplayCaps' defaults.
    caps.hasPalette = (GetDeviceCaps(dc_, RASTERCAPS) & RC_PALETTE) != 0;
    if (caps.hasPalette) {
      caps.paletteSize = GetDeviceCaps(dc_, SIZEPALETTE);
      caps.reservedEntries = GetDeviceCaps(dc_, NUMRESERVED);
    }
    return caps;
  }

  std::optional<std::vector<std::uint8_t>> ConvertAndReadBack(const ProbeBitmap& bitmap,
                                                              std::size_t capacity) override {
    // The header and a colour table of up to 256 entries, as GDI reads it.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = bitmap.width;
    info.header.biHeight = bitmap.height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitmap.bitsPerPixel);
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = static_cast<DWORD>(bitmap.colours.size());
    for (std::size_t i = 0; i < bitmap.colours.size() && i < 256; ++i) {
      const std::uint32_t c = bitmap.colours[i];
      // Colours are 0x00RRGGBB and RGBQUAD holds blue, green, red, so 0x00336699 becomes blue
      // 0x99, green 0x66, red 0x33.
      info.colours[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
    }
    // The header is followed at once by the colour table, as BITMAPINFO is laid out, so the struct
    // can be passed as one.
    const auto* header = reinterpret_cast<const BITMAPINFO*>(&info);
    // CBM_INIT makes GDI convert the given bits into a bitmap in the display's own format, which
    // is what is read back.
    HBITMAP made = CreateDIBitmap(dc_, &info.header, CBM_INIT, bitmap.bits.data(), header, DIB_RGB_COLORS);
    if (made == nullptr) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    BITMAP facts{};
    if (GetObjectA(made, sizeof facts, &facts) == static_cast<int>(sizeof facts)) {
      // A 16 x 16 bitmap on an 8-bit, one-plane display gives 16 * 16 * 1 = 256 bytes.
      const std::size_t bytes =
          static_cast<std::size_t>(facts.bmWidthBytes) * static_cast<std::size_t>(facts.bmHeight) * facts.bmPlanes;
      // A result only when the converted bits fit the caller's capacity and GetBitmapBits copies
      // every byte; otherwise null, and the bitmap is deleted either way.
      if (bytes <= capacity) {
        std::vector<std::uint8_t> read(bytes);
        if (GetBitmapBits(made, static_cast<LONG>(bytes), read.data()) == static_cast<LONG>(bytes)) result = read;
      }
    }
    DeleteObject(made);
    return result;
  }

  bool ReadSystemPalette(std::span<std::uint32_t, 256> entries) override {
    PALETTEENTRY palette[256] = {};
    // Fails unless all 256 entries come back; each is packed with the flags in the top byte, then
    // red, green and blue.
    if (GetSystemPaletteEntries(dc_, 0, 256, palette) != 256) return false;
    for (std::size_t i = 0; i < 256; ++i) {
      const PALETTEENTRY& e = palette[i];
      entries[i] = (std::uint32_t{e.peFlags} << 24) | (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) |
                   e.peBlue;
    }
    return true;
  }

  // The colours of a 16-colour display's indexes, read back from a device
  // bitmap whose pixels are the indexes 0 to 15.
  std::optional<std::array<std::uint32_t, 16>> DeviceColours16() override {
    // Only a 4-bit, one-plane display qualifies, whose bitmap packs two pixels per byte.
    if (GetDeviceCaps(dc_, BITSPIXEL) != 4 || GetDeviceCaps(dc_, PLANES) != 1) return std::nullopt;
    HDC memory = CreateCompatibleDC(dc_);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc_, 16, 1) : nullptr;
    // A null here means any earlier step failed, and it gates the write, the restore and the reads
    // below.
    HGDIOBJ previous = bitmap != nullptr ? SelectObject(memory, bitmap) : nullptr;
    std::optional<std::array<std::uint32_t, 16>> colours;
    // Each byte holds two pixels, high nibble first, so these 8 bytes make the 16-pixel row 0, 1,
    // ..., 15.
    const std::uint8_t indexes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    if (previous != nullptr && SetBitmapBits(bitmap, sizeof indexes, indexes) == sizeof indexes) {
      colours.emplace();
      for (int i = 0; i < 16; ++i) {
        const COLORREF c = GetPixel(memory, i, 0);
        (*colours)[static_cast<std::size_t>(i)] = (std::uint32_t{GetRValue(c)} << 16) |
                                                  (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
      }
    }
    // The original bitmap goes back into the memory DC before ours is deleted, since GDI does not
    // delete a bitmap still selected into a DC.
    if (previous != nullptr) SelectObject(memory, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    return colours;
  }

 private:
  HDC dc_;
};

}  // namespace

std::unique_ptr<DisplayDevice> OpenGdiDisplayDevice() {
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Null when the display DC cannot be created; otherwise the new device owns it.
  if (dc == nullptr) return nullptr;
  return std::make_unique<GdiDisplayDevice>(dc);
}

}  // namespace movielib::imaging

// Shared pieces of the GDI tests: DIB sections of any format selected into
// memory DCs, and a display mode that is put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/system_palette.h"
#include "platform/testing/display.h"
#include "win/gdi.h"

namespace platform::gdi::test {

// A BITMAPINFO with room for 256 colours or the three masks.
struct DibInfo {
  BITMAPINFOHEADER header{};
  RGBQUAD colours[256]{};

  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// bits 16 means 5-6-5 when masks565, else 5-5-5; height < 0 is top-down.
inline DibInfo MakeDibInfo(int width, int height, int bits, bool masks565 = false) {
  DibInfo info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  if (bits == 16 && masks565) {
    info.header.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.colours, masks, sizeof masks);
  }
  if (bits <= 8) {
    // A table of distinct colours: index i is (i, 255 - i, i * 7).
    for (int i = 0; i < (1 << bits); ++i) {
      info.colours[i] = RGBQUAD{static_cast<BYTE>(i * 7), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    }
  }
  return info;
}

// The same with the given colours as the table.
inline DibInfo MakeDibInfo(int width, int height, int bits, const std::vector<COLORREF>& table) {
  DibInfo info = MakeDibInfo(width, height, bits);
  for (std::size_t i = 0; i < 256; ++i) {
    const COLORREF c = i < table.size() ? table[i] : 0;
    info.colours[i] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  if (!table.empty()) info.header.biClrUsed = static_cast<DWORD>(table.size());
  return info;
}

inline COLORREF TableColour(int index) {
  return RGB(static_cast<BYTE>(index), static_cast<BYTE>(255 - index), static_cast<BYTE>(index * 7));
}

// A DIB section selected into its own memory DC; both go at the end.
class DibDc {
 public:
  DibDc(int width, int height, int bits, bool masks565 = false, bool topDown = false)
      : DibDc(MakeDibInfo(width, topDown ? -height : height, bits, masks565)) {}
  explicit DibDc(const DibInfo& info) : info_(info) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, info_.get(), DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~DibDc() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  DibDc(const DibDc&) = delete;
  DibDc& operator=(const DibDc&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return info_.header.biWidth; }
  int height() const { return info_.header.biHeight < 0 ? -info_.header.biHeight : info_.header.biHeight; }
  int bitCount() const { return info_.header.biBitCount; }

  // Pixel values read straight from memory (8 bits and up).
  BYTE* PixelAddress(int x, int y) const {
    const int stride = (width() * bitCount() / 8 + 3) & ~3;
    const int row = info_.header.biHeight < 0 ? y : height() - 1 - y;
    return static_cast<BYTE*>(bits_) + row * stride + x * bitCount() / 8;
  }
  std::uint32_t Raw(int x, int y) const {
    std::uint32_t v = 0;
    std::memcpy(&v, PixelAddress(x, y), static_cast<std::size_t>(bitCount() / 8));
    return v;
  }
  void SetRaw(int x, int y, std::uint32_t v) const {
    std::memcpy(PixelAddress(x, y), &v, static_cast<std::size_t>(bitCount() / 8));
  }
  std::vector<std::uint32_t> Row(int y) const {
    std::vector<std::uint32_t> row;
    for (int x = 0; x < width(); ++x) row.push_back(Raw(x, y));
    return row;
  }
  std::vector<std::uint32_t> Column(int x) const {
    std::vector<std::uint32_t> column;
    for (int y = 0; y < height(); ++y) column.push_back(Raw(x, y));
    return column;
  }

  HBITMAP bitmap() const { return bitmap_; }
  void* bits() const { return bits_; }
  const DibInfo& info() const { return info_; }

 private:
  DibInfo info_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// A GDI object selected into a DC for the length of a scope; at the end the
// DC gets its previous object back and this one is deleted.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
  ~Selected() {
    SelectObject(dc_, previous_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ previous_;
};

// Runs each test on the given display mode and puts the default back.
class DisplayModeTest : public ::testing::Test {
 protected:
  void UseDisplay(int bits, int width = 640, int height = 480) {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(width, height, bits));
  }
  void TearDown() override {
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
    ResetSystemPalette();
  }
};

}  // namespace platform::gdi::test

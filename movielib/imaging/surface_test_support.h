// A memory device context over a 32-bit top-down DIB section, filled with
// one colour, whose pixels tests read back as 0x00RRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "win/gdi.h"

namespace movielib::imaging::test_support {

// Gives tests a 32-bit memory device context to draw into and read back. The negative height makes
// the DIB top-down, so pixel (x, y) is word y * width + x. The constructor selects the section
// into a DC compatible with the screen and writes `fill` to every pixel. The destructor restores
// the previous bitmap before deleting the section and the DC. Pixel, Pixels and Untouched mask off
// the top byte, so GDI writes to it never count as changes. Copying is deleted because the object
// owns its GDI handles. Pixel does no bounds check.
class TopDownSurface {
 public:
  TopDownSurface(int width, int height, std::uint32_t fill) : width_(width), height_(height), fill_(fill) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = fill;
  }
  ~TopDownSurface() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  TopDownSurface(const TopDownSurface&) = delete;
  TopDownSurface& operator=(const TopDownSurface&) = delete;

  HDC dc() const { return dc_; }
  std::uint32_t Pixel(int x, int y) const { return bits_[y * width_ + x] & 0x00FFFFFF; }
  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> pixels(bits_, bits_ + width_ * height_);
    for (std::uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
    return pixels;
  }
  bool Untouched() const {
    for (int i = 0; i < width_ * height_; ++i) {
      if ((bits_[i] & 0x00FFFFFF) != fill_) return false;
    }
    return true;
  }

 private:
  int width_;
  int height_;
  std::uint32_t fill_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

}  // namespace movielib::imaging::test_support

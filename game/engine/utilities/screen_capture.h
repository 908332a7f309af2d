// Part of a page copied into a 16-bit device-independent bitmap (a
// BITMAPINFOHEADER followed by the rows, bottom row first), for screen dumps
// and for pictures kept across a card change.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/gfx.h"
#include "win/gdi.h"

namespace game {

class ScreenCapture {
 public:
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  std::int16_t Width() const { return width_; }
  std::int16_t Height() const { return height_; }
  const BITMAPINFOHEADER& Header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(dib_); }
  // The rows, each padded to four bytes.
  const std::uint8_t* Pixels() const { return dib_ + sizeof(BITMAPINFOHEADER); }

 private:
  friend std::unique_ptr<ScreenCapture> CaptureScreenRect(GfxPort* port, const Rect& rect);
  ScreenCapture() = default;

  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  HBITMAP bitmap_ = nullptr;
  HDC memoryDc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint8_t* dib_ = nullptr;  // from memAllocPtr
};

// Null when the rectangle is empty or anything on the way fails.
std::unique_ptr<ScreenCapture> CaptureScreenRect(GfxPort* port, const Rect& rect);

}  // namespace game

// The pixels of a port, addressed by the port's own coordinates. Taken
// while the port is current and its bits are handed out; the addresses stay
// good afterwards only because the game's pages never move their pixels
// while they live (they are locked for their whole life).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/gfx.h"

namespace game {

class PortPixels {
 public:
  PortPixels() = default;
  // Pixels in memory: the pixel at bounds' top-left corner, the distance
  // between rows, the bits per pixel.
  PortPixels(std::uint8_t* top, std::ptrdiff_t pitch, std::uint16_t depth, const Rect& bounds)
      : top_(top), pitch_(pitch), depth_(depth), bounds_(bounds) {}
  // The current port's pixels; Valid() is false when they cannot be had.
  static PortPixels OfCurrentPort();
  // Makes the port current for the call and puts the previous one back.
  static PortPixels Of(GfxPort* port);

  bool Valid() const { return top_ != nullptr; }
  std::uint16_t Depth() const { return depth_; }
  // The distance in bytes from a row to the one below it.
  std::ptrdiff_t Pitch() const { return pitch_; }
  // The area of the port's coordinates that has pixels.
  const Rect& Bounds() const { return bounds_; }
  bool Contains(int x, int y) const {
    return x >= bounds_.left && x < bounds_.right && y >= bounds_.top && y < bounds_.bottom;
  }
  // The first byte of the pixel at (x, y) of the port; the caller keeps to
  // Bounds().
  std::uint8_t* At(int x, int y) const {
    return top_ + (y - bounds_.top) * pitch_ + static_cast<std::ptrdiff_t>(x - bounds_.left) * (depth_ / 8);
  }
  std::uint16_t* At16(int x, int y) const { return reinterpret_cast<std::uint16_t*>(At(x, y)); }

 private:
  std::uint8_t* top_ = nullptr;  // the pixel at Bounds()'s top-left corner
  std::ptrdiff_t pitch_ = 0;
  std::uint16_t depth_ = 0;
  Rect bounds_{0, 0, 0, 0};
};

}  // namespace game

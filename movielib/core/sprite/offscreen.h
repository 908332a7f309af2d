// Offscreen pixmaps of the sprite world: pixels in a block handle of the
// movie's client, rows padded to 32 bits, top row first, kept locked for
// the pixmap's life so the world and its decompressors may keep their
// address.
#pragma once

#include <cstdint>
#include <memory>

#include "cincore/core_calls.h"

namespace cincore {

// Pixmaps larger than this many bytes are refused (their size is worked out
// in 64 bits first, so no product wraps).
inline constexpr std::uint64_t kLargestOffscreenBytes = 64u << 20;

// The padded row of `width` pixels of `depth` bits; 0 when the width or
// depth is not positive or the row would not fit 32 bits.
std::uint32_t OffscreenRowBytes(std::int32_t width, std::int32_t depth);
// width x height x depth in bits, as bytes rounded up; 0 when any is not
// positive, above kLargestOffscreenBytes when too large.
std::uint64_t ImageBytes(std::int64_t width, std::int64_t height, std::int64_t depth);

class Offscreen {
 public:
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t depth() const { return depth_; }
  std::uint32_t rowBytes() const { return rowBytes_; }
  std::uint32_t byteCount() const { return rowBytes_ * static_cast<std::uint32_t>(height_); }
  std::uint8_t* pixels() const { return pixels_; }
  BlockHandle handle() const { return handle_; }

 private:
  friend std::unique_ptr<Offscreen> NewOffscreen(std::int32_t depth, std::int32_t width, std::int32_t height);
  Offscreen() = default;

  BlockHandle handle_ = 0;
  std::uint8_t* pixels_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t depth_ = 0;
  std::uint32_t rowBytes_ = 0;
};

// A zeroed pixmap of the size and depth, locked; null (nothing kept) when
// the size is not positive or too large or no block can be had.
std::unique_ptr<Offscreen> NewOffscreen(std::int32_t depth, std::int32_t width, std::int32_t height);

}  // namespace cincore

/*
 * Works out pixmap sizes in 64-bit arithmetic and builds Offscreen objects whose block stays
 * locked from NewOffscreen until the destructor unlocks and disposes it. NewOffscreen refuses
 * before allocating when the unpadded image or the padded rows would exceed
 * kLargestOffscreenBytes.
 */
#include "sprite/offscreen.h"

#include <cstring>

#include "sprite/block_calls.h"

namespace cincore {

std::uint32_t OffscreenRowBytes(std::int32_t width, std::int32_t depth) {
  if (width <= 0 || depth <= 0) return 0;
  // Bits are rounded up to whole 32-bit words: width 10 at depth 8 is 80 bits, so three words, 12
  // bytes.
  const std::uint64_t bytes = (std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(depth) + 31) / 32 * 4;
  return bytes > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(bytes);
}

std::uint64_t ImageBytes(std::int64_t width, std::int64_t height, std::int64_t depth) {
  if (width <= 0 || height <= 0 || depth <= 0) return 0;
  // Each factor fits 32 bits here, so the product of the first two fits 64
  // and the check before the third keeps the last product in range.
  if (width > 0xFFFFFFFF || height > 0xFFFFFFFF || depth > 64) return kLargestOffscreenBytes + 1;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // Dividing the limit by depth avoids a product that could pass the limit: at depth 8, more than
  // 64<<20 pixels is refused.
  if (pixels > (kLargestOffscreenBytes * 8) / static_cast<std::uint64_t>(depth)) return kLargestOffscreenBytes + 1;
  return (pixels * static_cast<std::uint64_t>(depth) + 7) / 8;
}

Offscreen::~Offscreen() {
  if (handle_ == 0) return;
  BlockCalls& calls = CurrentBlockCalls();
  calls.Unlock(handle_);
  calls.Dispose(handle_);
}

std::unique_ptr<Offscreen> NewOffscreen(std::int32_t depth, std::int32_t width, std::int32_t height) {
  const std::uint32_t rowBytes = OffscreenRowBytes(width, depth);
  if (rowBytes == 0 || height <= 0 || ImageBytes(width, height, depth) > kLargestOffscreenBytes ||
      std::uint64_t{rowBytes} * static_cast<std::uint32_t>(height) > kLargestOffscreenBytes)
    return nullptr;
  // The constructor is private, so an Offscreen is made only here, as the friend.
  std::unique_ptr<Offscreen> offscreen(new Offscreen);
  BlockCalls& calls = CurrentBlockCalls();
  offscreen->handle_ = calls.New(rowBytes * static_cast<std::uint32_t>(height));
  // handle_ is still 0 here, so the discarded object's destructor does nothing. At the later null
  // return, handle_ is set, and the destructor unlocks and disposes the block, so nothing is kept.
  if (offscreen->handle_ == 0) return nullptr;
  calls.Lock(offscreen->handle_);
  offscreen->pixels_ = static_cast<std::uint8_t*>(calls.Pointer(offscreen->handle_));
  if (offscreen->pixels_ == nullptr) return nullptr;
  // The byte count has been checked against the 64 MiB limit, so the 32-bit product cannot wrap.
  std::memset(offscreen->pixels_, 0, rowBytes * static_cast<std::uint32_t>(height));
  offscreen->width_ = width;
  offscreen->height_ = height;
  offscreen->depth_ = depth;
  offscreen->rowBytes_ = rowBytes;
  return offscreen;
}

}  // namespace cincore

// tBMP bitmap records: header, colour table, LZ stream and run-length rows
// all come from the data and must be bounded.
#include <cstddef>
#include <cstdint>
#include <span>

#include "gfx/bitmap_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlak::gfx;
  BitmapPixels pixels;
  if (DecodeBitmap(std::span<const std::uint8_t>(data, size), pixels) != 0) return 0;
  // A decoded bitmap always has its whole grid.
  if (pixels.pixels.size() != pixels.stride * pixels.height) __builtin_trap();
  if (!pixels.coverage.empty() && pixels.coverage.size() != std::size_t{pixels.width} * pixels.height)
    __builtin_trap();
  return 0;
}

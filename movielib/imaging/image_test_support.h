// Test images in the movie library's row layouts, with pixels set and read
// one at a time, so tests state pixels rather than bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/pixel_rows.h"
#include "platform/byte_fields.h"

namespace movielib::imaging::test_support {

struct TestImage {
  TestImage(int depth, std::uint16_t width, std::uint16_t height, std::uint8_t fill = 0)
      : depth(depth),
        width(width),
        height(height),
        rowBytes(SourceRowBytes(depth, width)),
        bytes(rowBytes * height, fill) {}

  std::uint8_t* Row(int y) { return bytes.data() + static_cast<std::size_t>(y) * rowBytes; }
  const std::uint8_t* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * rowBytes; }

  // Direct depths: the pixel's bytes as a little-endian number; packed
  // depths: the field counted from the most significant end of its byte.
  std::uint32_t Get(int x, int y) const {
    const std::uint8_t* row = Row(y);
    if (depth < 8) {
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1u);
    }
    return platform::LoadField(row + x * (depth / 8), depth / 8, platform::ByteOrder::kLittle);
  }
  void Set(int x, int y, std::uint32_t value) {
    std::uint8_t* row = Row(y);
    if (depth < 8) {
      const std::size_t bit = static_cast<std::size_t>(x) * depth;
      const unsigned shift = 8 - depth - bit % 8;
      const unsigned mask = ((1u << depth) - 1u) << shift;
      row[bit / 8] = static_cast<std::uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
      return;
    }
    for (int k = 0; k < depth / 8; ++k) row[x * (depth / 8) + k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  std::uint32_t Mask() const { return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u; }

  int depth;
  std::uint16_t width;
  std::uint16_t height;
  std::size_t rowBytes;
  std::vector<std::uint8_t> bytes;
};

}  // namespace movielib::imaging::test_support

// Reads back the 24-bit BMP files the page-image printer driver writes, so
// tests can check printed pixels.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_fields.h"

namespace platform::test_hooks {

struct BmpImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // the whole file
  std::uint32_t dataOffset = 0;

  bool valid() const { return width > 0 && height > 0; }
  // 0x00RRGGBB of a pixel, rows counted from the top.
  std::uint32_t Pixel(int x, int y) const {
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t at =
        dataOffset + static_cast<std::size_t>(height - 1 - y) * rowBytes + static_cast<std::size_t>(x) * 3;
    if (x < 0 || y < 0 || x >= width || y >= height || at + 3 > bytes.size()) return 0xFFFFFFFFu;
    return std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 1]} << 8 | bytes[at];
  }
};

inline std::uint32_t LittleU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return at + 4 > b.size() ? 0 : LoadLittleEndianU32(b.data() + at);
}

// An invalid image (no width) when the file is missing or not a 24-bit,
// bottom-up, uncompressed BMP.
inline BmpImage ReadBmp(const std::string& path) {
  BmpImage image;
  std::ifstream file(path, std::ios::binary);
  image.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  const auto& b = image.bytes;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || LittleU32(b, 2) != b.size()) return BmpImage{};
  const auto width = static_cast<std::int32_t>(LittleU32(b, 18));
  const auto height = static_cast<std::int32_t>(LittleU32(b, 22));
  if ((LittleU32(b, 28) & 0xFFFF) != 24 || LittleU32(b, 30) != 0 || width <= 0 || height <= 0) return BmpImage{};
  image.width = width;
  image.height = height;
  image.dataOffset = LittleU32(b, 10);
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (image.dataOffset + rowBytes * static_cast<std::size_t>(height) != b.size()) return BmpImage{};
  return image;
}

}  // namespace platform::test_hooks

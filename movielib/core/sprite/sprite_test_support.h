// Sprites for the tests: 8-bit raw images the raw decompressor decodes, and
// the frame a world should compose from them, painted with plain loops.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/byte_fields.h"

namespace cincore::test_support {

// A stored 8-bit 'raw ' description (default colour table).
inline std::vector<std::uint8_t> RawDescription8(std::uint16_t width, std::uint16_t height) {
  std::vector<std::uint8_t> d(86, 0);
  platform::StoreBigEndianU32(&d[0], 86);
  d[4] = 'r', d[5] = 'a', d[6] = 'w', d[7] = ' ';
  platform::StoreBigEndianU16(&d[32], width);
  platform::StoreBigEndianU16(&d[34], height);
  platform::StoreBigEndianU32(&d[36], 0x00480000);
  platform::StoreBigEndianU32(&d[40], 0x00480000);
  platform::StoreBigEndianU16(&d[48], 1);
  platform::StoreBigEndianU16(&d[82], 8);
  return d;
}

// Pixels of a sprite image: a pattern that tells every pixel apart, in
// colours from `base` on.
inline std::vector<std::uint8_t> SpritePixels(std::uint16_t width, std::uint16_t height, std::uint8_t base) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height);
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x)
      pixels[y * width + x] = static_cast<std::uint8_t>(base + (x + 3 * y) % 17);
  return pixels;
}

struct PaintedSprite {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;  // the drawn box (scaled sprites: the scaled size)
  std::int32_t height = 0;
  std::uint16_t imageWidth = 0;
  std::uint16_t imageHeight = 0;
  std::vector<std::uint8_t> pixels;  // imageWidth x imageHeight
  std::int16_t layer = 0;
  bool visible = true;
};

// The frame: the background, then the sprites from the highest layer down
// (the lowest in front); among equal layers the one made last in front.
inline std::vector<std::uint8_t> PaintFrame(std::int32_t width, std::int32_t height, std::uint8_t background,
                                            const std::vector<PaintedSprite>& sprites) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width * height), background);
  std::vector<std::size_t> order(sprites.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return sprites[a].layer > sprites[b].layer; });
  for (const std::size_t index : order) {
    const PaintedSprite& s = sprites[index];
    if (!s.visible) continue;
    for (std::int32_t y = 0; y < s.height; ++y) {
      for (std::int32_t x = 0; x < s.width; ++x) {
        const std::int32_t fx = s.left + x;
        const std::int32_t fy = s.top + y;
        if (fx < 0 || fy < 0 || fx >= width || fy >= height) continue;
        const std::int32_t sx = x * s.imageWidth / s.width;
        const std::int32_t sy = y * s.imageHeight / s.height;
        frame[static_cast<std::size_t>(fy * width + fx)] = s.pixels[static_cast<std::size_t>(sy * s.imageWidth + sx)];
      }
    }
  }
  return frame;
}

}  // namespace cincore::test_support

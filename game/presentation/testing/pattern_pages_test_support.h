// Pages filled with pictures whose every pixel differs from its
// neighbours', so that a pixel taken from the wrong place shows; and
// reading a page back whole.
#pragma once

#include <cstdint>
#include <vector>

#include "pages/page.h"
#include "pixels/port_pixels.h"
#include "testing/display_test_support.h"

namespace game::test_support {

// The old picture and the new one, 5-5-5.
inline std::uint16_t OldPixel(int x, int y) { return static_cast<std::uint16_t>((x * 37 + y * 101) & 0x7FFF); }
inline std::uint16_t NewPixel(int x, int y) {
  return static_cast<std::uint16_t>((x * 53 + y * 211 + 12345) & 0x7FFF);
}

template <class PixelOf>
void PaintPage(TPage* page, PixelOf&& pixelOf) {
  const PortPixels pixels = PortPixels::Of(page->GetPort());
  ASSERT_TRUE(pixels.Valid());
  ASSERT_EQ(pixels.Depth(), 16);
  const Rect& b = pixels.Bounds();
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) *pixels.At16(x, y) = pixelOf(x, y);
}

inline std::uint16_t PixelOfPage(TPage* page, int x, int y) {
  const PortPixels pixels = PortPixels::Of(page->GetPort());
  return pixels.Valid() && pixels.Contains(x, y) ? *pixels.At16(x, y) : 0xFFFF;
}

// How many pixels of the rect differ from expected(x, y); the first few
// are described in `first`.
template <class Expected>
std::size_t PageDiffering(TPage* page, const Rect& rect, Expected&& expected, std::string* first = nullptr) {
  const PortPixels pixels = PortPixels::Of(page->GetPort());
  if (!pixels.Valid()) return static_cast<std::size_t>(-1);
  std::size_t differing = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint16_t want = expected(x, y);
      const std::uint16_t got = *pixels.At16(x, y);
      if (got == want) continue;
      if (first != nullptr && differing < 3)
        *first += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got) + " not " +
                  std::to_string(want) + "; ";
      ++differing;
    }
  return differing;
}

}  // namespace game::test_support

// DrawImage on the layer's monochrome, 16-colour and palette displays: the
// bands go through the dithering blitters, not the graphics system's
// nearest-colour conversion.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/blit_paths.h"
#include "imaging/dither_blitters.h"
#include "imaging/display_info.h"
#include "imaging/image_test_support.h"
#include "imaging/services_test_support.h"
#include "imaging/surface_test_support.h"
#include "platform/testing/display.h"

namespace movielib::imaging {
namespace {

using test_support::FakeServices;
using test_support::TestImage;
using test_support::TopDownSurface;

// The parameter is the screen's bits per pixel. TearDown releases the display and restores a
// 640x480 16-bit mode, so later tests do not inherit an index screen.
class IndexDisplayDrawTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    ReleaseDisplay();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }
  // services is declared before scoped, so it exists before scoped installs it and outlives it.
  FakeServices services;
  ScopedImagingServices scoped{services};
};

// The colour of a device index, as the screen shows it.
std::uint32_t DeviceColour(const DisplayInfo& display, unsigned index) {
  switch (display.mode) {
    case DisplayMode::kMonochrome:
      // On the monochrome screen a set bit is white.
      return index != 0 ? 0xFFFFFF : 0;
    case DisplayMode::kPacked16Colour:
      return (*display.device->DeviceColours16())[index];
    default:
      // The palette entry's top byte is masked off so it compares with a 24-bit surface colour.
      return display.CurrentPalette()[index] & 0xFFFFFF;
  }
}

// DrawImage's output is compared pixel by pixel with the same blitter run directly over the whole
// image with the display's lookup. This proves the direct image was dithered rather than converted
// to the nearest colour, and that banding changed nothing.
TEST_P(IndexDisplayDrawTest, DirectImagesAreDitheredThroughTheDisplaysLookup) {
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, GetParam()));
  ASSERT_TRUE(InitDisplay());
  const DisplayInfo& display = *CurrentDisplay();
  const DisplayMode expectedMode = GetParam() == 1   ? DisplayMode::kMonochrome
                                   : GetParam() == 4 ? DisplayMode::kPacked16Colour
                                                     : DisplayMode::kPalette8;
  ASSERT_EQ(display.mode, expectedMode);
  ASSERT_TRUE(display.colourLookup);

  constexpr std::uint16_t kWidth = 37;
  constexpr std::uint16_t kHeight = 21;
  TestImage image(24, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) image.Set(x, y, (x * 7) | (y * 12) << 8 | ((x + y) * 4) << 16);
  // The surface starts filled with a fixed colour, so any pixel left undrawn fails the comparison.
  TopDownSurface surface(kWidth, kHeight, 0x123456);
  // Equal source and destination sizes mean no stretching; an empty translation is enough for a
  // direct source.
  ASSERT_EQ(DrawImage(surface.dc(), image.bytes.data(), 24, kWidth, kHeight, kWidth, kHeight, {}), 0);

  std::vector<std::uint8_t> indexes(DestRowBytes(display.mode, kWidth) * kHeight);
  BlitTables tables;
  tables.colourLookup = display.colourLookup.get();
  FindBlitter(display.mode, 24)(StandardBand(image.bytes.data(), 24, indexes.data(), display.mode, kWidth, kHeight),
                                tables);
  const std::size_t rowBytes = DestRowBytes(display.mode, kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* row = indexes.data() + y * rowBytes;
      const unsigned index = display.mode == DisplayMode::kMonochrome       ? (row[x / 8] >> (7 - x % 8)) & 1
                             : display.mode == DisplayMode::kPacked16Colour ? (x % 2 == 0 ? row[x / 2] >> 4
                                                                                          : row[x / 2] & 0xF)
                                                                            : row[x];
      ASSERT_EQ(surface.Pixel(x, y), DeviceColour(display, index)) << x << "," << y;
    }
  }
}

// Depth 1 gives the monochrome screen, depth 4 the 16-colour screen and depth 8 the palette
// screen, as the test asserts.
INSTANTIATE_TEST_SUITE_P(Depths, IndexDisplayDrawTest, ::testing::Values(1, 4, 8));

}  // namespace
}  // namespace movielib::imaging

// Fitting the emulated screen into real displays, and points of the display
// back onto the screen.
#include <gtest/gtest.h>

#include <array>

#include "desktop/screen_fit.h"

namespace platform::desktop {
namespace {

TEST(ScreenFitTest, ScaledByTheLargestWholeFactorCentred) {
  struct Case {
    int screenWidth, screenHeight, displayWidth, displayHeight;
    Placement expected;
  };
  const Case cases[] = {
      {640, 480, 1920, 1080, {320, 60, 1280, 960}},
      {640, 480, 3840, 2160, {640, 120, 2560, 1920}},
      {640, 480, 1024, 768, {192, 144, 640, 480}},
      {640, 480, 640, 480, {0, 0, 640, 480}},
      {640, 480, 1280, 1024, {0, 32, 1280, 960}},
      // The user's own resolution: one to one.
      {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}},
      // Smaller than the screen: shrunk to fit, the aspect kept.
      {640, 480, 320, 200, {27, 0, 266, 200}},
      {640, 480, 400, 480, {0, 90, 400, 300}},
  };
  for (const Case& c : cases) {
    const Placement got = FitScreen(c.screenWidth, c.screenHeight, c.displayWidth, c.displayHeight);
    EXPECT_EQ((std::array{got.x, got.y, got.width, got.height}),
              (std::array{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.screenWidth << " x " << c.screenHeight << " on " << c.displayWidth << " x " << c.displayHeight;
  }
}

TEST(ScreenFitTest, DisplayPointsFallOnTheScreenPixelUnderThem) {
  const Placement doubled = FitScreen(640, 480, 1920, 1080);  // 1280 x 960 at (320, 60)
  struct Case {
    int x, y;
    POINT expected;
  };
  const Case cases[] = {
      {320, 60, {0, 0}},      {321, 61, {0, 0}}, {322, 62, {1, 1}},        {1599, 1019, {639, 479}},
      {960, 540, {320, 240}}, {0, 0, {0, 0}},    {1919, 1079, {639, 479}}, {319, 500, {0, 220}},
  };
  for (const Case& c : cases) {
    const POINT got = DisplayToScreen(doubled, 640, 480, c.x, c.y);
    EXPECT_EQ(got.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_EQ(got.y, c.expected.y) << c.x << "," << c.y;
  }
  // Shrunk: 640 x 480 into 320 x 240, two screen pixels a display pixel.
  const Placement halved = FitScreen(640, 480, 320, 240);
  const POINT middle = DisplayToScreen(halved, 640, 480, 160, 120);
  EXPECT_EQ(middle.x, 320);
  EXPECT_EQ(middle.y, 240);
}

}  // namespace
}  // namespace platform::desktop

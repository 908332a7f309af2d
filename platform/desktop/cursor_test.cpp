/*
 * Tests that pointer motion and SetCursorPos move the reported screen position, that the desktop
 * pointer follows ShowCursor, SetCursor and created cursors, and that ScaleCursorShape samples a
 * drawn shape pixel by pixel. The first two fixtures run on a desktop test window and read what
 * the driver shows through the ShownPointer hook. The scaling test needs no desktop: it builds a
 * small shape by hand and checks every scaled pixel against the source pixel it should come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "desktop/cursor.h"
#include "desktop/desktop_test_support.h"

namespace platform::desktop::test {
namespace {

class CursorPositionTest : public DesktopTest {};

TEST_F(CursorPositionTest, MotionOverAWindowMovesTheScreenPosition) {
  Motion(10, 20);
  TakeMessages();
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, kLeft + 10);
  EXPECT_EQ(point.y, kTop + 20);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(CursorPositionTest, SetCursorPosStaysOnTheEmulatedDisplay) {
  struct Case {
    int x, y;
    POINT expected;
  };
  // Points past the display are clamped to its last pixel, and negative ones to 0; e.g. 640,480
  // gives 639,479.
  const Case cases[] = {{150, 90, {150, 90}}, {5000, -3, {639, 0}}, {-20, 479, {0, 479}}, {640, 480, {639, 479}}};
  for (const Case& c : cases) {
    EXPECT_TRUE(SetCursorPos(c.x, c.y));
    POINT point{};
    GetCursorPos(&point);
    EXPECT_EQ(point.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_EQ(point.y, c.expected.y) << c.x << "," << c.y;
    TakeMessages();
  }
}

TEST_F(CursorPositionTest, DesktopPointerFollowsTheDisplayCounterAndCursor) {
  using platform::test_hooks::ShownPointer;
  HCURSOR original = GetCursor();
  ASSERT_NE(original, nullptr);
  TakeMessages();  // the desktop thread shows what was wanted at its next look
  EXPECT_TRUE(ShownPointer().visible);
  ShowCursor(FALSE);
  EXPECT_FALSE(ShownPointer().visible);
  ShowCursor(TRUE);
  EXPECT_TRUE(ShownPointer().visible);
  // A null cursor hides the pointer even though the display counter still allows it.
  SetCursor(nullptr);
  EXPECT_FALSE(ShownPointer().visible);

  // Each row of a 32-pixel-wide monochrome cursor takes 4 bytes, so each plane is 128 bytes; AND
  // 0x0F lets the screen show through half of each byte.
  BYTE andPlane[32 * 4];
  BYTE xorPlane[32 * 4] = {};
  std::fill(std::begin(andPlane), std::end(andPlane), BYTE{0x0F});
  HCURSOR drawn = CreateCursor(nullptr, 4, 4, 32, 32, andPlane, xorPlane);
  ASSERT_NE(drawn, nullptr);
  SetCursor(drawn);
  EXPECT_TRUE(ShownPointer().visible);
  EXPECT_EQ(ShownPointer().systemCursor, 0);
  EXPECT_EQ(ShownPointer().width, 32);
  SetCursor(original);
  EXPECT_EQ(ShownPointer().systemCursor, 32512);  // the arrow
  EXPECT_TRUE(DestroyCursor(drawn));
}

// A drawn shape as a scaled screen shows it: each real pixel takes the
// shape's pixel under it (black, white, the screen, the screen inverted),
// the hot spot moving with the picture; the desktop's own cursors are left
// as they are.
TEST(ScaledCursorTest, EachRealPixelTakesTheShapesPixelUnderIt) {
  // Four pixels a row, each kind once, the rows shifted by one.
  CursorShape shape;
  shape.width = 4;
  shape.height = 2;
  shape.hotX = 3;
  shape.hotY = 1;
  // RowBytes for width 4 is (4 + 15) / 16 * 2 = 2, so the second byte of each row is padding. Row
  // 0 gives the AND,XOR pairs 00, 01, 10, 11; row 1 gives 11, 00, 01, 10, the same four kinds
  // shifted by one.
  shape.andPlane = {0b0011'0000, 0, 0b1001'0000, 0};
  shape.xorPlane = {0b0101'0000, 0, 0b1010'0000, 0};
  const auto bit = [](const CursorShape& s, const std::vector<std::uint8_t>& plane, int x, int y) {
    return (plane[static_cast<std::size_t>(y) * s.RowBytes() + x / 8] >> (7 - x % 8)) & 1;
  };
  struct Case {
    int shown, screen;  // both ways alike
    int width, height, hotX, hotY;
  };
  const Case cases[] = {
      {640, 640, 4, 2, 3, 1}, {1280, 640, 8, 4, 6, 2}, {960, 640, 6, 3, 4, 1}, {480, 640, 3, 2, 2, 0}};
  for (const Case& c : cases) {
    const CursorShape scaled = ScaleCursorShape(shape, c.shown, c.screen, c.shown, c.screen);
    ASSERT_EQ(scaled.width, c.width) << c.shown;
    ASSERT_EQ(scaled.height, c.height) << c.shown;
    EXPECT_EQ(scaled.hotX, c.hotX) << c.shown;
    EXPECT_EQ(scaled.hotY, c.hotY) << c.shown;
    ASSERT_EQ(scaled.andPlane.size(), static_cast<std::size_t>(scaled.RowBytes() * c.height));
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The same truncating map as the code, without its clamp: no index here exceeds the
        // source, e.g. y 2 at 960 maps to 1280 / 960 = 1.
        const int fromX = x * c.screen / c.shown;
        const int fromY = y * c.screen / c.shown;
        EXPECT_EQ(bit(scaled, scaled.andPlane, x, y), bit(shape, shape.andPlane, fromX, fromY))
            << c.shown << ": " << x << "," << y;
        EXPECT_EQ(bit(scaled, scaled.xorPlane, x, y), bit(shape, shape.xorPlane, fromX, fromY))
            << c.shown << ": " << x << "," << y;
      }
    }
  }
  CursorShape arrow;
  arrow.systemId = 32512;
  // A system cursor comes back as it is even when the two axes scale differently, so its width
  // stays 0.
  EXPECT_EQ(ScaleCursorShape(arrow, 1280, 640, 960, 480).systemId, 32512);
  EXPECT_EQ(ScaleCursorShape(arrow, 1280, 640, 960, 480).width, 0);
}

}  // namespace
}  // namespace platform::desktop::test

/*
 * Checks the pointer through the DesktopTest window: motion events set the screen position,
 * SetCursorPos keeps to a 640 by 480 display, and ShowCursor and SetCursor drive whether SDL shows
 * its cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "backend/desktop_test_fixture.h"

namespace platform::backend::test {
namespace {

class CursorPositionTest : public DesktopTest {};

TEST_F(CursorPositionTest, MotionOverAWindowMovesTheScreenPosition) {
  PushMotion(10, 20);
  TakeMessages();
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  // Motion is relative to the window at (kLeft, kTop), so (10, 20) reads as (110, 70).
  EXPECT_EQ(point.x, kLeft + 10);
  EXPECT_EQ(point.y, kTop + 20);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(CursorPositionTest, SetCursorPosStaysOnTheEmulatedDisplay) {
  struct Case {
    int x, y;
    POINT expected;
  };
  // Points past the display clamp to 639 or 479 and negatives to 0; 640 and 480 are already one
  // past the edge.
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
  HCURSOR original = GetCursor();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  ShowCursor(FALSE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ShowCursor(TRUE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SetCursor(nullptr);
  // A null cursor hides the pointer even though the display counter shows it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

  BYTE andPlane[32 * 4];
  BYTE xorPlane[32 * 4] = {};
  // 128 bytes make 32 rows of 4 bytes; 0x0F draws the high four pixels of each byte black and
  // leaves the low four showing the screen.
  std::fill(std::begin(andPlane), std::end(andPlane), BYTE{0x0F});
  HCURSOR drawn = CreateCursor(nullptr, 4, 4, 32, 32, andPlane, xorPlane);
  ASSERT_NE(drawn, nullptr);
  SetCursor(drawn);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SetCursor(original);
  EXPECT_TRUE(DestroyCursor(drawn));
}

}  // namespace
}  // namespace platform::backend::test

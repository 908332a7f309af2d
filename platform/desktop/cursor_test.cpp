#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
  SetCursor(nullptr);
  EXPECT_FALSE(ShownPointer().visible);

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

}  // namespace
}  // namespace platform::desktop::test

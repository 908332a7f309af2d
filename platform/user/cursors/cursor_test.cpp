/*
 * Tests the cursor calls: ShowCursor's display count, CreateCursor's checks on size and hotspot,
 * SetCursor's swapping and its guard on the cursor in use, and LoadCursorA's shared system
 * cursors. SetUp saves the current cursor and TearDown sets it back, so a test that leaves another
 * cursor current does not change what the next test starts from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

// 32 x 32 planes: a hollow square, the rest transparent.
struct Planes {
  std::vector<BYTE> andPlane = std::vector<BYTE>(32 * 4, 0xFF);
  std::vector<BYTE> xorPlane = std::vector<BYTE>(32 * 4, 0x00);
  Planes() {
    // Rows 8 to 23 clear byte 1 of their four-byte row, so pixels 8 to 15 of those rows are opaque
    // in the AND plane.
    for (int y = 8; y < 24; ++y) andPlane[static_cast<std::size_t>(y) * 4 + 1] = 0x00;
  }
};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { original_ = GetCursor(); }
  void TearDown() override { SetCursor(original_); }

  HCURSOR Make(int x, int y, int width = 32, int height = 32) {
    return CreateCursor(nullptr, x, y, width, height, planes_.andPlane.data(), planes_.xorPlane.data());
  }

  Planes planes_;
  HCURSOR original_ = nullptr;
};

TEST_F(CursorTest, ShowCursorCountsDisplayLevels) {
  // ShowCursor returns the new count, so one show minus one gives the level before; one show,
  // three hides and two shows then leave the count where it began.
  const int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(FALSE), start - 2);
  EXPECT_EQ(ShowCursor(TRUE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST_F(CursorTest, CreateCursorChecksSizeAndHotspot) {
  struct Case {
    int x, y, width, height;
    bool made;
  };
  // A cursor is made only when the hotspot lies inside it and both sizes are positive: {32, 0, 32,
  // 32} fails because x equals the width, and a width of 257 is refused.
  const Case cases[] = {
      {0, 0, 32, 32, true},    {16, 16, 32, 32, true},  {31, 31, 32, 32, true},  {3, 5, 12, 7, true},
      {32, 0, 32, 32, false},  {0, 32, 32, 32, false},  {-1, 0, 32, 32, false},  {0, -1, 32, 32, false},
      {0, 0, 0, 32, false},    {0, 0, 32, 0, false},    {0, 0, 257, 32, false},  {0, 0, -32, 32, false},
  };
  for (const Case& c : cases) {
    // Cleared so that the error checked below can only come from this call.
    SetLastError(0);
    HCURSOR cursor = Make(c.x, c.y, c.width, c.height);
    EXPECT_EQ(cursor != nullptr, c.made) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    if (cursor != nullptr) {
      EXPECT_TRUE(DestroyCursor(cursor));
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
  }
  // A missing AND plane also fails.
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 32, 32, nullptr, planes_.xorPlane.data()), nullptr);
}

TEST_F(CursorTest, SetCursorSwapsAndGuardsTheCursorInUse) {
  HCURSOR made = Make(16, 16);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(SetCursor(made), original_);
  EXPECT_EQ(GetCursor(), made);
  // The current cursor cannot be destroyed; once another is set, the same call succeeds.
  EXPECT_FALSE(DestroyCursor(made));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_EQ(SetCursor(arrow), made);
  EXPECT_TRUE(DestroyCursor(made));
  // The handle is gone after the first destroy, so SetCursor with it returns null, sets
  // ERROR_INVALID_CURSOR_HANDLE and leaves the arrow current.
  EXPECT_FALSE(DestroyCursor(made));
  EXPECT_EQ(SetCursor(made), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
  EXPECT_EQ(GetCursor(), arrow);

  // No cursor hides the pointer; setting one back returns none.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(CursorTest, SystemCursorsAreSharedAndStay) {
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  // Both loads return the same handle, and a destroy on it reports success while the handle still
  // works with SetCursor.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), wait);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), wait);
  EXPECT_TRUE(DestroyCursor(wait));
  EXPECT_EQ(SetCursor(wait), original_);
  EXPECT_EQ(GetCursor(), wait);

  // A number outside the system set fails, and so does a name given as a string.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "ARROW"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

}  // namespace
}  // namespace platform::user::test

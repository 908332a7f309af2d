/*
 * Tests gfxDrawRect and gfxMoveTo through the GfxDrawingTest fixture. One test checks pixel by
 * pixel that a rectangle gets a fore-colour outline with a white inside, and that both calls fail
 * once no port is current. The other checks that the pen position survives an unlock and a relock.
 */
#include <gtest/gtest.h>

#include "gfx/port/drawing_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxDrawingTest;

TEST_F(GfxDrawingTest, DrawRectOutlinesWithThePenAndLeavesTheInside) {
  StartOn(640, 480, 24);
  GfxPort* port = NewLockedPort(10, 10, 24);
  Fill(port, {0, 0, 10, 10}, Rgb(0xFF, 0xFF, 0xFF));
  UseForeColor(port, Rgb(0x20, 0x40, 0x80));
  ASSERT_EQ(gfxSetOrigin(100, 100), 0);
  // With origin 100,100 the frame spans logical x 102 to 107 and y 101 to 105, right and bottom
  // being exclusive, so the outline lands on local columns 2 and 7 and rows 1 and 5.
  const Rect frame{102, 101, 108, 106};
  ASSERT_EQ(gfxDrawRect(&frame), 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      const bool inFrame = x >= 2 && x < 8 && y >= 1 && y < 6;
      const bool onEdge = inFrame && (x == 2 || x == 7 || y == 1 || y == 5);
      EXPECT_EQ(ColorAt(port, 100 + x, 100 + y), onEdge ? RGB(0x20, 0x40, 0x80) : RGB(0xFF, 0xFF, 0xFF))
          << x << "," << y;
    }
  }
  gfxSetPort(nullptr);
  EXPECT_EQ(gfxDrawRect(&frame), kGfxErrBadPort);
  EXPECT_EQ(gfxMoveTo(1, 1), kGfxErrBadPort);
}

TEST_F(GfxDrawingTest, ThePenStaysWhereItWasMovedAcrossLocks) {
  StartOn(640, 480, 24);
  GfxPort* port = NewLockedPort(10, 10, 24);
  gfxSetPort(port);
  ASSERT_EQ(gfxMoveTo(7, 3), 0);
  ASSERT_EQ(gfxUnlockPort(port), 0);
  ASSERT_EQ(gfxLockPort(port), 0);
  const POINT pen = PenOf(port);
  EXPECT_EQ(pen.x, 7);
  EXPECT_EQ(pen.y, 3);
}

}  // namespace
}  // namespace vorlak::gfx

/*
 * Tests a window port over a small visible popup window: the pairing of update brackets, how an
 * update clips drawing to the pending area, scrolling with and without a region for the uncovered
 * strip, scrolling an offset port and a memory port, and drawing through a display port. Each test
 * draws through port_ and reads pixels back with WindowPixel, which copies the whole client area
 * into the memory port reader_. Because SetUp clears the window's pending area, each test starts
 * with nothing to update.
 */
#include <gtest/gtest.h>

#include "gfx/port/window_port_test_support.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

using test_support::WindowPortTest;

// Registered by OpenWindowPort and unregistered again in TearDown.
constexpr char kClassName[] = "VorlakPortTestWindow";
constexpr int kWidth = 32;
constexpr int kHeight = 24;

// A window port over the whole client area of a small visible window, and
// a memory port of the same depth to read its pixels back through.
class GfxPortWindowTest : public WindowPortTest {
 protected:
  // StartOn must come before OpenWindowPort, because the fixture needs the manager running.
  // Showing the window leaves an area pending, and ValidateRect clears it. Without that,
  // WindowHasUpdate would start true and the first update would be clipped.
  void SetUp() override {
    WindowPortTest::SetUp();
    StartOn(640, 480, 16);
    ASSERT_NO_FATAL_FAILURE(OpenWindowPort(kClassName, 0, 0, kWidth, kHeight));
    gfxSetPort(port_);
    ValidateRect(window_, nullptr);
  }

  // The update region is copied into an empty region without erasing it; NULLREGION means nothing
  // is pending.
  bool WindowHasUpdate() {
    GdiOwned<HRGN> update(CreateRectRgn(0, 0, 0, 0));
    return GetUpdateRgn(window_, update.get(), FALSE) != NULLREGION;
  }
};

// reader_ is a memory port, so both brackets refuse it outright.
TEST_F(GfxPortWindowTest, UpdateBracketsMustPair) {
  EXPECT_EQ(gfxEndUpdate(), kGfxErrNotUpdating);
  ASSERT_EQ(gfxBeginUpdate(), 0);
  EXPECT_EQ(gfxBeginUpdate(), kGfxErrAlreadyUpdating);
  EXPECT_EQ(gfxEndUpdate(), 0);
  EXPECT_EQ(gfxEndUpdate(), kGfxErrNotUpdating);
  gfxSetPort(reader_);
  EXPECT_EQ(gfxBeginUpdate(), kGfxErrBadPort);
  EXPECT_EQ(gfxEndUpdate(), kGfxErrBadPort);
}

// Any one of a missing window, a missing rect, or a palette pointer that is no live palette makes
// creation fail. Only the last case is checked for its error code.
TEST_F(GfxPortWindowTest, CreationNeedsAWindowAndALivePalette) {
  const Rect rect{0, 0, 4, 4};
  EXPECT_EQ(gfxCreateWindowPort(&rect, nullptr, nullptr), nullptr);
  EXPECT_EQ(gfxCreateWindowPort(nullptr, window_, nullptr), nullptr);
  EXPECT_EQ(gfxCreateWindowPort(&rect, window_, reinterpret_cast<GfxPalette*>(static_cast<std::intptr_t>(-1))),
            nullptr);
  EXPECT_EQ(gfxGetError(), kGfxErrBadPalette);
}

TEST_F(GfxPortWindowTest, UpdateDrawsOnlyThePendingArea) {
  const Rect all{0, 0, kWidth, kHeight};
  ASSERT_EQ(gfxFillRect(&all, Rgb(0, 0, 0), kGfxModeCopy), 0);
  // Colours are compared as read back, not as given, because a 16-bit screen drops low bits.
  const std::uint32_t black = WindowPixel(0, 0);

  // Nothing pending: the whole port is the update.
  ASSERT_EQ(gfxBeginUpdate(), 0);
  ASSERT_EQ(gfxFillRect(&all, Rgb(0x80, 0x80, 0x80), kGfxModeCopy), 0);
  ASSERT_EQ(gfxEndUpdate(), 0);
  const std::uint32_t grey = WindowPixel(kWidth - 1, kHeight - 1);
  EXPECT_NE(grey, black);
  EXPECT_EQ(WindowPixel(0, 0), grey);

  // A pending area limits the update to it and is then no longer pending.
  const RECT pending{4, 4, 8, 6};
  // RECT bottoms and rights are exclusive, so the pending area is x 4..7 and y 4..5. That is why
  // (7, 5) turns white while (8, 5) and (4, 6) stay grey.
  InvalidateRect(window_, &pending, FALSE);
  ASSERT_EQ(gfxBeginUpdate(), 0);
  // Beginning the update takes the pending area over from the window.
  EXPECT_FALSE(WindowHasUpdate());
  ASSERT_EQ(gfxFillRect(&all, Rgb(0xF8, 0xF8, 0xF8), kGfxModeCopy), 0);
  ASSERT_EQ(gfxEndUpdate(), 0);
  const std::uint32_t white = WindowPixel(4, 4);
  EXPECT_NE(white, grey);
  EXPECT_EQ(WindowPixel(7, 5), white);
  EXPECT_EQ(WindowPixel(8, 5), grey);
  EXPECT_EQ(WindowPixel(4, 6), grey);
  EXPECT_EQ(WindowPixel(0, 0), grey);

  // After the update drawing is unclipped again.
  ASSERT_EQ(gfxFillRect(&all, Rgb(0, 0, 0), kGfxModeCopy), 0);
  // (31, 0) lies outside the earlier clip, so turning it black shows the clip has gone.
  EXPECT_EQ(WindowPixel(kWidth - 1, 0), black);
}

TEST_F(GfxPortWindowTest, ScrollHandsTheUncoveredStripToTheCaller) {
  // Row y gets red y * 8, at most 184, so every row has its own colour.
  for (std::int16_t y = 0; y < kHeight; ++y) {
    const Rect row{0, y, kWidth, static_cast<std::int16_t>(y + 1)};
    ASSERT_EQ(gfxFillRect(&row, Rgb(static_cast<std::uint8_t>(y * 8), 0, 0), kGfxModeCopy), 0);
  }
  const std::uint32_t row15 = WindowPixel(0, 15);
  GfxRegion uncovered = rgnNew();
  ASSERT_NE(uncovered, 0);
  const Rect all{0, 0, kWidth, kHeight};
  // Scrolling by -10 moves row 15 up to row 5 and uncovers rows 14..23.
  ASSERT_EQ(gfxScrollRect(&all, 0, -10, uncovered), 0);

  EXPECT_EQ(WindowPixel(3, 5), row15);
  const Rect strip{0, kHeight - 10, kWidth, kHeight};
  GfxRegion expected = rgnNew();
  ASSERT_EQ(rgnSetRect(expected, &strip), 0);
  // Strip minus uncovered being empty, and uncovered outside the strip being empty, together show
  // the two regions are equal.
  ASSERT_EQ(rgnDiffRgn(expected, uncovered), 0);
  EXPECT_EQ(rgnIsEmpty(expected), 1);
  ASSERT_EQ(rgnSetRect(expected, &all), 0);
  ASSERT_EQ(rgnDiffRect(expected, &strip), 0);
  ASSERT_EQ(rgnIntersectRgn(expected, uncovered), 0);
  EXPECT_EQ(rgnIsEmpty(expected), 1);
  // The caller draws the strip, so the window is not asked to.
  EXPECT_FALSE(WindowHasUpdate());

  // Without a region the window is asked to redraw the strip.
  ASSERT_EQ(gfxScrollRect(&all, 0, -10, 0), 0);
  // With no region given, the uncovered rows are invalidated on the window.
  EXPECT_TRUE(WindowHasUpdate());
  rgnDispose(expected);
  rgnDispose(uncovered);
}

// The frame is 16 x 12 and maps to logical 100..116 by 50..62. A shift of (2, 1) uncovers the top
// row of client pixels 8..23 at y 4, and the left two columns at x 8..9 for y 5..15.
TEST_F(GfxPortWindowTest, ScrollOfAnOffsetPortInvalidatesOnlyWhatItUncovered) {
  // A port over part of the client area with its own origin, as the frame
  // window's centred page: logical (100, 50) is client (8, 4).
  const Rect frame{8, 4, 24, 16};
  GfxPort* offset = gfxCreateWindowPort(&frame, window_, nullptr);
  ASSERT_NE(offset, nullptr);
  ASSERT_EQ(gfxLockPort(offset), 0);
  gfxSetPort(offset);
  ASSERT_EQ(gfxSetOrigin(100, 50), 0);
  const Rect all{100, 50, 116, 62};
  ASSERT_EQ(gfxScrollRect(&all, 2, 1, 0), 0);

  GdiOwned<HRGN> update(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(GetUpdateRgn(window_, update.get(), FALSE), ERROR);
  GdiOwned<HRGN> expected(CreateRectRgn(8, 4, 24, 5));
  GdiOwned<HRGN> leftEdge(CreateRectRgn(8, 5, 10, 16));
  CombineRgn(expected.get(), expected.get(), leftEdge.get(), RGN_OR);
  EXPECT_TRUE(EqualRgn(update.get(), expected.get()));
  gfxSetPort(port_);
  gfxUnlockPort(offset);
  gfxDisposePort(offset);
}

TEST_F(GfxPortWindowTest, ScrollMovesMemoryPortPixels) {
  gfxSetPort(reader_);
  const Rect all{0, 0, kWidth, kHeight};
  ASSERT_EQ(gfxFillRect(&all, Rgb(0, 0, 0), kGfxModeCopy), 0);
  const Rect dot{2, 2, 3, 3};
  ASSERT_EQ(gfxFillRect(&dot, Rgb(0xF8, 0, 0), kGfxModeCopy), 0);
  const std::uint32_t red = PixelAt(reader_, 2, 2);
  ASSERT_EQ(gfxScrollRect(&all, 3, 1, 0), 0);
  // The dot at (2, 2), shifted by (3, 1), lands on (5, 3).
  EXPECT_EQ(PixelAt(reader_, 5, 3), red);
}

TEST_F(GfxPortWindowTest, DisplayPortDrawsOnTheScreen) {
  PortRecord* display = NewDisplayPort();
  ASSERT_NE(display, nullptr);
  // The display port spans the whole 640 x 480 screen, at the depth StartOn set.
  EXPECT_EQ(display->portRect.right, 640);
  EXPECT_EQ(display->portRect.bottom, 480);
  ASSERT_EQ(gfxLockPort(HandleOf(display)), 0);
  EXPECT_EQ(display->depth, 16);
  gfxSetPort(HandleOf(display));
  const Rect dot{600, 400, 601, 401};
  ASSERT_EQ(gfxFillRect(&dot, Rgb(0xF8, 0, 0), kGfxModeCopy), 0);
  const Rect beside{601, 400, 602, 401};
  ASSERT_EQ(gfxFillRect(&beside, Rgb(0, 0, 0), kGfxModeCopy), 0);
  HDC screen = gfxGetPortDC(HandleOf(display));
  ASSERT_NE(screen, nullptr);
  // The mask drops the low bits a 16-bit screen cannot hold.
  EXPECT_EQ(GetPixel(screen, 600, 400) & 0xF8F8F8, RGB(0xF8, 0, 0));
  EXPECT_EQ(GetPixel(screen, 601, 400), RGB(0, 0, 0));
  ASSERT_EQ(gfxRestorePortState(HandleOf(display)), 0);
  EXPECT_EQ(gfxUnlockPort(HandleOf(display)), 0);
  EXPECT_EQ(gfxDisposePort(HandleOf(display)), 0);
}

}  // namespace
}  // namespace vorlak::gfx

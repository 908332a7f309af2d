// Window ports with DirectDraw: the primary surface's pixels handed out
// where the window shows, blits onto the primary through a clipper bound to
// the window, and the main window's class around the exclusive level.
#include <gtest/gtest.h>

#include "gfx/directdraw/directdraw.h"
#include "gfx/port/window_port_test_support.h"
#include "gfx/surface/surface_port.h"
#include "platform/testing/directdraw.h"
#include "win/kernel.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

using test_support::WindowPortTest;

constexpr char kDirectDrawClassName[] = "VorlakDirectDrawWindow";
constexpr int kLeft = 100;
constexpr int kTop = 50;
constexpr std::int16_t kPortWidth = 32;
constexpr std::int16_t kPortHeight = 24;
constexpr Rect kAll{0, 0, kPortWidth, kPortHeight};
constexpr std::uint16_t kRed = 0x7C00;  // 5-5-5
constexpr std::uint16_t kBlue = 0x001F;

PortRecord& Record(GfxPort* port) { return *CheckPort(port); }

class WindowPortDirectDrawTest : public WindowPortTest {
 protected:
  void SetUp() override {
    WindowPortTest::SetUp();
    platform::test_hooks::ResetDirectDraw();
    WriteSettings("[DirectDraw]\nfEnable=1\n[DirectDraw.DefaultUsage]\nfEnableSystemSurfaces=1\n");
    StartOn(640, 480, 16);
    ASSERT_NO_FATAL_FAILURE(
        OpenWindowPort(kDirectDrawClassName, kLeft, kTop, kPortWidth, kPortHeight, kGfxPlainMemoryPort));
    Fill(port_, kAll, Rgb(0, 0, 0));
  }
  void TearDown() override {
    WindowPortTest::TearDown();
    platform::test_hooks::ResetDirectDraw();
  }
};

TEST_F(WindowPortDirectDrawTest, LockedBitsAreTheScreensWithThePortRectWhereTheWindowShows) {
  gfxSetPort(port_);
  GfxBits bits{};
  ASSERT_EQ(gfxLockBits(&bits), 0);
  EXPECT_EQ(gfxLockBits(&bits), kGfxErrPortLocked);
  EXPECT_EQ(bits.surfaceBounds.right, 640);
  EXPECT_EQ(bits.surfaceBounds.bottom, 480);
  const Rect onScreen{kLeft, kTop, kLeft + kPortWidth, kTop + kPortHeight};
  EXPECT_EQ(rectEqual(&bits.portRect, &onScreen), 1);
  EXPECT_EQ(rectEqual(&bits.logicalRect, &kAll), 1);
  // Window pixel (3, 2) through the screen's memory.
  auto* row = static_cast<std::uint8_t*>(bits.pixels) + static_cast<std::ptrdiff_t>(bits.portRect.top + 2) * bits.pitch;
  std::memcpy(row + (bits.portRect.left + 3) * 2, &kRed, 2);
  ASSERT_EQ(gfxUnlockBits(&bits), 0);
  EXPECT_EQ(gfxUnlockBits(&bits), kGfxErrPortNotLocked);
  EXPECT_EQ(WindowPixel(3, 2), kRed);
  EXPECT_EQ(WindowPixel(2, 2), 0u);
}

TEST_F(WindowPortDirectDrawTest, DirectDrawPortsBlitOntoTheWindowThroughItsClipper) {
  GfxPort* source = NewLockedPort(kPortWidth, kPortHeight, 16);
  ASSERT_TRUE(IsDirectDrawPort(Record(source)));
  Fill(source, {0, 0, 16, kPortHeight}, Rgb(0xF8, 0, 0));
  Fill(source, {16, 0, kPortWidth, kPortHeight}, Rgb(0, 0, 0xF8));
  // A failing blit shows that DirectDraw was asked to draw it.
  platform::test_hooks::FailNextDirectDrawCalls("Blt", DDERR_GENERIC, 1);
  EXPECT_EQ(gfxCopyBits(port_, source, &kAll, &kAll, kGfxModeCopy), kGfxErrDirectDraw);
  ASSERT_EQ(gfxCopyBits(port_, source, &kAll, &kAll, kGfxModeCopy), 0);
  EXPECT_EQ(WindowPixel(2, 2), kRed);
  EXPECT_EQ(WindowPixel(20, 23), kBlue);
  // Half of the source into the window's middle: moved by the window's
  // place on the screen, nothing outside the window touched.
  Fill(port_, kAll, Rgb(0, 0, 0));
  const Rect middle{8, 4, 24, 20}, blueHalf{16, 0, kPortWidth, kPortHeight};
  ASSERT_EQ(gfxCopyBits(port_, source, &middle, &blueHalf, kGfxModeCopy), 0);
  EXPECT_EQ(WindowPixel(7, 10), 0u);
  EXPECT_EQ(WindowPixel(8, 4), kBlue);
  EXPECT_EQ(WindowPixel(23, 19), kBlue);
  EXPECT_EQ(WindowPixel(24, 19), 0u);

  // The clipper is bound to the window and comes off the primary after
  // each blit, so blits of other ports are not cut to this window.
  ASSERT_NE(Record(port_).clipper, nullptr);
  HWND bound = nullptr;
  ASSERT_EQ(Record(port_).clipper->GetHWnd(&bound), DD_OK);
  EXPECT_EQ(bound, window_);
  IDirectDrawSurface* primary = nullptr;
  ASSERT_EQ(DirectDrawPrimary(&primary), 0);
  IDirectDrawClipper* attached = nullptr;
  EXPECT_EQ(primary->GetClipper(&attached), DDERR_NOCLIPPERATTACHED);
}

// Within an update a blit reaches only the update's area, as GDI drawing
// does.
TEST_F(WindowPortDirectDrawTest, BlitsWithinAnUpdateReachOnlyItsArea) {
  GfxPort* source = NewLockedPort(kPortWidth, kPortHeight, 16);
  ASSERT_TRUE(IsDirectDrawPort(Record(source)));
  Fill(source, kAll, Rgb(0xF8, 0, 0));
  ValidateRect(window_, nullptr);
  const RECT pending{4, 4, 12, 10};
  InvalidateRect(window_, &pending, FALSE);
  gfxSetPort(port_);
  ASSERT_EQ(gfxBeginUpdate(), 0);
  EXPECT_EQ(gfxCopyBits(port_, source, &kAll, &kAll, kGfxModeCopy), 0);
  ASSERT_EQ(gfxEndUpdate(), 0);
  EXPECT_EQ(WindowPixel(4, 4), kRed);
  EXPECT_EQ(WindowPixel(11, 9), kRed);
  EXPECT_EQ(WindowPixel(3, 4), 0u);
  EXPECT_EQ(WindowPixel(12, 9), 0u);
  EXPECT_EQ(WindowPixel(20, 20), 0u);
}

LRESULT SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Whether taking the exclusive level works or fails, the main window's
// class keeps its own procedure afterwards.
TEST_F(WindowPortDirectDrawTest, TheMainWindowsClassGetsItsProcedureBack) {
  HWND main = osGetMainWindow();
  const LONG_PTR own = SetWindowLongPtrA(main, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProcedure));
  ASSERT_NE(own, 0);
  const ULONG_PTR classProcedure = GetClassLongPtrA(main, GCLP_WNDPROC);
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    DirectDrawShutdown();
    if (fails) platform::test_hooks::FailNextDirectDrawCalls("SetCooperativeLevel", DDERR_GENERIC, 1);
    GfxErr error = 0;
    EXPECT_EQ(DirectDrawStart(&error) == nullptr, fails);
    EXPECT_EQ(error, fails ? kGfxErrDirectDraw : 0);
    EXPECT_EQ(GetClassLongPtrA(main, GCLP_WNDPROC), classProcedure);
    EXPECT_EQ(GetWindowLongPtrA(main, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProcedure));
  }
  SetWindowLongPtrA(main, GWL_WNDPROC, own);
}

}  // namespace
}  // namespace vorlak::gfx

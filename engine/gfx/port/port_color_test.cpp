#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/port/drawing_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxDrawingTest;

// Colours of the default palette, so that one-bit images, which are drawn
// in palette indices, show them exactly.
constexpr COLORREF kPen = RGB(36, 72, 144);
constexpr COLORREF kPaper = RGB(180, 36, 36);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// An 8 x 1 one-bit bitmap: four set pixels, then four clear ones.
constexpr std::uint8_t kHalfSet[] = {0, 8, 0, 1, 0, 4, 0, 0, 0xF0, 0, 0, 0};

class PortColorTest : public GfxDrawingTest {
 protected:
  void SetUp() override {
    GfxDrawingTest::SetUp();
    StartOn(640, 480, 24);
  }
};

// Ports with a device context all the time (plain memory ports) and ports
// that make one for each drawing call (surface ports) alike.
TEST_F(PortColorTest, ForeAndBackColoursReachPenTextAndOneBitImages) {
  const struct {
    const char* name;
    std::int16_t depth;
  } kinds[] = {{"surface port", 24}, {"plain memory port", kGfxPlainMemoryPort}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    GfxPort* port = NewLockedPort(10, 10, kind.depth);
    Fill(port, {0, 0, 10, 10}, Rgb(0xFF, 0xFF, 0xFF));

    GfxColor previous;
    ASSERT_EQ(gfxSetForeColor(&previous, Rgb(36, 72, 144)), 0);
    EXPECT_EQ(previous.value, Index(0).value);
    ASSERT_EQ(gfxSetBackColor(&previous, Rgb(180, 36, 36)), 0);
    EXPECT_EQ(previous.value, Index(255).value);

    const Rect frame{0, 2, 10, 5};
    ASSERT_EQ(gfxDrawRect(&frame), 0);
    EXPECT_EQ(ColorAt(port, 0, 3), kPen);
    EXPECT_EQ(ColorAt(port, 5, 3), kWhite);

    ASSERT_EQ(gfxDrawBitmap(kHalfSet, 1, 7, kGfxModeCopy), 0);
    EXPECT_EQ(ColorAt(port, 1, 7), kPen);
    EXPECT_EQ(ColorAt(port, 4, 7), kPen);
    EXPECT_EQ(ColorAt(port, 5, 7), kPaper);
    EXPECT_EQ(ColorAt(port, 8, 7), kPaper);

    // The colours stay with the port across locks.
    ASSERT_EQ(gfxUnlockPort(port), 0);
    ASSERT_EQ(gfxLockPort(port), 0);
    gfxSetPort(port);
    ASSERT_EQ(gfxSetForeColor(&previous, Rgb(0, 0, 0)), 0);
    EXPECT_EQ(previous.value, Rgb(36, 72, 144).value);
  }
}

TEST_F(PortColorTest, NoColourIsRefusedAndTheOldOneKept) {
  GfxPort* port = NewLockedPort(4, 4, 24);
  gfxSetPort(port);
  ASSERT_EQ(gfxSetForeColor(nullptr, Rgb(36, 72, 144)), 0);
  GfxColor previous = Rgb(1, 2, 3);
  EXPECT_EQ(gfxSetForeColor(&previous, GfxColor{}), kGfxErrNoColor);
  EXPECT_TRUE(previous.IsNone());
  EXPECT_EQ(gfxSetBackColor(&previous, GfxColor{}), kGfxErrNoColor);
  const Rect all{0, 0, 4, 4};
  ASSERT_EQ(gfxDrawRect(&all), 0);
  EXPECT_EQ(ColorAt(port, 0, 0), kPen);

  gfxSetPort(nullptr);
  EXPECT_EQ(gfxSetForeColor(&previous, Rgb(1, 2, 3)), kGfxErrBadPort);
  EXPECT_EQ(gfxSetBackColor(&previous, Rgb(1, 2, 3)), kGfxErrBadPort);
  EXPECT_TRUE(previous.IsNone());
}

}  // namespace
}  // namespace vorlak::gfx

/*
 * Tests gfxFillRegion on an 8x8 port at depth 24 whose pixels start as 0x0F0F0F. It checks that
 * only the region's pixels change in each transfer mode, that the port's origin and clip are
 * honoured and the clip is left as it was, and which error each bad input gives. OwnedRegion ties
 * an engine region to the test's lifetime through rgnNew and rgnDispose.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/port/port_test_support.h"

namespace vorlak::gfx {
namespace {

using test_support::GfxPortTest;

// An engine region freed with the test.
class OwnedRegion {
 public:
  // The rects are unioned in turn; an empty list leaves the region with no rects.
  explicit OwnedRegion(std::initializer_list<Rect> rects) : region_(rgnNew()) {
    for (const Rect& rect : rects) rgnUnionRect(region_, &rect);
  }
  ~OwnedRegion() { rgnDispose(region_); }
  OwnedRegion(const OwnedRegion&) = delete;
  OwnedRegion& operator=(const OwnedRegion&) = delete;
  GfxRegion get() const { return region_; }

 private:
  GfxRegion region_;
};

class GfxPortFillTest : public GfxPortTest {
 protected:
  void SetUp() override {
    GfxPortTest::SetUp();
    StartOn(640, 480, 32);
    port_ = NewLockedPort(8, 8, 24);
  }
  static constexpr std::uint32_t kBack = 0x0F0F0F;
  static constexpr std::uint32_t kInk = 0x50A0F0;  // red in the high byte of a packed pixel
  GfxColor InkColor() const { return Rgb(0x50, 0xA0, 0xF0); }

  GfxPort* port_ = nullptr;
};

// An L-shaped region: rows 1-2 across x 1-6, and x 1-2 down to row 6.
TEST_F(GfxPortFillTest, FillsExactlyTheRegionInEachMode) {
  struct Case {
    const char* name;
    std::uint16_t mode;
    std::uint32_t inside;
  };
  // Worked values: XOR and OR both give 0x5FAFFF here, because ink and background share no set
  // bits. Not-copy gives ~0x50A0F0 & 0xFFFFFF = 0xAF5F0F.
  const Case cases[] = {
      {"copy", kGfxModeCopy, kInk},
      {"xor", kGfxModeXor, kInk ^ kBack},
      {"or", kGfxModeOr, kInk | kBack},
      {"not copy", kGfxModeNotCopy, ~kInk & 0xFFFFFF},
  };
  OwnedRegion shape({{1, 1, 7, 3}, {1, 3, 3, 7}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(port_, {0, 0, 8, 8}, Rgb(0x0F, 0x0F, 0x0F));
    ASSERT_EQ(gfxFillRegion(shape.get(), InkColor(), c.mode), 0);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool inside = (y >= 1 && y < 3 && x >= 1 && x < 7) || (y >= 3 && y < 7 && x >= 1 && x < 3);
        EXPECT_EQ(PixelAt(port_, x, y), inside ? c.inside : kBack) << x << "," << y;
      }
    }
  }
}

TEST_F(GfxPortFillTest, StaysWithinThePortClipAndOrigin) {
  Fill(port_, {0, 0, 8, 8}, Rgb(0x0F, 0x0F, 0x0F));
  // With origin (10, 20), logical (10, 20) lands on device pixel (0, 0). The clip covers device x
  // 0-3, and the region covers device x 2-7 on rows 2-3. Only x 2-3 on those rows should change,
  // and row 4 lies outside the region.
  ASSERT_EQ(gfxSetOrigin(10, 20), 0);
  const Rect clip{10, 20, 14, 28};  // the left half
  ASSERT_EQ(gfxClipRect(&clip), 0);
  OwnedRegion shape({{12, 22, 18, 24}});
  ASSERT_EQ(gfxFillRegion(shape.get(), InkColor(), kGfxModeCopy), 0);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(PixelAt(port_, x, 2), x >= 2 && x < 4 ? kInk : kBack) << x;
    EXPECT_EQ(PixelAt(port_, x, 4), kBack) << x;
  }
  // The port clip is the same as before the fill.
  const Rect whole{10, 20, 18, 28};
  // A fill over the whole logical rect changes x 3 but not x 4, which shows that the region fill
  // put the port clip back.
  ASSERT_EQ(gfxFillRect(&whole, InkColor(), kGfxModeCopy), 0);
  EXPECT_EQ(PixelAt(port_, 3, 5), kInk);
  EXPECT_EQ(PixelAt(port_, 4, 5), kBack);
}

TEST_F(GfxPortFillTest, RefusesWhatItCannotFill) {
  gfxSetPort(port_);
  OwnedRegion empty({});
  // An empty region succeeds, handle 0 is a bad region, GfxColor{} is no colour, and with no
  // current port the result is kGfxErrBadPort.
  EXPECT_EQ(gfxFillRegion(empty.get(), InkColor(), kGfxModeCopy), 0);
  EXPECT_EQ(gfxFillRegion(0, InkColor(), kGfxModeCopy), kRgnErrBadRegion);
  OwnedRegion shape({{0, 0, 2, 2}});
  EXPECT_EQ(gfxFillRegion(shape.get(), GfxColor{}, kGfxModeCopy), kGfxErrNoColor);
  gfxSetPort(nullptr);
  EXPECT_EQ(gfxFillRegion(shape.get(), InkColor(), kGfxModeCopy), kGfxErrBadPort);
}

}  // namespace
}  // namespace vorlak::gfx

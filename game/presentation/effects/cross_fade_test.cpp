// The cross-fades: the stepped blend through the third page (its alphas,
// its pixels, the vector form against the plain one) and the dissolve's
// pace and time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "effects/blend.h"
#include "effects/blend_mmx.h"
#include "effects/cross_fade_kernel.h"
#include "gfx/region/owned_region.h"
#include "pages/port_scope.h"
#include "testing/pattern_pages_test_support.h"

namespace game {
namespace {

using test_support::kFrame;
using test_support::kView;
using test_support::NewPixel;
using test_support::OldPixel;

// The blend of one pixel, channel by channel, as the formula gives it.
std::uint16_t FadeReference(std::uint16_t oldPixel, std::uint16_t newPixel, int alpha) {
  std::uint16_t out = 0;
  for (int shift : {10, 5, 0}) {
    const int a = ((oldPixel >> shift) & 31) * 8;
    const int n = ((newPixel >> shift) & 31) * 8;
    const int product = (a - n) * alpha;
    const int floored = product >= 0 ? product / 256 : -((-product + 255) / 256);
    out = static_cast<std::uint16_t>(out | (((n + floored + 5) & 0xF8) >> 3) << shift);
  }
  return out;
}

TEST(CrossFadeKernelTest, BothFormsGiveTheFormulasPixelsAtEveryAlpha) {
  std::vector<std::uint16_t> oldRow(613);
  std::vector<std::uint16_t> newRow(613);
  std::uint32_t seed = 99;
  for (std::size_t i = 0; i < oldRow.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    oldRow[i] = static_cast<std::uint16_t>(seed >> 9);  // bit 15 set on some: it is ignored
    newRow[i] = static_cast<std::uint16_t>(seed >> 17);
  }
  std::vector<std::uint16_t> plain(oldRow.size());
  std::vector<std::uint16_t> vector(oldRow.size());
  for (int alpha = 0; alpha <= 255; ++alpha) {
    CrossFadeRowPlain(oldRow.data(), newRow.data(), plain.data(), plain.size(), alpha);
    CrossFadeRow(oldRow.data(), newRow.data(), vector.data(), vector.size(), alpha);
    for (std::size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(plain[i], FadeReference(oldRow[i] & 0x7FFF, newRow[i] & 0x7FFF, alpha)) << "alpha " << alpha;
      ASSERT_EQ(vector[i], plain[i]) << "alpha " << alpha << " pixel " << i;
    }
  }
  // Alpha 0 is the new picture exactly.
  CrossFadeRow(oldRow.data(), newRow.data(), vector.data(), vector.size(), 0);
  for (std::size_t i = 0; i < vector.size(); ++i) EXPECT_EQ(vector[i], newRow[i] & 0x7FFF);
}

class CrossFadeTest : public test_support::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    scratch_ = framework::test_support::MakePage(window_, kFrame);
    ASSERT_NE(scratch_, nullptr);
    scratch_->Show(0, 0, 1);
    display_ = std::make_unique<ADisplay>(kFrame, kView, window_, buffer_, card_, scratch_);
    test_support::PaintPage(buffer_, OldPixel);
    test_support::PaintPage(card_, NewPixel);
  }
  TPage* scratch_ = nullptr;
};

TEST_F(CrossFadeTest, EachStepBlendsTheWholeFrameAtItsAlphaDownToTheNewPicture) {
  struct Mode {
    std::int16_t mode;
    std::vector<int> alphas;
  };
  const Mode modes[] = {
      {0, {255, 223, 191, 159, 127, 95, 63, 0}},
      {1, {255, 239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47, 31, 0}},
  };
  for (const Mode& m : modes) {
    BlendMMX blend(*display_, m.mode);
    const auto steps = static_cast<std::uint16_t>(m.alphas.size());
    blend.Init(card_->GetPort(), buffer_->GetPort(), scratch_->GetPort(), kView, steps);
    for (std::uint16_t step = 0; step < steps; ++step) {
      vorlak::gfx::OwnedRegion changed;
      EXPECT_EQ(blend.Step(step, changed.get()), 0);
      const int alpha = m.alphas[step];
      std::string first;
      // The frame below the view too: the whole page is blended.
      EXPECT_EQ(test_support::PageDiffering(
                    scratch_, kFrame, [&](int x, int y) { return FadeReference(OldPixel(x, y), NewPixel(x, y), alpha); },
                    &first),
                0u)
          << "mode " << m.mode << " step " << step << ": " << first;
      EXPECT_EQ(rgnIsEmpty(changed.get()), 0);
    }
    // The step after the last draws nothing.
    test_support::PaintPage(scratch_, [](int, int) { return std::uint16_t{0x1234}; });
    EXPECT_EQ(blend.Step(steps, 0), 0);
    EXPECT_EQ(test_support::PixelOfPage(scratch_, 300, 200), 0x1234);
  }
  // Slower speeds step by 8.
  BlendMMX slow(*display_, 2);
  slow.Init(card_->GetPort(), buffer_->GetPort(), scratch_->GetPort(), kView, 32);
  slow.Step(0, 0);
  EXPECT_EQ(slow.Alpha(), 255 - 8);
}

// A cross-fade made at a transition time runs its own time and puts the
// transition time back when it goes.
TEST_F(CrossFadeTest, ACrossFadeRunsItsOwnTimeAndPutsTheTransitionTimeBack) {
  struct Case {
    std::int16_t speed, blendTime;
  };
  for (const Case& c : {Case{0, 200}, Case{1, 700}, Case{2, 1200}}) {
    display_->SetTransitionSpeed(c.speed);
    const std::int16_t time = display_->GetTransitionTime();
    {
      Blend blend(*display_, c.speed);
      EXPECT_EQ(display_->GetTransitionTime(), c.blendTime);
    }
    EXPECT_EQ(display_->GetTransitionTime(), time);
  }
}

// The dissolve's steps are spread over its time: none drawn before its
// share of the time has passed, the new picture exactly at the end and not
// before.
TEST_F(CrossFadeTest, TheDissolveTakesItsWholeTime) {
  struct Case {
    std::int16_t mode;
    std::uint16_t duration;
    int drawingSteps;  // before the end entry
  };
  for (const Case& c : {Case{0, 200, 3}, Case{1, 700, 5}, Case{2, 1200, 9}}) {
    test_support::PaintPage(buffer_, OldPixel);
    Blend blend(*display_, c.mode);
    blend.Init(card_->GetPort(), buffer_->GetPort(), nullptr, kView, c.duration);
    PortScope current(buffer_->GetPort());
    int changes = 0;
    std::uint16_t before = test_support::PixelOfPage(buffer_, 301, 199);
    for (std::uint16_t t = 0; t < c.duration; t = static_cast<std::uint16_t>(t + 5)) {
      ASSERT_EQ(blend.Step(t, 0), 0) << "mode " << c.mode << " ended early at " << t;
      const std::uint16_t now = test_support::PixelOfPage(buffer_, 301, 199);
      changes += now != before ? 1 : 0;
      before = now;
      // Steps come no sooner than their share of the time.
      EXPECT_LE(changes, static_cast<int>(t) * c.drawingSteps / c.duration + 1) << "mode " << c.mode << " t " << t;
    }
    EXPECT_NE(test_support::PageDiffering(buffer_, kView, NewPixel), 0u) << "mode " << c.mode;
    EXPECT_EQ(blend.Step(c.duration, 0), 1);
    EXPECT_EQ(test_support::PageDiffering(buffer_, kView, NewPixel), 0u) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace game

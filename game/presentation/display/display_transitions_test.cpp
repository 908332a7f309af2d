// Every transition code through the display: the effect its code makes,
// and the whole transition from the card on screen to the next one, which
// both the buffer page and the screen show exactly at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "card_picture.h"
#include "display/display.h"
#include "effects/blend.h"
#include "effects/blend_mmx.h"
#include "effects/pans.h"
#include "effects/scroll_aways.h"
#include "effects/scrolls.h"
#include "effects/wipes.h"
#include "os/os_core.h"
#include "platform/testing/desktop.h"
#include "testing/pattern_pages_test_support.h"

namespace game {
namespace {

using test_support::kFrame;
using test_support::kView;
using test_support::NewPixel;
using test_support::OldPixel;
using test_support::Resource;

constexpr std::int16_t kOldCard = 201;
constexpr std::int16_t kNewCard = 202;

worldw::Picture16 Pattern(std::uint16_t (*pixelOf)(int, int)) {
  worldw::Picture16 picture(608, 392);
  for (int y = 0; y < 392; ++y)
    for (int x = 0; x < 608; ++x) picture.At(x, y) = pixelOf(x, y);
  return picture;
}

// Counts the steps its effects compute and the frames they change.
class StepCountingEffect : public AEffect {
 public:
  StepCountingEffect(std::unique_ptr<AEffect> effect, int* steps) : effect_(std::move(effect)), steps_(steps) {
    CopyKind();
  }
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override {
    effect_->Init(source, destination, scratch, rect, n);
    CopyKind();
  }
  std::int16_t Step(std::uint16_t t, GfxRegion region) override {
    ++*steps_;
    return effect_->Step(t, region);
  }
  OffsetPan GetOffsetPan() const override { return effect_->GetOffsetPan(); }
  void SetOffset(std::int16_t offset) override { effect_->SetOffset(offset); }

 private:
  void CopyKind() {
    timeBased_ = effect_->IsTimeBased() ? 1 : 0;
    usesScratch_ = effect_->UsesScratch() ? 1 : 0;
  }
  std::unique_ptr<AEffect> effect_;
  int* steps_;
};

class EffectMakingDisplay : public ADisplay {
 public:
  using ADisplay::ADisplay;
  // While set, the effects made count their steps into `steps`.
  bool countSteps = false;
  int steps = 0;

  std::unique_ptr<AEffect> MakeEffect(std::int16_t code) override {
    std::unique_ptr<AEffect> effect = ADisplay::MakeEffect(code);
    if (!effect || !countSteps) return effect;
    return std::make_unique<StepCountingEffect>(std::move(effect), &steps);
  }
};

class OffsetHooks : public DisplayHooks {
 public:
  std::int16_t HoveredTransitionOffset() override { return offset; }
  std::int16_t offset = -1;
};

class DisplayTransitionsTest : public test_support::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    OpenPictures({Resource("tBMP", kOldCard, worldw::EncodeCardPicture(Pattern(OldPixel))),
                  Resource("tBMP", kNewCard, worldw::EncodeCardPicture(Pattern(NewPixel)))});
  }
  void MakeDisplay(TPage* scratch) {
    auto display = std::make_unique<EffectMakingDisplay>(kFrame, kView, window_, buffer_, card_, scratch);
    display->SetHooks(&hooks_);
    making_ = display.get();
    display_ = std::move(display);
  }
  // The old card on screen, then the new one through the code's effect.
  void Transition(std::int16_t code) {
    display_->DrawBitmap(kOldCard);
    display_->LockUpdate();
    display_->DrawBitmap(kNewCard);
    display_->QueueEffect(code, kView);
    display_->UnlockUpdate(0);
  }

  OffsetHooks hooks_;
  EffectMakingDisplay* making_ = nullptr;
};

TEST_F(DisplayTransitionsTest, EachCodeMakesItsEffect) {
  MakeDisplay(nullptr);
  const std::type_info* const plain[] = {&typeid(WipeLeft),        &typeid(WipeRight),    &typeid(WipeUp),
                                         &typeid(WipeDown),        &typeid(ScrollLeft),   &typeid(ScrollRight),
                                         &typeid(ScrollUp),        &typeid(ScrollDown),   &typeid(ScrollAwayLeft),
                                         &typeid(ScrollAwayRight), &typeid(ScrollAwayUp), &typeid(ScrollAwayDown),
                                         &typeid(PanLeft),         &typeid(PanRight),     &typeid(PanUp),
                                         &typeid(PanDown),         &typeid(Blend),        &typeid(Blend)};
  for (std::int16_t code = 0; code <= 17; ++code) {
    const std::unique_ptr<AEffect> effect = making_->MakeEffect(code);
    ASSERT_NE(effect, nullptr) << code;
    EXPECT_EQ(typeid(*effect), *plain[code]) << code;
  }
  // Under a hotspot with a transition offset, the pans are offset pans.
  const std::type_info* const offset[] = {&typeid(PanLeftOffset), &typeid(PanRightOffset), &typeid(PanUpOffset),
                                          &typeid(PanDownOffset)};
  hooks_.offset = 40;
  test_support::ClockTurns clock(10);
  for (std::int16_t code = 12; code <= 15; ++code) {
    display_->QueueEffect(code, Rect{0, 0, 10, 10});
    const std::unique_ptr<AEffect> effect = making_->MakeEffect(code);
    EXPECT_EQ(typeid(*effect), *offset[code - 12]) << code;
  }
  display_->UnlockUpdate(1);
}

TEST_F(DisplayTransitionsTest, WithAThirdPageTheCrossFadesBlendThroughIt) {
  TPage* scratch = framework::test_support::MakePage(window_, kFrame);
  ASSERT_NE(scratch, nullptr);
  scratch->Show(0, 0, 1);
  MakeDisplay(scratch);
  EXPECT_EQ(display_->HasVectorBlend(), gOsSystemInfo.mmxPresent != 0);
  const std::unique_ptr<AEffect> effect = making_->MakeEffect(16);
  if (display_->HasVectorBlend()) {
    EXPECT_EQ(typeid(*effect), typeid(BlendMMX));
  } else {
    EXPECT_EQ(typeid(*effect), typeid(Blend));
  }
}

// Each code from one card to the next, at every speed: the transition
// ends on the new card, in the buffer page and on the screen.
TEST_F(DisplayTransitionsTest, EveryTransitionEndsOnTheNewCard) {
  TPage* scratch = framework::test_support::MakePage(window_, kFrame);
  ASSERT_NE(scratch, nullptr);
  scratch->Show(0, 0, 1);
  int frames = 0;
  test_support::ClockTurns clock(7, [&frames] { ++frames; });
  for (TPage* third : {static_cast<TPage*>(nullptr), scratch}) {
    MakeDisplay(third);
    for (std::int16_t speed : {0, 2}) {
      display_->SetTransitionSpeed(speed);
      for (std::int16_t code = 0; code <= 17; ++code) {
        frames = 0;
        Transition(code);
        const std::string what = "code " + std::to_string(code) + " speed " + std::to_string(speed) +
                                 (third != nullptr ? " with the third page" : "");
        EXPECT_EQ(test_support::PageDiffering(buffer_, kView, NewPixel), 0u) << what;
        EXPECT_EQ(ShownDiffering(kView, NewPixel), 0u) << what;
        // Time-based ones ran for their time: many frames, not one.
        if (code < 16 || !display_->HasVectorBlend()) {
          EXPECT_GE(frames, 20) << what;
        }
        EXPECT_EQ(display_->GetTransitionTime(), speed == 0 ? 300 : 700) << what;
      }
    }
  }
}

// A transition run on the main thread reads no messages: each step is on
// the desktop all the same before the other threads get their turn, so the
// player sees the effect move, not only its end.
TEST_F(DisplayTransitionsTest, EachStepIsOnTheDesktopWhileTheTransitionRuns) {
  MakeDisplay(nullptr);
  display_->DrawBitmap(kOldCard);
  ASSERT_EQ(ShownDiffering(kView, OldPixel), 0u);
  std::vector<std::size_t> newShown;  // new-card pixels on the desktop at each turn
  test_support::ClockTurns clock(10, [&] {
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(frame_, &frame)) return;
    std::size_t count = 0;
    for (int y = kView.top; y < kView.bottom; y += 4)
      for (int x = kView.left; x < kView.right; x += 4) count += ShownIn(frame, x, y) == NewPixel(x, y);
    newShown.push_back(count);
  });
  Transition(0);  // a wipe, time-based
  ASSERT_GE(newShown.size(), 10u);
  // The wipe grows on the desktop step by step: some turns see it part way.
  const std::size_t all = static_cast<std::size_t>((kView.right + 3) / 4) * ((kView.bottom + 3) / 4);
  const auto partWay = std::count_if(newShown.begin(), newShown.end(),
                                     [all](std::size_t count) { return count > all / 10 && count < all * 9 / 10; });
  EXPECT_GE(partWay, 3) << "of " << newShown.size() << " turns";
  EXPECT_TRUE(std::is_sorted(newShown.begin(), newShown.end()));
}

// However often the other threads get turns, a time-based transition
// computes a frame at most once a refresh of the display (60 Hz here) and
// still ends on time on the new card; a stepped cross-fade keeps every
// step, each for its share of the time.
TEST_F(DisplayTransitionsTest, FramesAreComputedAtMostOnceARefresh) {
  struct Case {
    std::int16_t code;
    std::int16_t speed;
    int fewestSteps;
    int mostSteps;
  };
  // 700 ms at 60 Hz: about 42 frames (one a 16 ms period and the last).
  const Case cases[] = {{0, 2, 38, 46}, {4, 2, 38, 46}, {0, 0, 16, 21}};
  MakeDisplay(nullptr);
  making_->countSteps = true;
  for (const Case& c : cases) {
    display_->SetTransitionSpeed(c.speed);
    const std::int32_t time = display_->GetTransitionTime();
    test_support::ClockTurns clock(1);
    making_->steps = 0;
    const std::uint32_t start = osGetTime();
    Transition(c.code);
    const std::uint32_t took = osGetTime() - start;
    const std::string what = "code " + std::to_string(c.code) + " speed " + std::to_string(c.speed);
    EXPECT_GE(making_->steps, c.fewestSteps) << what;
    EXPECT_LE(making_->steps, c.mostSteps) << what;
    EXPECT_GE(took, static_cast<std::uint32_t>(time)) << what;
    EXPECT_LE(took, static_cast<std::uint32_t>(time) + 40) << what;
    EXPECT_EQ(ShownDiffering(kView, NewPixel), 0u) << what;
  }
}

}  // namespace
}  // namespace game

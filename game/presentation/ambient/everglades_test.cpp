// Ambient sprites with a scripted random generator: where they appear,
// how they are drawn and faded, how they turn off bright pixels, leave the
// area and share the lists of rectangles to show and repair; and the
// display's making of them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "ambient/everglades.h"
#include "display/display.h"
#include "gfx/region/owned_region.h"
#include "platform/testing/clock.h"
#include "testing/pattern_pages_test_support.h"

namespace game {
namespace {

using test_support::kFrame;
using test_support::kView;

// Gives the scripted values of r (-16384..16383) in turn, then zeros.
class ScriptedRandom {
 public:
  explicit ScriptedRandom(std::deque<int> values) : values_(std::move(values)) {}
  Everglades::Draw15 Draw() {
    return [this] {
      ++draws_;
      if (values_.empty()) return std::uint32_t{16384};
      const int r = values_.front();
      values_.pop_front();
      return static_cast<std::uint32_t>(r + 16384);
    };
  }
  int draws() const { return draws_; }

 private:
  std::deque<int> values_;
  int draws_ = 0;
};

// Bare pixels of the view, for drawing without pages.
struct Pixels {
  explicit Pixels(std::uint16_t fill) : data(608 * 392, fill) {}
  PortPixels View() {
    return PortPixels(reinterpret_cast<std::uint8_t*>(data.data()), 608 * 2, 16, kView);
  }
  std::uint16_t At(int x, int y) const { return data[static_cast<std::size_t>(y) * 608 + x]; }
  std::vector<std::uint16_t> data;
};

TEST(EvergladesTest, SpritesAppearWhereTheirRandomNumbersSay) {
  // x, y, blink, heading, climb, speed for each.
  ScriptedRandom random({100, -50, 3, 10, 20, 30,  //
                         -700, 30, -3, -10, 0, -20});
  Everglades flies(kView, 1, 2, random.Draw());
  const Sprite& a = flies.Sprites()[0];
  EXPECT_TRUE(a.active && a.lit);
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, -50 + 389);  // negative: plus H - 3
  EXPECT_EQ(a.z, 15);
  EXPECT_EQ(a.blinkCountdown, 10 + 3 + 10);
  EXPECT_DOUBLE_EQ(a.heading, 1.6);
  EXPECT_DOUBLE_EQ(a.climb, 1.7);
  EXPECT_DOUBLE_EQ(a.speed, 0.8);
  const Sprite& b = flies.Sprites()[1];
  EXPECT_EQ(b.x, -700 % 302 + 605);
  EXPECT_EQ(b.y, 100);  // at least 100
  EXPECT_EQ(b.blinkCountdown, 10 - 3 + 10);
  EXPECT_FALSE(flies.Sprites()[2].active);
}

TEST(EvergladesTest, MixingTintsByTheLevelLessTheFade) {
  EXPECT_EQ(Everglades::Mix(0x7390, 0x0000, 32), 0x7390);
  EXPECT_EQ(Everglades::Mix(0x7390, 0x1234, 40), 0x7390);
  EXPECT_EQ(Everglades::Mix(0x7390, 0x0421, 0), 0x0421);
  EXPECT_EQ(Everglades::Mix(0x7390, 0x0421, -5), 0x0421);
  // Two 32nds of the way: each channel p + (c - p) * 2 / 32.
  EXPECT_EQ(Everglades::Mix(0x7C00, 0x0000, 2), 0x0400);
  EXPECT_EQ(Everglades::Mix(0x1234, 0x1234, 10), 0x1234);
}

// At the height ceiling of 30 a set-A speck on the 3 x 3 mask tints only
// its centre, by 2/32.
TEST(EvergladesTest, AHighSpeckTintsOnlyItsCentre) {
  // Spawned at (300, 150), then moved up to where the ceiling is 30.
  ScriptedRandom random({300, 150, 0, -150, -150, -50});
  Everglades flies(kView, 1, 1, random.Draw());
  Sprite& s = const_cast<Sprite&>(flies.Sprites()[0]);
  s.fy = 50;  // high enough from the bottom for the ceiling of 30
  s.fz = 30;
  s.climb = 0;
  s.speed = 0;
  Pixels pixels(0x0000);
  flies.MoveAndDraw(pixels.View());
  EXPECT_EQ(s.z, 30);
  const std::uint16_t centre = Everglades::Mix(0x7390, 0x0000, 2);
  EXPECT_NE(centre, 0);
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx)
      EXPECT_EQ(pixels.At(300 + dx, 50 + dy), dx == 1 && dy == 1 ? centre : 0) << dx << "," << dy;
}

// Kind 1 stops on bright pixels: the speck turns a quarter turn and goes
// dark until its countdown flips it back.
TEST(EvergladesTest, ABrightPixelTurnsAKindOneSpeckAndDarkensIt) {
  ScriptedRandom random({300, 150, 0, -150, -150, -50});
  Everglades flies(kView, 1, 1, random.Draw());
  Sprite& s = const_cast<Sprite&>(flies.Sprites()[0]);
  s.heading = 0;
  s.speed = 0;
  s.fz = 5;
  Pixels bright(0x4000);  // red channel 16
  // Moving draws: heading turn 0, climb 0, speed 0; the hit: odd r.
  flies.MoveAndDraw(bright.View());
  EXPECT_FALSE(s.lit);
  EXPECT_NEAR(std::fmod(s.heading + 6.2831852, 6.2831852), 6.2831852 - 1.5707963, 1e-6);
  EXPECT_EQ(s.blinkCountdown, 20);
  // Dark now: the kind-0 colour.
  Pixels dark(0x0000);
  s.fz = 0;
  s.speed = 0;
  flies.MoveAndDraw(dark.View());
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(s.y, 150);
  EXPECT_TRUE(s.active);
  EXPECT_EQ(dark.At(301, 151), Everglades::Mix(0x0C61, 0x0000, 32));
}

TEST(EvergladesTest, ASpeckLeavingTheBottomIsReplacedInTheSameStep) {
  ScriptedRandom random({300, 150, 0, -150, -150, -50,  //
                         // the replacement
                         50, 150, 0, 0, 0, 0});
  Everglades flies(kView, 0, 1, random.Draw());
  Sprite& s = const_cast<Sprite&>(flies.Sprites()[0]);
  s.fy = 389.5;  // past H - 4 once moved
  s.heading = 1.5707963;
  s.speed = 2;
  Pixels pixels(0x0000);
  flies.MoveAndDraw(pixels.View());
  ASSERT_TRUE(flies.Sprites()[0].active);
  EXPECT_LE(flies.Sprites()[0].y, 392 - 4);
}

TEST(EvergladesTest, NearbySpecksShareAListSlot) {
  std::array<Rect, Everglades::kListSlots> list{};
  Everglades::AddToList(list, Rect{10, 10, 13, 13});
  Everglades::AddToList(list, Rect{12, 11, 16, 15});
  const Rect merged{10, 10, 16, 15};
  EXPECT_TRUE(rectEqual(&list[0], &merged));
  EXPECT_TRUE(rectIsEmpty(&list[1]));
  Everglades::AddToList(list, Rect{100, 100, 103, 103});
  EXPECT_FALSE(rectIsEmpty(&list[1]));
  // A full list drops what meets none of its slots.
  for (int i = 0; i < 30; ++i)
    Everglades::AddToList(list, Rect{static_cast<std::int16_t>(200 + 5 * i), 0, static_cast<std::int16_t>(203 + 5 * i), 3});
  EXPECT_EQ(list[19].left, 200 + 5 * 17);
}

class DisplaySpritesTest : public test_support::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    display_ = std::make_unique<ADisplay>(kFrame, kView, window_, buffer_, card_, nullptr);
    test_support::PaintPage(card_, [](int, int) { return std::uint16_t{0}; });
    test_support::PaintPage(buffer_, [](int, int) { return std::uint16_t{0}; });
    display_->UnlockUpdate(1);
  }
};

// Every 66 ms the specks move and show; the step after, the pixels under
// them are shown repaired.
TEST_F(DisplaySpritesTest, SpecksShowEvery66MsAndTheirOldPixelsAreRepaired) {
  ScriptedRandom random({300, 150, 0, -150, -150, -50});
  display_->SetEverglades(std::make_unique<Everglades>(*display_, 0, 1, random.Draw()));
  ASSERT_NE(display_->GetEverglades(), nullptr);
  display_->StepAmbientEffects();
  const Sprite first = display_->GetEverglades()->Sprites()[0];
  // The buffer has its pixels back already, for the next step to show.
  EXPECT_EQ(test_support::PageDiffering(buffer_, kView, [](int, int) { return std::uint16_t{0}; }), 0u);
  EXPECT_NE(ShownDiffering(kView, [](int, int) { return std::uint16_t{0}; }), 0u);
  platform::test_hooks::AdvanceClock(65);
  display_->StepAmbientEffects();
  EXPECT_EQ(display_->GetEverglades()->Sprites()[0].x, first.x);  // not yet
  platform::test_hooks::AdvanceClock(1);
  display_->StepAmbientEffects();
  // The first speck's pixels are back on the screen where it left them.
  const Rect old{static_cast<std::int16_t>(first.x), static_cast<std::int16_t>(first.y),
                 static_cast<std::int16_t>(first.x + first.mask->width),
                 static_cast<std::int16_t>(first.y + first.mask->height)};
  const Sprite now = display_->GetEverglades()->Sprites()[0];
  const Rect current{static_cast<std::int16_t>(now.x - 4), static_cast<std::int16_t>(now.y - 4),
                     static_cast<std::int16_t>(now.x + 8), static_cast<std::int16_t>(now.y + 8)};
  Rect overlap = old;
  if (rectIntersect(&overlap, &current) == 0) {
    EXPECT_EQ(ShownDiffering(old, [](int, int) { return std::uint16_t{0}; }), 0u);
  }
  display_->ClearEverglades();
  EXPECT_EQ(display_->GetEverglades(), nullptr);
}

// Specks over a playing movie: the movie's area on the screen is the
// movie's, wherever the specks fly.
TEST_F(DisplaySpritesTest, SpecksLeaveThePlayingMoviesAreaAlone) {
  constexpr Rect kMovie{200, 100, 400, 250};
  constexpr std::uint16_t kMovieFrame = 0x7FFF;
  class Movies : public DisplayHooks {
   public:
    GfxRegion MovieRegion() override { return region.get(); }
    vorlak::gfx::OwnedRegion region;
  } movies;
  rgnSetRect(movies.region.get(), &kMovie);
  display_->SetHooks(&movies);
  Fill(window_, kMovie, kMovieFrame);
  // Five specks from the movie's middle.
  std::deque<int> draws;
  for (int i = 0; i < 5; ++i) draws.insert(draws.end(), {300, 150, 0, -150, -150, -50});
  ScriptedRandom random(draws);
  display_->SetEverglades(std::make_unique<Everglades>(*display_, 0, 5, random.Draw()));
  for (int step = 0; step < 20; ++step) {
    display_->StepAmbientEffects();
    EXPECT_EQ(ShownDiffering(kMovie, [](int, int) { return kMovieFrame; }), 0u) << "step " << step;
    platform::test_hooks::AdvanceClock(66);
  }
  display_->ClearEverglades();
  display_->SetHooks(nullptr);
}

TEST_F(DisplaySpritesTest, SpriteSetsOfNoneOrMoreThanFiveAreRefused) {
  test_support::ReportRecorder reports;
  for (std::int16_t n : {0, 6, -1}) {
    display_->MakeEverglades(1, n);
    EXPECT_EQ(display_->GetEverglades(), nullptr) << n;
  }
  EXPECT_EQ(reports.reports().size(), 3u);
  EXPECT_TRUE(reports.Has("ADisplay::MakeEverglades", "sprite"));
  display_->MakeEverglades(1, 5);
  ASSERT_NE(display_->GetEverglades(), nullptr);
  EXPECT_GE(display_->GetEverglades()->Count(), 1);
  EXPECT_LE(display_->GetEverglades()->Count(), 5);
}

}  // namespace
}  // namespace game

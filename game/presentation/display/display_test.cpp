// The display on the frame window: what reaches the screen, and when.
// Drawing goes to the card page; the screen changes at the flush that the
// last unlock runs, and transitions show only what was drawn since the
// last flush.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "card_picture.h"
#include "display/display.h"
#include "testing/display_test_support.h"

namespace game {
namespace {

using test_support::DisplayTest;
using test_support::kFrame;
using test_support::kRed;
using test_support::kView;
using test_support::Resource;
using worldw::Picture16;

constexpr std::int16_t kHall = 101;     // 608 x 392, card compression
constexpr std::int16_t kTower = 102;    // 608 x 392, card compression
constexpr std::int16_t kSign = 103;     // 100 x 50, card compression
constexpr std::int16_t kBlack = 104;    // flags 0x0404
constexpr std::int16_t kPlain = 105;    // 100 x 50, plain rows
constexpr std::int16_t kColumn = 106;   // three frames of 100 x 20, one above the other
constexpr std::int16_t kRow = 107;      // three frames of 20 x 20, side by side
constexpr std::uint16_t kFrameColours[] = {0x7C00, 0x03E0, 0x001F};

Picture16 Hall() {
  Picture16 picture(608, 392);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool door = x >= 250 && x < 360 && y >= 110 && y < 330;
      picture.At(x, y) = door ? 0x2884 : static_cast<std::uint16_t>((y * 31 / 392) << 5 | (x * 31 / 608) | 0x4000);
    }
  return picture;
}

Picture16 Tower() {
  Picture16 picture(608, 392);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      picture.At(x, y) = static_cast<std::uint16_t>(((x / 16 + y / 16) % 2 != 0 ? 0x03E0 : 0x001F) + (x % 16));
  return picture;
}

Picture16 Sign() {
  Picture16 picture(100, 50);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.At(x, y) = static_cast<std::uint16_t>(0x7000 | (x * 3 + y) % 0x3FF);
  return picture;
}

// Frame n (from 1) in the n-th colour.
Picture16 Strip(bool vertical) {
  Picture16 picture(vertical ? 100 : 60, vertical ? 60 : 20);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.At(x, y) = kFrameColours[(vertical ? y : x) / 20];
  return picture;
}

worldw::Bytes Plain(const Picture16& picture) {
  worldw::Bytes record = {0, static_cast<std::uint8_t>(picture.width), 0, static_cast<std::uint8_t>(picture.height),
                          0, static_cast<std::uint8_t>(2 * picture.width), 0x00, 0x03};
  for (std::uint16_t pixel : picture.pixels) {
    record.push_back(static_cast<std::uint8_t>(pixel >> 8));
    record.push_back(static_cast<std::uint8_t>(pixel));
  }
  return record;
}

// Records what the display asks of the rest of the game.
class RecordingHooks : public DisplayHooks {
 public:
  void RunDisplayScripts() override {
    calls.push_back("scripts");
    if (onScripts) onScripts();
  }
  void StartDeferredForeground() override { calls.push_back("sound"); }
  GfxRegion MovieRegion() override { return movies; }
  void HideAllMovies() override { calls.push_back("hide movies"); }
  std::int16_t HoveredTransitionOffset() override { return offset; }

  std::vector<std::string> calls;
  std::function<void()> onScripts;
  GfxRegion movies = 0;
  std::int16_t offset = -1;
};

class CardDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    hall_ = Hall();
    tower_ = Tower();
    sign_ = Sign();
    OpenPictures({Resource("tBMP", kHall, worldw::EncodeCardPicture(hall_)),
                  Resource("tBMP", kTower, worldw::EncodeCardPicture(tower_)),
                  Resource("tBMP", kSign, worldw::EncodeCardPicture(sign_)),
                  Resource("tBMP", kBlack, {0x00, 0x64, 0x00, 0x32, 0x00, 0xC8, 0x04, 0x04}),
                  Resource("tBMP", kPlain, Plain(sign_)),
                  Resource("tBMP", kColumn, worldw::EncodeCardPicture(Strip(true))),
                  Resource("tBMP", kRow, worldw::EncodeCardPicture(Strip(false)))});
    display_ = std::make_unique<ADisplay>(kFrame, kView, window_, buffer_, card_, nullptr);
    display_->SetHooks(&hooks_);
    display_->UnlockUpdate(1);  // the screen starts black
    clock_ = std::make_unique<test_support::ClockTurns>(10);
    ASSERT_TRUE(clock_->Running());
  }
  void TearDown() override {
    clock_.reset();
    DisplayTest::TearDown();
  }

  // The hall over the view, black below it.
  std::uint16_t HallOrBlack(int x, int y) {
    return y < hall_.height ? hall_.At(x, y) : 0;
  }

  Picture16 hall_;
  Picture16 tower_;
  Picture16 sign_;
  RecordingHooks hooks_;
  // The transitions' time passes while they run.
  std::unique_ptr<test_support::ClockTurns> clock_;
};

TEST_F(CardDisplayTest, DrawingUnderNestedLocksReachesTheScreenAtTheLastUnlock) {
  display_->LockUpdate();
  display_->LockUpdate();
  display_->DrawBitmap(kHall);
  EXPECT_EQ(ShownDiffering(kFrame, [](int, int) { return 0; }), 0u) << "nothing shown while locked";
  EXPECT_EQ(display_->UnlockUpdate(0), 0);
  EXPECT_EQ(ShownDiffering(kFrame, [](int, int) { return 0; }), 0u);
  EXPECT_EQ(display_->UnlockUpdate(0), 1);
  EXPECT_EQ(ShownDiffering(kFrame, [&](int x, int y) { return HallOrBlack(x, y); }), 0u);
  // The buffer page keeps a copy of what the screen shows.
  EXPECT_EQ(PagePixel(buffer_, 300, 200), hall_.At(300, 200));
}

TEST_F(CardDisplayTest, AForcedUnlockFlushesWhateverTheLockCount) {
  for (int i = 0; i < 3; ++i) display_->LockUpdate();
  display_->DrawBitmap(kTower);
  EXPECT_EQ(display_->UnlockUpdate(1), 1);
  EXPECT_EQ(display_->GetLockCount(), 0);
  EXPECT_EQ(ShownDiffering(kView, [&](int x, int y) { return tower_.At(x, y); }), 0u);
}

// Outside a lock a drawing takes a lock of its own and shows at once. The
// same picture drawn again (its data now expanded in place, its pixels in
// processor order) looks the same.
TEST_F(CardDisplayTest, APictureDrawnOutsideALockShowsAtOnceAndAgainTheSame) {
  const ResRef hall = resFindById(ResTypeFromText("tBMP"), kHall, 0);
  ASSERT_NE(resLoad(hall, 1), 0);  // keeps the loaded data between the draws
  display_->DrawBitmap(kHall);
  EXPECT_EQ(ShownDiffering(kFrame, [&](int x, int y) { return HallOrBlack(x, y); }), 0u);
  display_->DrawBitmap(kTower);
  display_->DrawBitmap(kHall);
  EXPECT_EQ(ShownDiffering(kFrame, [&](int x, int y) { return HallOrBlack(x, y); }), 0u);
  resRelease(hall, 1);
}

TEST_F(CardDisplayTest, APictureIsPlacedAtTheOriginAndClippedToTheClip) {
  display_->DrawBitmap(kHall);
  const Rect origin{200, 100, 300, 150};
  const Rect clip{220, 110, 260, 170};  // reaches below the picture
  for (const std::int16_t id : {kSign, kPlain}) {
    SCOPED_TRACE(id);
    display_->DrawBitmapRect(id, origin, clip, nullptr);
    EXPECT_EQ(ShownDiffering(Rect{150, 80, 350, 200},
                             [&](int x, int y) {
                               const bool inClip = x >= 220 && x < 260 && y >= 110 && y < 150;
                               return inClip ? sign_.At(x - 200, y - 100) : hall_.At(x, y);
                             }),
              0u);
    display_->DrawBitmap(kHall);
  }
}

TEST_F(CardDisplayTest, APictureFlaggedBlackPaintsItsClipBlack) {
  display_->DrawBitmap(kHall);
  const Rect clip{10, 20, 90, 60};
  display_->DrawBitmapRect(kBlack, Rect{0, 0, 100, 50}, clip, nullptr);
  EXPECT_EQ(ShownDiffering(Rect{0, 0, 120, 80},
                           [&](int x, int y) {
                             const bool inClip = x >= 10 && x < 90 && y >= 20 && y < 60;
                             return inClip ? std::uint16_t{0} : hall_.At(x, y);
                           }),
            0u);
}

TEST_F(CardDisplayTest, AnExplicitPortIsDrawnIntoWithoutAFlush) {
  display_->DrawBitmapRect(kSign, Rect{0, 0, 100, 50}, Rect{0, 0, 100, 50}, buffer_->GetPort());
  EXPECT_EQ(PagePixel(buffer_, 10, 10), sign_.At(10, 10));
  EXPECT_EQ(PagePixel(card_, 10, 10), 0);
  EXPECT_EQ(ShownDiffering(Rect{0, 0, 100, 50}, [](int, int) { return 0; }), 0u);
}

// The display-update scripts and the deferred sound come first; a script's
// own unlock does not flush again, and what a script draws is part of the
// same flush.
TEST_F(CardDisplayTest, TheFlushRunsTheUpdateScriptsAndTheDeferredSoundBeforeTheCopy) {
  std::int16_t nestedFlush = -1;
  hooks_.onScripts = [&] {
    display_->LockUpdate();
    display_->DrawBitmapRect(kSign, Rect{0, 0, 100, 50}, Rect{0, 0, 100, 50}, nullptr);
    nestedFlush = display_->UnlockUpdate(0);
  };
  display_->LockUpdate();
  display_->DrawBitmap(kHall);
  hooks_.calls.clear();
  EXPECT_EQ(display_->UnlockUpdate(0), 1);
  EXPECT_EQ(nestedFlush, 0);
  EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"scripts", "sound"}));
  EXPECT_EQ(display_->GetLockCount(), 0);
  EXPECT_EQ(ShownDiffering(Rect{0, 0, 200, 100},
                           [&](int x, int y) { return x < 100 && y < 50 ? sign_.At(x, y) : hall_.At(x, y); }),
            0u);

  display_->SetRunDisplayScripts(0);
  hooks_.calls.clear();
  display_->DrawBitmap(kTower);
  EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"sound"}));
}

TEST_F(CardDisplayTest, MoviesKeepCardDrawingOffTheirArea) {
  display_->DrawBitmap(kHall);
  hooks_.movies = rgnNew();
  const Rect movie{100, 100, 300, 250};
  rgnSetRect(hooks_.movies, &movie);

  // Wholly under the movie: not drawn at all.
  display_->DrawBitmapRect(kSign, Rect{150, 150, 250, 200}, Rect{150, 150, 250, 200}, nullptr);
  EXPECT_EQ(PagePixel(card_, 160, 160), hall_.At(160, 160));

  // Partly under it: drawn into the card page, shown only beside the movie.
  display_->DrawBitmap(kTower);
  EXPECT_EQ(PagePixel(card_, 160, 160), tower_.At(160, 160));
  EXPECT_EQ(ShownDiffering(kView,
                           [&](int x, int y) {
                             const bool underMovie = x >= 100 && x < 300 && y >= 100 && y < 250;
                             return underMovie ? hall_.At(x, y) : tower_.At(x, y);
                           }),
            0u);
  rgnDispose(hooks_.movies);
  hooks_.movies = 0;
}

// Each frame is drawn and flushed in turn (the flush runs the update
// scripts, which look at the card page).
TEST_F(CardDisplayTest, AStripOfFramesPlaysFromTheFirstFrameToTheLast) {
  std::vector<std::uint16_t> seen;
  hooks_.onScripts = [&] { seen.push_back(PagePixel(card_, 60, 60)); };
  const std::uint16_t a = kFrameColours[0], b = kFrameColours[1], c = kFrameColours[2];
  struct Case {
    std::int16_t id, step, first, last;
    std::vector<std::uint16_t> frames;
  };
  const Case cases[] = {
      {kColumn, 1, 1, 3, {a, b, c}}, {kColumn, -1, 3, 1, {c, b, a}}, {kRow, 1, 2, 3, {b, c}},
      {kRow, -1, 2, 2, {b}},         {kColumn, 2, 1, 3, {a, c}},     {kColumn, 1, 3, 1, {}},
      {kColumn, 0, 1, 3, {}},        {kColumn, -2, 1, 3, {}},        {999, 1, 1, 3, {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    const bool vertical = c.id == kColumn;
    const Rect frame = vertical ? Rect{0, 0, 100, 20} : Rect{0, 0, 20, 20};
    const Rect dest = vertical ? Rect{50, 50, 150, 70} : Rect{50, 50, 70, 70};
    display_->ScrollBitmapById(c.id, frame, dest, c.step, c.first, c.last, vertical ? 1 : 0, 0);
    EXPECT_EQ(seen, c.frames) << c.id << " step " << c.step << " from " << c.first << " to " << c.last;
  }
  // Only the destination changes.
  EXPECT_EQ(PagePixel(card_, 49, 60), 0);
}

// ---- Transitions ----

// A transition shows the new picture only where something was drawn since
// the last flush; without one the whole display is copied.
TEST_F(CardDisplayTest, TransitionsShowOnlyWhatWasDrawnSinceTheLastFlush) {
  display_->DrawBitmap(kHall);
  const Rect painted{400, 300, 500, 380};  // changed behind the display's back
  const Rect drawn{0, 0, 100, 50};
  for (const bool transition : {true, false}) {
    SCOPED_TRACE(transition ? "with a transition" : "without");
    display_->DrawBitmap(kHall);
    display_->LockUpdate();
    Fill(card_, painted, kRed);
    display_->DrawBitmapRect(kSign, drawn, drawn, nullptr);
    if (transition) display_->QueueEffect(0, kView);
    display_->UnlockUpdate(0);
    EXPECT_EQ(ShownDiffering(kView,
                             [&](int x, int y) {
                               if (x < 100 && y < 50) return sign_.At(x, y);
                               const bool inPainted = x >= 400 && x < 500 && y >= 300 && y < 380;
                               return inPainted && !transition ? kRed : hall_.At(x, y);
                             }),
              0u);
  }
}

TEST_F(CardDisplayTest, ATransitionAfterNothingWasDrawnShowsNothing) {
  display_->DrawBitmap(kHall);
  Fill(card_, kView, kRed);
  display_->QueueEffect(5, kView);
  EXPECT_EQ(display_->UnlockUpdate(1), 1);
  EXPECT_EQ(ShownDiffering(kView, [&](int x, int y) { return hall_.At(x, y); }), 0u);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 0u);
}

// A script may queue a transition and then draw a picture outside any
// lock: the picture's own flush plays the transition over it.
TEST_F(CardDisplayTest, ATransitionQueuedBeforeADrawingPlaysOverIt) {
  display_->DrawBitmap(kHall);
  display_->UnlockUpdate(1);  // nothing drawn since
  display_->QueueEffect(16, kView);
  display_->DrawBitmap(kTower);
  EXPECT_EQ(ShownDiffering(kView, [&](int x, int y) { return tower_.At(x, y); }), 0u);
}

TEST_F(CardDisplayTest, AWholeViewTransitionReplacesTheQueueAndHoldsItUntilTheFlush) {
  test_support::ReportRecorder reports;
  const Rect part{0, 0, 100, 100};
  display_->QueueEffect(1, part);
  display_->QueueEffect(2, part);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 2u);
  display_->QueueEffect(3, kView);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 1u);
  display_->QueueEffect(4, part);
  display_->QueueEffect(5, kView);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 1u);
  display_->UnlockUpdate(1);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 0u);
  display_->QueueEffect(4, part);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 1u);

  for (const std::int16_t code : {18, -1}) display_->QueueEffect(code, part);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 1u);
  EXPECT_EQ(reports.reports().size(), 2u);
  EXPECT_TRUE(reports.Has("ADisplay::MakeEffect", "Unknown effect"));
  display_->UnlockUpdate(1);

  display_->SetTransitionsEnabled(0);
  display_->QueueEffect(0, part);
  EXPECT_EQ(display_->GetQueuedEffectCount(), 0u);
}

TEST_F(CardDisplayTest, SpeedsSetStepsAndTimesAndBlendTimesFollowTheTransitionTime) {
  struct Speed {
    std::int16_t speed, steps, time;
  };
  ADisplay& display = *display_;
  EXPECT_EQ(display.GetStepCount(), 8);
  EXPECT_EQ(display.GetTransitionTime(), 300);
  for (const Speed& s : {Speed{1, 16, 500}, Speed{2, 32, 700}, Speed{7, 32, 700}, Speed{0, 8, 300}}) {
    display.SetTransitionSpeed(s.speed);
    EXPECT_EQ(display.GetTransitionSpeed(), s.speed);
    EXPECT_EQ(display.GetStepCount(), s.steps) << s.speed;
    EXPECT_EQ(display.GetTransitionTime(), s.time) << s.speed;
  }
  struct Blend {
    std::int16_t given, time;
  };
  for (const Blend& b : {Blend{700, 1200}, Blend{300, 200}, Blend{500, 700}, Blend{1200, 700}}) {
    display.SetBlendTime(b.given);
    EXPECT_EQ(display.GetTransitionTime(), b.time) << b.given;
  }
}

}  // namespace
}  // namespace game

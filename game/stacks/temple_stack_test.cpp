// The Temple stack: the cover lock's rule, the telescope's segments, the
// crevice's endings and the marble grid's geometry; and on the sample world
// the cover lock opened, the telescope wound between its positions, the
// crevice ending with the credits and the new game after it, the marbles
// carried, dropped, sent home by collisions and checked.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "cluster/credits.h"
#include "display/display.h"
#include "movies/movie_manager.h"
#include "quarn_controller.h"
#include "res/res.h"
#include "stack_seams.h"
#include "stacks_test_support.h"
#include "state/state_mgr.h"
#include "temple_marbles.h"
#include "temple_stack.h"
#include "world_text.h"

namespace game {
namespace {

TEST(CoverLockTest, PressesInTheCombinationsOrderCountAndOthersStartAgain) {
  struct Case {
    std::int32_t progress;
    std::int16_t button;
    std::int16_t after;
  };
  // The combination 31524: its first digit 3 starts again at 1.
  for (const Case& c : {Case{0, 3, 1}, Case{1, 1, 2}, Case{2, 5, 3}, Case{3, 2, 4}, Case{4, 4, 5}, Case{2, 3, 1},
                        Case{2, 4, 0}, Case{0, 1, 0}, Case{5, 3, 1}, Case{5, 4, 0}, Case{9, 3, 1}, Case{-1, 2, 0}}) {
    EXPECT_EQ(CoverLockProgress(31524, c.progress, c.button), c.after) << c.progress << " then " << c.button;
  }
}

TEST(TelescopeTest, SegmentsOfEachPositionAndNoneBeyondTheEnds) {
  struct Case {
    std::int32_t position;
    std::int32_t upStart, upEnd, downStart, downEnd;  // -1: none
  };
  for (const Case& c : {Case{1, 0, 807, -1, -1}, Case{2, 800, 1687, 2660, 3447}, Case{3, 1680, 2567, 1760, 2667},
                        Case{4, 2560, 3447, 880, 1767}, Case{5, -1, -1, 0, 887}, Case{0, -1, -1, -1, -1},
                        Case{6, -1, -1, -1, -1}}) {
    const auto up = TelescopeUpSegment(c.position);
    const auto down = TelescopeDownSegment(c.position);
    EXPECT_EQ(up.has_value(), c.upStart >= 0) << c.position;
    EXPECT_EQ(down.has_value(), c.downStart >= 0) << c.position;
    if (up) {
      EXPECT_EQ(up->start, c.upStart) << c.position;
      EXPECT_EQ(up->end, c.upEnd) << c.position;
    }
    if (down) {
      EXPECT_EQ(down->start, c.downStart) << c.position;
      EXPECT_EQ(down->end, c.downEnd) << c.position;
    }
  }
}

TEST(CreviceTest, TheStorySoFarChoosesTheEndingAndItsStopTime) {
  struct Case {
    std::int32_t cage, vashk, cageBook;
    std::int16_t entry;
    std::int32_t stop;
  };
  for (const Case& c : {Case{2, 4, 1, 8, 105480}, Case{0, 4, 1, 9, 83400}, Case{1, 3, 1, 10, 67800},
                        Case{0, 0, 0, 11, 56100}}) {
    AStateMgr variables;
    variables.GetValue("pCage").Set(c.cage);
    variables.GetValue("aVashk").Set(c.vashk);
    variables.GetValue("aCageBook").Set(c.cageBook);
    const CreviceEnding ending = ChooseCreviceEnding(variables);
    EXPECT_EQ(ending.entry, c.entry);
    EXPECT_EQ(ending.stopTime, c.stop);
  }
}

TEST(MarbleGeometryTest, DropsNearTheGridsEdgesAndTheFarViewsTables) {
  struct Drop {
    std::int16_t x, y;
    std::int16_t row, column;  // 0: the marble goes home
  };
  for (const Drop& d : {Drop{127, 32, 1, 1}, Drop{126, 32, 0, 0}, Drop{473, 32, 1, 25}, Drop{474, 32, 0, 0},
                        Drop{140, 19, 1, 1}, Drop{140, 18, 0, 0}, Drop{140, 361, 25, 1}, Drop{140, 362, 0, 0},
                        Drop{249, 247, 17, 9}, Drop{147, 39, 2, 2}}) {
    const auto hole = MarbleHoleAt(Point{d.x, d.y});
    EXPECT_EQ(hole.has_value(), d.row != 0) << d.x << "," << d.y;
    if (hole) {
      EXPECT_EQ(*hole, (MarbleHole{d.row, d.column})) << d.x << "," << d.y;
    }
  }
  // A 12 x 16 hotspot in hole (17, 9): x 249, y 247.328.
  const Rect placed = MarbleHoleRect({17, 9}, Rect{534, 110, 546, 126});
  EXPECT_EQ(placed.left, 243);
  EXPECT_EQ(placed.top, 239);
  EXPECT_EQ(placed.right, 255);
  EXPECT_EQ(placed.bottom, 255);

  EXPECT_EQ(MarbleHoleOf(MarbleValue({25, 25})), (MarbleHole{25, 25}));
  EXPECT_FALSE(MarbleHoleOf(0));
  EXPECT_FALSE(MarbleHoleOf(MarbleValue({26, 1})));
  EXPECT_FALSE(MarbleHoleOf(MarbleValue({1, 0})));
  // Row 1, column 1: the table's entry 1; row 24, column 25; row 25 has no
  // entry.
  const Rect first = FarViewMarbleRect(MarbleValue({1, 1}));
  EXPECT_EQ(first.left, 245);
  EXPECT_EQ(first.top, 263);
  EXPECT_EQ(first.right, 249);
  EXPECT_EQ(first.bottom, 265);
  const Rect last = FarViewMarbleRect(MarbleValue({24, 25}));
  EXPECT_EQ(last.left, 376);  // 24 x 6.28 + 225 = 375.72
  EXPECT_EQ(last.top, 316);
  const Rect none = FarViewMarbleRect(MarbleValue({25, 3}));
  EXPECT_EQ(rectIsEmpty(&none), 1);
}

TEST(MarblePatternTest, OnlyTheWholePatternWithYellowOnTheTrayIsRight) {
  std::array<std::int32_t, kMarbleCount> values{MarbleValue({17, 9}), MarbleValue({22, 6}), 0,
                                                MarbleValue({1, 16}), MarbleValue({1, 22}), MarbleValue({4, 2})};
  EXPECT_TRUE(MarblePatternSolved(values));
  values[2] = MarbleValue({5, 5});
  EXPECT_FALSE(MarblePatternSolved(values)) << "yellow on the grid";
  values[2] = 0;
  values[0] = MarbleValue({9, 17});
  EXPECT_FALSE(MarblePatternSolved(values)) << "row and column swapped";
  values[0] = MarbleValue({17, 9}) | static_cast<std::int32_t>(0x80000000u);
  EXPECT_FALSE(MarblePatternSolved(values)) << "the high word compared whole";
}

class TempleStackTest : public test_support::StackPlayTest {
 protected:
  void GoToTemple() {
    GoToCrossroads();
    Click(307, 130);
    ASSERT_TRUE(WaitForCard("tstak", 1));
    Play(800);
  }
  Temple& Stack() { return *dynamic_cast<Temple*>(Cluster().GetStack()); }
  // At the telescope, its cover opened by the combination set directly.
  void StandAtTheOpenTelescope() {
    GoToTemple();
    Go(510, 160);
    SetVar("tCoverCombo", 5);
    Go(300, 370);
    Go(510, 160);
    Go(300, 280);
    ASSERT_EQ(CardIndex(), 5);
  }
  // At the telescope with the cover open, the valve turned, the pin in and
  // the telescope at its lowest: the next turn down is the crevice's ending.
  void StandAtTheTelescopeReadyToEnd() {
    StandAtTheOpenTelescope();
    if (HasFatalFailure()) return;
    SetVar("tTeleValve", 1);
    SetVar("tTelePin", 1);
    SetVar("tTelescope", 1);
  }
  // A click that goes to another card, and its transition played out.
  void Go(int x, int y) {
    ClickAndWait(x, y);
    Play(200);
  }
  int SlotMovie(std::int16_t code) {
    AMovieManager* manager = Cluster().GetMovies().GetManager();
    const AMovie* movie = manager != nullptr ? manager->FindMovie(code) : nullptr;
    return movie != nullptr ? movie->GetCode() : -1;
  }
};

// The buttons' places on the cover lock's card.
int ButtonX(int button) { return 130 + 90 * (button - 1); }
constexpr int kCoverButtonY = 180;

TEST_F(TempleStackTest, TheCoverLockOpensAtTheCombinationOnly) {
  GoToTemple();
  Go(510, 160);
  ASSERT_EQ(CardIndex(), 4) << "the cover lock";
  EXPECT_FALSE(HotspotEnabled("openCover"));
  const std::string digits = std::to_string(Var("tCorrectOrder"));
  ASSERT_EQ(digits.size(), 5u);
  const auto digit = [&](std::size_t i) { return digits[i] - '0'; };
  ClickAndWait(ButtonX(digit(0)), kCoverButtonY);
  ClickAndWait(ButtonX(digit(1)), kCoverButtonY);
  EXPECT_EQ(Var("tCoverCombo"), 2);
  // A button that is neither the next digit nor the first starts at 0.
  int other = 1;
  while (other == digit(2) || other == digit(0)) ++other;
  ClickAndWait(ButtonX(other), kCoverButtonY);
  EXPECT_EQ(Var("tCoverCombo"), 0);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(HotspotEnabled("openCover")) << i;
    ClickAndWait(ButtonX(digit(i)), kCoverButtonY);
  }
  EXPECT_EQ(Var("tCoverCombo"), 5);
  EXPECT_TRUE(HotspotEnabled("openCover"));
  // A sixth press compares past the end: the first digit starts again.
  ClickAndWait(ButtonX(digit(0)), kCoverButtonY);
  EXPECT_EQ(Var("tCoverCombo"), 1);
  EXPECT_FALSE(HotspotEnabled("openCover"));
  for (std::size_t i = 1; i < 5; ++i) ClickAndWait(ButtonX(digit(i)), kCoverButtonY);
  ASSERT_TRUE(HotspotEnabled("openCover"));
  Go(300, 280);
  EXPECT_EQ(CardIndex(), 5) << "the telescope, its cover open";
  EXPECT_EQ(Var("tTeleCover"), 1);
}

TEST_F(TempleStackTest, TheTelescopeWindsBetweenItsPositionsOnlyWithTheValveOpen) {
  StandAtTheOpenTelescope();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Var("tTelescope"), 5);
  SetVar("tTeleValve", 0);
  ClickAndWait(500, 240);  // down, the valve shut: its rattle only
  EXPECT_EQ(Var("tTelescope"), 5);
  EXPECT_EQ(SlotMovie(3), 603);
  ClickAndWait(80, 120);  // the valve
  ASSERT_EQ(Var("tTeleValve"), 1);
  for (int position = 4; position >= 1; --position) {
    ClickAndWait(500, 240);
    Play(2000);
    EXPECT_EQ(Var("tTelescope"), position);
  }
  // The lowest: only the end stop's sound (no pin, no ending).
  ClickAndWait(500, 240);
  Play(1000);
  EXPECT_EQ(Var("tTelescope"), 1);
  EXPECT_EQ(StackName(), "tstak");
  for (int position = 2; position <= 5; ++position) {
    ClickAndWait(500, 120);
    Play(2000);
    EXPECT_EQ(Var("tTelescope"), position);
  }
  ClickAndWait(500, 120);
  Play(1000);
  EXPECT_EQ(Var("tTelescope"), 5) << "the highest";
  EXPECT_FALSE(reports_.Has("Do_xtExterior300_TelescopeUp"));
  // A position no telescope has is refused.
  SetVar("tTelescope", 9);
  ClickAndWait(500, 120);
  EXPECT_EQ(Var("tTelescope"), 9);
  EXPECT_TRUE(reports_.Has("xtExterior300_TelescopeUp"));
}

// Down past the lowest with the pin in and the cover open: the ending's
// movie, the view turned black, the credits (stopped by a menu command),
// and a new game.
TEST_F(TempleStackTest, TheCreviceEndsTheGameWithTheCreditsAndANewGameFollows) {
  StandAtTheTelescopeReadyToEnd();
  if (HasFatalFailure()) return;
  SetVar("aCageBook", 1);
  Click(500, 240);
  Play(1500);
  EXPECT_EQ(SlotMovie(20), 610) << "the cage book's ending";
  bool black = false;
  for (int i = 0; i < 60 && !IsCreditsRunning(); ++i) {
    Play(500);
    black = black || ((Shown(300, 200) | Shown(100, 100) | Shown(500, 300)) & 0xFFFFFF) == 0;
  }
  EXPECT_TRUE(black) << "the view dissolved to black before the credits";
  ASSERT_TRUE(IsCreditsRunning()) << "the credits after the ending";
  EXPECT_EQ(StackName(), "tstak") << "no new game before the credits end";
  Play(2000);
  // A menu command stops the credits.
  ChooseMenuCommand(kMenuAmbients);
  // Seen once the page's blend is over: the credits stop, and a new game
  // starts.
  for (int i = 0; i < 60 && StackName() != "astak"; ++i) Play(500);
  EXPECT_FALSE(IsCreditsRunning());
  EXPECT_EQ(StackName(), "astak") << "a new game";
  Play(500);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Var("tTelescope"), 5) << "its variables set afresh";
}

// The dissolve's four seconds are the ending's own: with the game's
// transitions off (no transition takes the time back when it ends) the
// game after the credits still has its own transition time.
TEST_F(TempleStackTest, TheEndingsDissolveTimeIsGivenBackWithTransitionsOff) {
  StandAtTheTelescopeReadyToEnd();
  if (HasFatalFailure()) return;
  ADisplay& display = *Cluster().GetDisplay();
  display.SetTransitionsEnabled(0);
  const std::int16_t gamesTime = display.GetTransitionTime();
  ASSERT_NE(gamesTime, 4000);
  Click(500, 240);
  for (int i = 0; i < 60 && !IsCreditsRunning(); ++i) Play(500);
  ASSERT_TRUE(IsCreditsRunning()) << "the credits after the ending";
  ChooseMenuCommand(kMenuAmbients);  // stops them
  for (int i = 0; i < 60 && StackName() != "astak"; ++i) Play(500);
  ASSERT_FALSE(IsCreditsRunning());
  EXPECT_EQ(Cluster().GetDisplay()->GetTransitionTime(), gamesTime);
}

class MarbleTest : public TempleStackTest {
 protected:
  void SetUp() override {
    TempleStackTest::SetUp();
    GoToTemple();
    Go(110, 160);
    ASSERT_EQ(CardIndex(), 7) << "the grid far off";
    Go(300, 285);
    ASSERT_EQ(CardIndex(), 8) << "close up";
  }
  static Point TrayPoint(int marble) { return Point{540, static_cast<std::int16_t>(118 + 28 * (marble - 1))}; }
  static Point HolePoint(MarbleHole hole) {
    return Point{static_cast<std::int16_t>(140 + (hole.column - 1) * 13.625 + 0.5),
                 static_cast<std::int16_t>(32 + (hole.row - 1) * 13.458 + 0.5)};
  }
  void Carry(Point from, Point to) { Drag(from.x, from.y, to.x, to.y); }
  std::int32_t Marble(int n) { return Var(kMarbleNames[static_cast<std::size_t>(n - 1)]); }
  // Where marble n is drawn when it lies at the hotspot rectangle.
  std::uint32_t MarblePixel(Point hole) { return Shown(hole.x + 1, hole.y); }
};

TEST_F(MarbleTest, MarblesAreCarriedIntoHolesAndACollisionSendsTheOtherHome) {
  const std::uint32_t tray = Shown(540, 113);
  const std::uint32_t red = Shown(TrayPoint(1).x, TrayPoint(1).y);
  ASSERT_NE(red, tray) << "the red marble on the tray";
  const MarbleHole hole{17, 9};
  Carry(TrayPoint(1), HolePoint(hole));
  EXPECT_EQ(Marble(1), MarbleValue(hole));
  EXPECT_EQ(MarblePixel(HolePoint(hole)), red);
  EXPECT_EQ(Shown(TrayPoint(1).x, TrayPoint(1).y), tray) << "gone from the tray";
  EXPECT_TRUE(Stack().HasSavedBackground(1));

  // Orange dropped into red's hole: red goes home and is drawn there.
  const std::uint32_t orange = Shown(TrayPoint(2).x, TrayPoint(2).y);
  Carry(TrayPoint(2), HolePoint(hole));
  EXPECT_EQ(Marble(2), MarbleValue(hole));
  EXPECT_EQ(Marble(1), 0);
  EXPECT_EQ(MarblePixel(HolePoint(hole)), orange);
  EXPECT_EQ(Shown(TrayPoint(1).x, TrayPoint(1).y), red) << "red home";
  EXPECT_FALSE(Stack().HasSavedBackground(1)) << "its background went with the hole";
  const Rect home = Stack().HomeRect(1);
  EXPECT_EQ(Cluster().GetStack()->GetCard()->FindHotspotByName("tRed")->GetRect().top, home.top);

  // Dropped back on its own hole: no collision with itself.
  Carry(HolePoint(hole), HolePoint(hole));
  EXPECT_EQ(Marble(2), MarbleValue(hole));
  EXPECT_EQ(MarblePixel(HolePoint(hole)), orange);

  // Lifted off the grid and let go beyond its edge: home, and the hole
  // shows the board again.
  const std::uint32_t board = MarblePixel(HolePoint({3, 3}));
  Carry(HolePoint(hole), Point{126, 200});
  EXPECT_EQ(Marble(2), 0);
  EXPECT_EQ(MarblePixel(HolePoint(hole)), board);
  EXPECT_EQ(Shown(TrayPoint(2).x, TrayPoint(2).y), orange);
  // At the grid's corners.
  Carry(TrayPoint(3), Point{127, 26});
  EXPECT_EQ(Marble(3), MarbleValue({1, 1}));
  Carry(TrayPoint(4), Point{473, 361});
  EXPECT_EQ(Marble(4), MarbleValue({25, 25}));
  EXPECT_FALSE(reports_.Has("Temple :: Temple"));
  EXPECT_FALSE(reports_.Has("Temple::LiftMarble"));

  // The close view drawn again from the variables: the marbles where they
  // lie.
  Go(60, 380);
  Go(300, 285);
  ASSERT_EQ(CardIndex(), 8);
  EXPECT_EQ(Cluster().GetStack()->GetCard()->FindHotspotByName("tYellow")->GetRect().left,
            MarbleHoleRect({1, 1}, home).left);
  EXPECT_NE(MarblePixel(HolePoint({1, 1})), board);
}

TEST_F(MarbleTest, ThePatternTurnsThePowerOnAndTheFarViewShowsTheMarbles) {
  struct Place {
    int marble;
    MarbleHole hole;
  };
  // Yellow on the grid first: the check fails and the marbles stay.
  Carry(TrayPoint(3), HolePoint({5, 5}));
  const Place places[] = {{1, {17, 9}}, {2, {22, 6}}, {4, {1, 16}}, {5, {1, 22}}, {6, {4, 2}}};
  for (const Place& p : places) Carry(TrayPoint(p.marble), HolePoint(p.hole));
  Go(60, 380);
  ASSERT_EQ(CardIndex(), 7);
  // The far view: red at its row and column, yellow too.
  const Rect redFar = FarViewMarbleRect(MarbleValue({17, 9}));
  EXPECT_NE(Shown(redFar.left + 1, redFar.top), Shown(redFar.left - 6, redFar.top)) << "red far off";
  ClickAndWait(80, 140);  // the power lever
  EXPECT_EQ(Var("aPower"), 0);
  EXPECT_EQ(Marble(1), MarbleValue({17, 9}));
  // With the waffle down only the tray's marbles show far off.
  SetVar("tWaffle", 1);
  Go(300, 285);
  Go(60, 380);
  EXPECT_EQ(Shown(redFar.left + 1, redFar.top), Shown(redFar.left - 6, redFar.top)) << "hidden by the waffle";
  SetVar("tWaffle", 0);

  Go(300, 285);
  Carry(HolePoint({5, 5}), Point{600, 200});  // yellow back to the tray
  EXPECT_EQ(Marble(3), 0);
  Go(60, 380);
  ClickAndWait(80, 140);
  EXPECT_EQ(Var("aPower"), 1);
  for (int n = 1; n <= kMarbleCount; ++n) EXPECT_EQ(Marble(n), 0) << n;
}

// Offscreen ports the stacks ask for: those of one size refused, every
// other one made and remembered.
class TemplePortSeams : public StackSeams {
 public:
  TemplePortSeams(std::int16_t refusedWidth, std::int16_t refusedHeight)
      : refusedWidth_(refusedWidth), refusedHeight_(refusedHeight) {
    SetStackSeams(this);
  }
  ~TemplePortSeams() override { SetStackSeams(nullptr); }
  TemplePortSeams(const TemplePortSeams&) = delete;
  TemplePortSeams& operator=(const TemplePortSeams&) = delete;

  GfxPort* CreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth) override {
    if (width == refusedWidth_ && height == refusedHeight_) return nullptr;
    GfxPort* port = StackSeams::CreateMemoryPort(width, height, depth);
    made_.push_back(port);
    return port;
  }
  const std::vector<GfxPort*>& made() const { return made_; }

 private:
  std::int16_t refusedWidth_;
  std::int16_t refusedHeight_;
  std::vector<GfxPort*> made_;
};

// A port that is gone: every call on it is refused as a bad port.
bool TemplePortIsGone(GfxPort* port) { return gfxUnlockPort(port) == kGfxErrBadPort; }

// The tray strip could not be kept: lifting a marble off the tray copies
// nothing from the missing strip (the marble still moves). Leaving the
// temple then frees what it kept under that marble, though the strip it
// would be freed with never was, and the marbles' pictures.
TEST_F(MarbleTest, WithoutTheTrayStripNothingIsCopiedFromItAndLeavingFreesAllThatWasKept) {
  const TemplePortSeams seams(kMarbleTrayStrip.right - kMarbleTrayStrip.left,
                              kMarbleTrayStrip.bottom - kMarbleTrayStrip.top);
  Go(60, 380);  // the far view: everything kept is given up
  reports_.Clear();
  Go(300, 285);  // close up again: the strip cannot be kept this time
  ASSERT_EQ(CardIndex(), 8);
  EXPECT_TRUE(reports_.Has("Temple :: Temple", "Marble offworld failure."));
  EXPECT_FALSE(Stack().HasSavedBackground(0));

  const std::uint32_t red = Shown(TrayPoint(1).x, TrayPoint(1).y);
  const MarbleHole hole{17, 9};
  Carry(TrayPoint(1), HolePoint(hole));
  EXPECT_TRUE(reports_.Has("Temple::LiftMarble", "no tray pixels"));
  EXPECT_EQ(Marble(1), MarbleValue(hole)) << "carried all the same";
  EXPECT_EQ(MarblePixel(HolePoint(hole)), red) << "and drawn in its hole";
  ASSERT_TRUE(Stack().HasSavedBackground(1));

  GfxPort* const kept = Stack().SavedBackground(1);
  std::vector<MemHandle> pictures;
  for (int n = 1; n <= kMarbleCount; ++n) {
    ASSERT_NE(Stack().MarbleBitmap(n), 0u) << n;
    pictures.push_back(Stack().MarbleBitmap(n));
  }
  WaitForScripts();
  // The stack goes (as when the game leaves it); nothing is made before the
  // handles are looked at, so none of them can have been handed out again.
  Cluster().UnloadStack(false);
  EXPECT_TRUE(TemplePortIsGone(kept));
  for (MemHandle picture : pictures) EXPECT_EQ(memIsValidHandle(picture), 0);
  for (GfxPort* port : seams.made()) EXPECT_TRUE(TemplePortIsGone(port));
}

// The extras archive will not open: reported, the temple is built without
// its marbles' pictures, and no archive is closed that was never opened.
TEST_F(TempleStackTest, AnExtrasArchiveThatDoesNotOpenIsReportedAndNothingIsClosedForIt) {
  files_.WriteHost("overlay/extras.vlk", "not an archive at all");
  reports_.Clear();
  {
    const Temple temple(Cluster());
    EXPECT_NE(resGetError(), kResErrBadArchive) << "the open's own failure, not a close of archive 0";
    EXPECT_TRUE(reports_.Has("Temple::LoadMarbleBitmaps", "the extras archive did not open"));
    for (int n = 1; n <= kMarbleCount; ++n) EXPECT_FALSE(temple.HasMarbleBitmap(n)) << n;
  }
  EXPECT_EQ(StackName(), "astak") << "the game's own stack untouched";
}

// A temple whose building stops with a throw half way through its marbles'
// pictures frees what it had made: the pictures read so far (the leak
// checker sees any left) and the sliders' port.
struct TempleBuildingStopped {};

TEST_F(TempleStackTest, ATempleWhoseBuildingThrowsFreesWhatItMade) {
  // An extras archive with the first three marbles only.
  std::istringstream description(
      "archive extras.vlk\n"
      "bitmap 200 plain 4 2\n  fill 0x7C00\nend\n"
      "bitmap 201 plain 4 2\n  fill 0x03E0\nend\n"
      "bitmap 202 plain 4 2\n  fill 0x001F\nend\n");
  worldw::WriteWorld(worldw::ReadWorldText(description, "three marbles"), files_.Host("three"));
  std::filesystem::copy_file(files_.Host("three/extras.vlk"), files_.Host("overlay/extras.vlk"));

  const TemplePortSeams seams(0, 0);
  ReportSink previousSink = nullptr;
  void* previousUser = nullptr;
  SetReportSink(
      [](const char* place, std::int32_t, const char*, void*) {
        if (std::strcmp(place, "Temple::LoadMarbleBitmaps") == 0) throw TempleBuildingStopped{};
      },
      nullptr, &previousSink, &previousUser);
  EXPECT_THROW(Temple temple(Cluster()), TempleBuildingStopped);
  SetReportSink(previousSink, previousUser);
  ASSERT_FALSE(seams.made().empty()) << "the sliders' port was made";
  for (GfxPort* port : seams.made()) EXPECT_TRUE(TemplePortIsGone(port));
  EXPECT_EQ(StackName(), "astak");
}

}  // namespace
}  // namespace game

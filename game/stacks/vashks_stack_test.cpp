// The Vashks stack on the sample world: the office book and the drawer
// closing with their movies, Vashk's book turned to its bounds, the watch
// chiming the combination, the linking book's touch inside and outside its
// window and place (Vashk caught, or not), the trap book's ending, the
// final ending's movie by Vashk's fate, and the hall that sends the player
// on to another stack.
#include <gtest/gtest.h>

#include <cstdlib>

#include "endings_test_support.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "utilities/random_range.h"
#include "vashks_stack.h"

namespace game {
namespace {

// The name must be "ogr_b.mov", in any case, right after the first underscore. Names with no
// underscore, extra trailing characters, a doubled underscore, an empty name and null are all
// rejected.
TEST(VashksRulesTest, TheTrapBookIsKnownByItsResourceNameAfterItsFirstUnderscore) {
  struct Case {
    const char* name;
    bool trap;
  };
  for (const Case& c : {Case{"6_ogr_b.mov", true}, Case{"12_OGR_B.MOV", true}, Case{"x_Ogr_B.mov", true},
                        Case{"ogr_b.mov", false}, Case{"6_ogr_b.mov2", false}, Case{"6_ogr_a.mov", false},
                        Case{"6__ogr_b.mov", false}, Case{"", false}, Case{nullptr, false}}) {
    EXPECT_EQ(IsTrapBookMovieName(c.name), c.trap) << (c.name != nullptr ? c.name : "(null)");
  }
}

// Both ends of the window are excluded: with 1800 and 7200, only 1801 through 7199 count.
TEST(VashksRulesTest, ATouchCountsOnlyStrictlyInsideItsWindow) {
  struct Case {
    std::int32_t time;
    bool inside;
  };
  for (const Case& c : {Case{1799, false}, Case{1800, false}, Case{1801, true}, Case{7199, true},
                        Case{7200, false}, Case{9000, false}}) {
    EXPECT_EQ(IsInTouchWindow(c.time, 1800, 7200), c.inside) << c.time;
  }
  EXPECT_FALSE(IsInTouchWindow(0, 0, 0)) << "an empty window never catches";
}

// Each test starts in the office, card 1 of "ostak", reached from the crossroads with one click.
class VashksStackTest : public test_support::EndingsTest {
 protected:
  void SetUp() override {
    EndingsTest::SetUp();
    GoToOffice();
  }
  void GoToOffice() {
    GoToCrossroads();
    Click(55, 130);
    ASSERT_EQ(StackName(), "ostak");
    ASSERT_EQ(CardIndex(), 1) << "the office";
  }
  AMovie* Movie(std::int16_t code) {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    return movies != nullptr ? movies->FindMovie(code) : nullptr;
  }
  bool Playing(std::int16_t code) {
    AMovie* movie = Movie(code);
    return movie != nullptr && movie->IsPlaying();
  }
  // The bars of the page shown in Vashk's book: its number.
  int PageShown() {
    // Counts rising edges along row 186, from x 170 to 439: a black pixel after a non-black one
    // starts a new bar, so a page showing n separate bars reads as n.
    int bars = 0;
    bool inBar = false;
    for (int x = 170; x < 440; ++x) {
      const bool bar = IsBlack(x, 186);
      bars += bar && !inBar ? 1 : 0;
      inBar = bar;
    }
    return bars;
  }
};

TEST_F(VashksStackTest, TheOfficeBookClosesWithItsMovieOnlyWhileOpen) {
  ASSERT_EQ(Var("odeskbook"), 0);
  // Run while the book is closed, the command must leave the movie stopped and the hotspots as
  // they are.
  RunExternal("xoOffice30_CloseBook", {});
  EXPECT_FALSE(Playing(1)) << "a closed book does not close";
  EXPECT_TRUE(HotspotEnabled("openBook"));

  Click(260, 270);
  EXPECT_EQ(Var("odeskbook"), 1);
  EXPECT_TRUE(HotspotEnabled("closeBook"));
  EXPECT_FALSE(HotspotEnabled("openBook"));
  Click(340, 270);
  EXPECT_TRUE(HotspotEnabled("openBook")) << "at once, as the movie starts";
  EXPECT_FALSE(HotspotEnabled("closeBook"));
  EXPECT_FALSE(HotspotEnabled("null"));
  EXPECT_TRUE(Playing(1));
  // PlayUntil returns -1 on timeout, so a value of 0 or more means the movie stopped within 3 s.
  EXPECT_GE(PlayUntil([&] { return !Playing(1); }, 3000), 0);
  Play(100);
  EXPECT_EQ(Var("odeskbook"), 0);
  EXPECT_TRUE(ShowsColour(300, 270, 0x4000)) << "the closed book's picture";
}

TEST_F(VashksStackTest, TheDrawerClosesWithItsMovie) {
  Click(420, 130);
  ASSERT_EQ(CardIndex(), 3) << "the bedroom";
  EXPECT_TRUE(HotspotEnabled("openDrawer"));
  Click(300, 265);
  Play(1200);
  EXPECT_EQ(Var("oStandDrawer"), 1);
  EXPECT_TRUE(HotspotEnabled("closeDrawer"));
  Click(300, 265);
  EXPECT_TRUE(Playing(2)) << "the closing movie";
  EXPECT_GE(PlayUntil([&] { return !Playing(2); }, 3000), 0);
  Play(100);
  EXPECT_EQ(Var("oStandDrawer"), 0);
  EXPECT_TRUE(HotspotEnabled("openDrawer"));
  EXPECT_FALSE(HotspotEnabled("closeDrawer"));
}

// Starting from page 3, 12 forward clicks would reach 15, but the turning stops at 13 after 10 of
// them; 14 backward clicks likewise stop at 1.
TEST_F(VashksStackTest, VashksBookTurnsPageByPageToItsBounds) {
  SetVar("oVashkPage", 3);
  Click(480, 130);
  ASSERT_EQ(CardIndex(), 4) << "Vashk's book";
  EXPECT_EQ(PageShown(), 3);
  for (int i = 0; i < 12; ++i) Click(400, 200);
  EXPECT_EQ(Var("oVashkPage"), 13) << "the last page stops the turning";
  EXPECT_EQ(PageShown(), 13);
  for (int i = 0; i < 14; ++i) Click(200, 200);
  EXPECT_EQ(Var("oVashkPage"), 1) << "and the first";
  EXPECT_EQ(PageShown(), 1);
  Click(400, 200);
  EXPECT_EQ(Var("oVashkPage"), 2);
  EXPECT_EQ(PageShown(), 2);
  // A page outside the book is reported, and nothing is drawn.
  SetVar("oVashkPage", 14);
  RunExternal("xoVashkOpenBook", {});
  EXPECT_TRUE(reports_.Has("xoVashkOpenBook"));
}

TEST_F(VashksStackTest, TheWatchChimesTheFiveDigitsBeforeItsMovie) {
  Click(540, 130);
  ASSERT_EQ(CardIndex(), 5) << "the watch";
  // The digit 4 makes 12412 invalid, so the command reports and no movie starts within 3 s.
  SetVar("pCorrectOrder", 12412);
  Click(300, 200);
  EXPECT_TRUE(reports_.Has("xgWatch")) << "only digits 1 to 3 chime";
  EXPECT_EQ(PlayUntil([&] { return Playing(1); }, 3000), -1);

  SetVar("pCorrectOrder", 31213);
  Click(300, 200);
  // Five chimes, half a second each, then the watch's movie.
  const int movie = 400 + PlayUntil([&] { return Playing(1); }, 4000);
  EXPECT_GE(movie, 2400);
  EXPECT_LE(movie, 2800);
  EXPECT_GE(PlayUntil([&] { return !Playing(1); }, 3000), 0);
  Play(200);
}

TEST_F(VashksStackTest, ANewPrisonCombinationComesFromTheGamesOneGenerator) {
  Click(540, 130);
  ASSERT_EQ(CardIndex(), 5) << "the watch";
  // The generator is reseeded the same way before predicting and before running the command. So
  // the command must draw five RandomRange(1, 3) digits, the first one as the most significant.
  for (unsigned seed : {1u, 77u, 4096u}) {
    std::srand(seed);
    std::int32_t expected = 0;
    for (int k = 0; k < 5; ++k) expected = expected * 10 + RandomRange(1, 3);
    std::srand(seed);
    RunExternal("xoSetPrisonCombo", {});
    EXPECT_EQ(Var("pCorrectOrder"), expected) << seed;
  }
}

class LinkingBookTest : public VashksStackTest {
 protected:
  void SetUp() override {
    VashksStackTest::SetUp();
    Click(40, 130);
    ASSERT_EQ(CardIndex(), 6) << "the library";
    SetVar("ocage", 0);
    SetVar("aVashk", 0);
    SetVar("aCageBook", 0);
    // 11111 is set here so that a new combination can be seen after the capture.
    SetVar("pCorrectOrder", 11111);
  }
  // The passage book's movie time now, in 1/600 s.
  std::int32_t BookTime() {
    AMovie* movie = Movie(1);
    return movie != nullptr ? movie->GetTime() : -1;
  }
};

TEST_F(LinkingBookTest, ATouchOnTheBookInsideItsWindowCatchesVashk) {
  Click(180, 180);  // the passage book: its movie plays
  ASSERT_TRUE(Playing(1));
  // Too early: 3 seconds is the window's start.
  PressFor(180, 180, 300);
  ASSERT_LT(BookTime(), 1800);
  EXPECT_TRUE(Playing(1));
  // In the window, but beside the book.
  Play(2500);
  // In the window but outside the book's rectangle, so nothing is caught.
  PressFor(300, 300, 300);
  EXPECT_TRUE(Playing(1));
  EXPECT_EQ(Var("aVashk"), 0);
  // On the book in the window: caught.
  ASSERT_GT(BookTime(), 1800);
  PressFor(180, 180, 300);
  EXPECT_FALSE(Playing(1)) << "the book's movie stops";
  Play(500);
  Shot("vashk_caught_dark");
  EXPECT_TRUE(IsBlack(300, 200)) << "the dark picture";
  EXPECT_EQ(CardIndex(), 6);
  // The cage card, 7, must come no sooner than the 12 s of dark.
  const int cage = PlayUntil([&] { return CardIndex() == 7; }, 18000);
  EXPECT_GE(cage, 12000) << "twelve seconds of dark, then the cage's movie";
  EXPECT_EQ(Var("aVashk"), 4);
  EXPECT_EQ(Var("ocage"), 1);
  EXPECT_EQ(Var("aCageBook"), 1);
  const std::int32_t order = Var("pCorrectOrder");
  EXPECT_NE(order, 11111) << "a new combination (its shape: the prison's)";
  // Five digits of 1 to 3 lie between 11111 and 33333.
  EXPECT_GE(order, 11111);
  EXPECT_LE(order, 33333);
  Play(2500);
  Shot("vashk_in_cage");
  EXPECT_TRUE(ShowsColour(300, 200, 0x7C00)) << "Vashk in the cage";
  EXPECT_EQ(Cluster().Parser().GetPendingCount(), 0) << "the queued scripts were dropped";
}

TEST_F(LinkingBookTest, WithoutATouchInItsWindowTheBooksMovieRunsOut) {
  Click(180, 180);
  // After 13 s the book's time is past 7200, beyond the window's end.
  Play(13000);
  PressFor(180, 180, 300);  // after the window
  ASSERT_GT(BookTime(), 7200);
  EXPECT_TRUE(Playing(1));
  EXPECT_GE(PlayUntil([&] { return !Playing(1); }, 9000), 0);
  Play(500);
  EXPECT_EQ(Var("aVashk"), 0);
  EXPECT_EQ(CardIndex(), 6);
}

TEST_F(LinkingBookTest, TheTrapBooksMovieEndsTheGamePastItsFatalMoment) {
  Click(420, 180);
  ASSERT_TRUE(Playing(2));
  PressFor(420, 180, 300);  // no window: nothing catches
  // The 300 is the press's own duration, added to the wait measured after it.
  const int black = 400 + 300 + PlayUntil([&] { return IsBlack(20, 20); }, 12000);
  // 39650 * 5 = 198250, / 3 = 66083, / 8 = 8260 ms, and the screen must go black within 400 ms of
  // that.
  const int fatal = 39650 * 5 / 3 / 8;
  EXPECT_GT(black, fatal - 400);
  EXPECT_LT(black, fatal + 400);
  EXPECT_EQ(Var("aVashk"), 0);
  Play(5500);
  EXPECT_GE(HoldKeyUntilNewGame(15000), 0) << "a new game";
  EXPECT_EQ(CardIndex(), 1);
}

TEST_F(VashksStackTest, TheFinalEndingsMovieDependsOnVashksFate) {
  struct Case {
    std::int32_t vashk;
    int stop;  // 1/600 s
  };
  // Fates 0, 4 and 2 select movies 1, 2 and 3 and their stop times.
  for (const Case& c : {Case{0, 48910}, Case{4, 22280}, Case{2, 34175}}) {
    // Each ending starts a new game, so later cases first return to the office.
    if (StackName() != "ostak") GoToOffice();
    Click(300, 70);
    ASSERT_EQ(CardIndex(), 14) << "the way out";
    SetVar("aVashk", c.vashk);
    Click(300, 200);
    EXPECT_TRUE(Playing(c.vashk == 0 ? 1 : c.vashk == 4 ? 2 : 3)) << c.vashk;
    const int black = 400 + PlayUntil([&] { return IsBlack(20, 20); }, 15000);
    // For the stop 48910: 48910 * 5 / 3 / 8 = 10189 ms.
    const int stopMs = c.stop * 5 / 3 / 8;
    EXPECT_GT(black, stopMs - 400) << "aVashk " << c.vashk;
    EXPECT_LT(black, stopMs + 400) << "aVashk " << c.vashk;
    Play(5500);
    EXPECT_GE(HoldKeyUntilNewGame(15000), 0) << "a new game";
  }
}

TEST_F(VashksStackTest, TheHallsFirstPassageSendsThePlayerToThePrison) {
  Click(225, 70);
  ASSERT_EQ(CardIndex(), 8) << "the hall";
  Click(75, 200);
  ASSERT_EQ(CardIndex(), 9);
  // For 2500 ms the player stays in "ostak"; the move to "pstak" must then follow within 2000 ms.
  Play(2500);
  EXPECT_EQ(StackName(), "ostak");
  EXPECT_GE(PlayUntil([&] { return StackName() == "pstak"; }, 2000), 0);
  Play(500);
  EXPECT_EQ(CardIndex(), 7) << "the landing";
}

}  // namespace
}  // namespace game

// The Rebel stack on the sample world: the window's offer of the village,
// the village timer and its views, the link to the jungle, and the rebels'
// ending, whose movie stops at its time by Vashk's fate before the black
// view, the credits and a new game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "endings_test_support.h"
#include "movies/movie_manager.h"
#include "rebel_stack.h"
#include "utilities/random_range.h"

namespace game {
namespace {

// The twelve village views' colours, entries 2 to 13.
constexpr std::uint16_t kViewColours[12] = {0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F, 0x03FF,
                                            0x0200, 0x6318, 0x3C0F, 0x01EF, 0x7D40, 0x2A5F};
constexpr int kViewX = 272 + 5;
constexpr int kViewY = 150;  // inside the view's picture, placed at its box

class RebelStackTest : public test_support::EndingsTest {
 protected:
  void SetUp() override {
    EndingsTest::SetUp();
    GoToRebels();
  }
  void GoToRebels() {
    GoToCrossroads();
    Click(220, 130);
    ASSERT_EQ(StackName(), "rstak");
    ASSERT_EQ(CardIndex(), 1);
  }
  // The village view playing (its movie code, the entry's), 0 for none.
  int ViewPlaying() {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    for (std::int16_t code = 1; code <= 13; ++code) {
      AMovie* movie = movies != nullptr ? movies->FindMovie(code) : nullptr;
      if (movie != nullptr && movie->IsPlaying()) return code;
    }
    return 0;
  }
  // The view's colour is on the screen.
  bool ViewShown(int code) { return code >= 2 && ShowsColour(kViewX, kViewY, kViewColours[code - 2]); }
};

// The offer is drawn one in three, and its time 36 to 46 seconds ahead;
// with "rTamrek" set the view is never offered and its time stays.
TEST_F(RebelStackTest, TheWindowOffersTheVillageOneTimeInThreeOnlyWithoutTamrek) {
  int offered = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::srand(seed);
    const bool drawn = RandomRange(1, 3) == 1;
    const std::int32_t ahead = drawn ? RandomRange(1, 600) + 2160 : 0;
    for (std::int32_t tamrek : {0, 1}) {
      SetVar("rTamrek", tamrek);
      SetVar("rRebelView", 7);
      SetVar("rVillageTime", 5);
      std::srand(seed);
      RunExternal("xrWindowSetUp", {});
      if (drawn && tamrek == 0) {
        ++offered;
        EXPECT_EQ(Var("rRebelView"), 0) << seed;
        EXPECT_EQ(Var("rVillageTime"), GameNow() + ahead) << seed;
      } else {
        EXPECT_EQ(Var("rRebelView"), 1) << seed;
        EXPECT_EQ(Var("rVillageTime"), 5) << seed << " " << tamrek;
      }
    }
  }
  EXPECT_GT(offered, 10);
  EXPECT_LT(offered, 30);
  // The inventory's two commands are the strip's business: no report.
  RunExternal("xrShowInventory", {});
  RunExternal("xrHideInventory", {});
  EXPECT_FALSE(reports_.Has("xrShowInventory"));
  EXPECT_FALSE(reports_.Has("xrHideInventory"));
}

TEST_F(RebelStackTest, TheVillageTimerFirstArmsThenShowsAViewAndWaitsLonger) {
  SetVar("rTamrek", 1);
  SetVar("rVillageTime", 0);
  Click(295, 190);
  ASSERT_EQ(CardIndex(), 3) << "the window";
  // The first look only arms the timer, at most 20 seconds ahead.
  const std::int32_t armed = Var("rVillageTime");
  EXPECT_GT(armed, GameNow() - 30);
  EXPECT_LE(armed, GameNow() + 1200);
  EXPECT_EQ(ViewPlaying(), 0);

  // Once its time has passed, a view plays (one of entries 2 to 13), and
  // the next one comes 38 to 58 seconds after.
  SetVar("rVillageTime", GameNow() - 1);
  ASSERT_GE(PlayUntil([&] { return ViewPlaying() != 0; }, 1000), 0) << "a village view";
  const int view = ViewPlaying();
  EXPECT_GE(view, 2);
  EXPECT_LE(view, 13);
  Play(200);
  EXPECT_TRUE(ViewShown(view)) << view;
  ASSERT_GE(PlayUntil([&] { return ViewPlaying() == 0; }, 3000), 0) << "it plays to its end";
  Play(200);
  EXPECT_GE(Var("rVillageTime"), GameNow() + 2280 - 60);
  EXPECT_LE(Var("rVillageTime"), GameNow() + 3480);
  // A time still ahead shows nothing.
  EXPECT_EQ(PlayUntil([&] { return ViewPlaying() != 0; }, 3000), -1);

  // A click on the window shows a view at once, whatever the timer says;
  // the views drawn over many clicks are spread over the twelve.
  std::set<int> views;
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(ClickUntil(300, 160, [&] { return ViewPlaying() != 0; }));
    const int clicked = ViewPlaying();
    EXPECT_GE(clicked, 2);
    EXPECT_LE(clicked, 13);
    views.insert(clicked);
    PlayUntil([&] { return ViewPlaying() == 0; }, 3000);
  }
  EXPECT_GT(views.size(), 6u);
  // Away from the window's timer.
  EXPECT_TRUE(ClickUntil(300, 370, [&] { return CardIndex() == 1; }));
  Play(200);
}

TEST_F(RebelStackTest, ThePassageLinksThePlayerToTheJungle) {
  Click(415, 190);
  ASSERT_EQ(CardIndex(), 4) << "the passage";
  Play(2500);
  EXPECT_EQ(StackName(), "rstak") << "three seconds first";
  EXPECT_GE(PlayUntil([&] { return StackName() == "jstak"; }, 2000), 0);
  Play(500);
}

TEST_F(RebelStackTest, TheRebelsEndingStopsAtItsTimeThenCreditsAndANewGame) {
  struct Case {
    std::int32_t vashk;
    int stopMs;  // the movie's stop at eight times its speed
  };
  for (const Case& c : {Case{0, 21750 * 5 / 3 / 8}, Case{4, 28200 * 5 / 3 / 8}}) {
    if (StackName() != "rstak") GoToRebels();
    SetVar("aVashk", c.vashk);
    Click(535, 190);
    ASSERT_EQ(CardIndex(), 5) << "the council";
    Shot(("rebels_council_" + std::to_string(c.vashk)).c_str());
    Click(300, 300);
    Shot(("rebels_ending_" + std::to_string(c.vashk)).c_str());
    const int black = 400 + PlayUntil([&] { return IsBlack(20, 20); }, 15000);
    EXPECT_GT(black, c.stopMs - 400) << "aVashk " << c.vashk;
    EXPECT_LT(black, c.stopMs + 400) << "aVashk " << c.vashk;
    // Black for five seconds, then the credits, cut short; a new game.
    Play(4500);
    EXPECT_TRUE(IsBlack(20, 20));
    EXPECT_EQ(StackName(), "rstak");
    Play(1500);
    Shot(("rebels_credits_" + std::to_string(c.vashk)).c_str());
    EXPECT_GE(HoldKeyUntilNewGame(15000), 0) << "a new game";
    EXPECT_EQ(CardIndex(), 1);
    EXPECT_EQ(Var("aVashk"), 0);
  }
}

}  // namespace
}  // namespace game

// The All stack on the sample world: the two journals turned page by page
// to their bounds, the code of Lissan's page 28 drawn from its digit
// strips, the cage book and the trap that sends the player on, the setup
// screen's start-up buttons and its end, and the volume commands.
#include <gtest/gtest.h>

#include "all_stack.h"
#include "cluster/main_controller.h"
#include "quarn_controller.h"
#include "settings/ini_file.h"
#include "stacks_test_support.h"

namespace game {
namespace {

using AllStackTest = test_support::StackPlayTest;

constexpr int kOpenBookX = 300;
constexpr int kNextX = 450;
constexpr int kPrevX = 100;
constexpr int kPageY = 200;

TEST_F(AllStackTest, DorrelsBookOpensAtItsCoverAndTurnsToItsBounds) {
  GoToCrossroads();
  Click(110, 275);
  ASSERT_EQ(CardIndex(), 21);
  EXPECT_TRUE(HotspotEnabled("openBook"));
  EXPECT_FALSE(HotspotEnabled("nextpage"));
  Click(kOpenBookX, kPageY);
  EXPECT_EQ(Var("aDorrelBook"), 2);
  EXPECT_FALSE(HotspotEnabled("openBook"));
  EXPECT_TRUE(HotspotEnabled("nextpage"));
  EXPECT_TRUE(HotspotEnabled("prevpage"));
  for (int i = 0; i < 10; ++i) Click(kNextX, kPageY);
  EXPECT_EQ(Var("aDorrelBook"), 10) << "the last page stops the turning";
  Click(kPrevX, kPageY);
  EXPECT_EQ(Var("aDorrelBook"), 9);
  for (int i = 0; i < 9; ++i) Click(kPrevX, kPageY);
  EXPECT_EQ(Var("aDorrelBook"), 1);
  EXPECT_TRUE(HotspotEnabled("openBook")) << "the cover again";

  // Left on page 6 and opened again: page 6.
  SetVar("aDorrelBook", 6);
  Click(300, 385);  // back where the game came from
  ASSERT_EQ(CardIndex(), 20);
  Click(110, 275);
  EXPECT_EQ(Var("aDorrelBook"), 6);
  EXPECT_TRUE(HotspotEnabled("nextpage"));
}

// The code's digits on page 28: each place shows its digit's glyph, a
// strip of its own colour with as many bars as the digit.
TEST_F(AllStackTest, LissansPage28ShowsTheCoverCodeDigitByDigit) {
  SetVar("tCorrectOrder", 31524);
  SetVar("aLissanBook", 27);
  GoToCrossroads();
  Click(240, 275);
  ASSERT_EQ(CardIndex(), 22);
  // The turn waits for the foreground sound, the entrance's tune, to end.
  ClickAndWait(kNextX, kPageY);
  ASSERT_EQ(Var("aLissanBook"), 28);
  const std::uint32_t paper = Shown(160, 249);
  const int digits[] = {3, 1, 5, 2, 4};
  for (int k = 0; k < 5; ++k) {
    int bars = 0;
    bool inBar = false;
    for (int x = 156 + 32 * k; x < 188 + 32 * k; ++x) {
      const bool bar = Shown(x, 260) != paper;
      bars += bar && !inBar ? 1 : 0;
      inBar = bar;
    }
    EXPECT_EQ(bars, digits[k]) << "place " << k + 1;
  }
  // A code that is not five digits 1 to 5 draws nothing and is reported.
  SetVar("tCorrectOrder", 31624);
  Click(kPrevX, kPageY);
  Click(kNextX, kPageY);
  EXPECT_TRUE(reports_.Has("xaDoLissanNumbers"));
}

TEST_F(AllStackTest, LissansBookStopsAtItsBoundsAndItsCoverComesBack) {
  SetVar("aLissanBook", 48);
  GoToCrossroads();
  Click(240, 275);
  Click(kNextX, kPageY);
  Click(kNextX, kPageY);
  EXPECT_EQ(Var("aLissanBook"), 49);
  SetVar("aLissanBook", 2);
  Click(kPrevX, kPageY);
  EXPECT_EQ(Var("aLissanBook"), 1);
  EXPECT_TRUE(HotspotEnabled("openBook"));
  EXPECT_FALSE(HotspotEnabled("prevpage"));
  Click(kOpenBookX, kPageY);
  EXPECT_EQ(Var("aLissanBook"), 2);
  EXPECT_TRUE(HotspotEnabled("nextpage"));
}

// The trap sends the player to the Vashks stack, or to the rebels when the
// game came from them.
TEST_F(AllStackTest, TheCageBooksTrapSendsThePlayerOn) {
  struct Case {
    std::int32_t returnStack;
    const char* stack;
    std::int16_t card;
  };
  for (const Case& c : {Case{0, "ostak", 2}, Case{3, "rstak", 1}}) {
    if (StackName() != "astak") Click(300, 370);  // home to the crossroads
    else GoToCrossroads();
    ASSERT_EQ(CardIndex(), 20);
    SetVar("aTrap", 0);
    Click(370, 275);
    ASSERT_EQ(CardIndex(), 23);
    SetVar("returnStackID", c.returnStack);
    Click(200, 200);  // open the cage book
    EXPECT_EQ(Var("aTrap"), 1);
    Click(430, 200);  // into the trap: the idle routine moves on
    Play(1500);
    EXPECT_EQ(StackName(), c.stack);
    EXPECT_EQ(CardIndex(), c.card);
  }
}

TEST_F(AllStackTest, TheCageBookClosesAgain) {
  GoToCrossroads();
  Click(370, 275);
  Click(200, 200);
  ASSERT_EQ(Var("aTrap"), 1);
  Click(200, 200);
  EXPECT_EQ(Var("aTrap"), 0);
  EXPECT_EQ(CardIndex(), 23);
}

TEST_F(AllStackTest, TheSetupScreenHidesOneStartButtonAndReturnsWhereTheMenuLeftTheGame) {
  // From the menu during a game: back to the card the game was on.
  GoToCrossroads();
  ASSERT_TRUE(ChooseMenuCommand(6001));
  ASSERT_EQ(CardIndex(), 25) << "the setup screen";
  EXPECT_EQ(Var("DoingSetupScreens"), 1);
  // The world's player has set up before: the second button goes.
  const AHotspot* again = Cluster().GetStack()->GetCard()->FindHotspotById(22);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsEnabled());
  EXPECT_EQ(Shown(430, 325) & 0xFFFFFF, 0u) << "filled black";
  Click(320, 120);  // the volume buttons change nothing
  Click(320, 180);
  EXPECT_EQ(CardIndex(), 25);
  Click(170, 325);
  EXPECT_EQ(Var("DoingSetupScreens"), 0);
  EXPECT_EQ(CardIndex(), 20) << "back on the crossroads";

  // The first start's setup ends on the welcome card, and the player's
  // file says so.
  SetVar("DoingSetupScreens", 0);
  Click(500, 275);
  ASSERT_EQ(CardIndex(), 25);
  Click(170, 325);
  EXPECT_EQ(CardIndex(), 26);
  EXPECT_TRUE(AIniFile("velmor.usr").GetBool("Game", "WasSetUp"));
}

}  // namespace
}  // namespace game

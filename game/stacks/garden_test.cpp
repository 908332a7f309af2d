// The Garden stack: the pin model's tables (cells under a click at each
// turn, the codes the buttons accept, the patterns' movies, the turning
// times) and the viewers' times; and its places played on the sample
// world: the pins, the pools, the creature, the imager, the scribe at its
// tick, the two viewers with the prison and the village, and the way on.
#include <gtest/gtest.h>

#include "garden_pins.h"
#include "garden_stack.h"
#include "stacks_test_support.h"

namespace game {
namespace {

TEST(GardenPinsTest, TheCellUnderAClickFollowsTheModelsTurnAndTheStripBeforeTheCornerIsTheFirstCell) {
  struct Case {
    int x, y, turn;
    std::optional<std::int16_t> cell;
  };
  for (const Case& c : {Case{279, 325, 1, 25}, Case{279, 325, 2, 21}, Case{279, 325, 3, 1}, Case{279, 325, 4, 5},
                        Case{327, 378, 1, 1}, Case{327, 378, 2, 5}, Case{327, 378, 3, 25}, Case{327, 378, 4, 21},
                        Case{313, 352, 1, 12}, Case{289, 336, 1, 19},
                        // Less than a cell left of or above the corner: the
                        // offset is cut towards zero, so the first column or
                        // row.
                        Case{278, 330, 1, 25}, Case{270, 330, 1, 25}, Case{270, 330, 3, 1},
                        Case{300, 324, 1, 23}, Case{300, 315, 3, 3}, Case{270, 315, 2, 21},
                        // A whole cell or more outside: left, above, right, below.
                        Case{269, 330, 1, std::nullopt}, Case{300, 314, 1, std::nullopt},
                        Case{328, 330, 1, std::nullopt}, Case{300, 379, 1, std::nullopt},
                        // No such turn.
                        Case{279, 325, 0, std::nullopt}, Case{279, 325, 5, std::nullopt}}) {
    EXPECT_EQ(PinCellAt(c.x, c.y, c.turn), c.cell) << c.x << ", " << c.y << " at turn " << c.turn;
  }
}

TEST(GardenPinsTest, TheButtonsAcceptTheirCodesOnlyAndEachPatternHasItsMovie) {
  struct Code {
    int buttons, cell;
    bool valid;
  };
  for (const Code& c : {Code{3, 25, true}, Code{1, 0, false}, Code{1, 1, true}, Code{2, 11, true},
                        Code{2, 12, false}, Code{5, 10, true}, Code{5, 1, false}, Code{4, 5, true},
                        Code{0, 25, false}, Code{6, 1, false}, Code{3, 26, false}, Code{-1, 3, false}}) {
    EXPECT_EQ(ValidPinCode(c.buttons, c.cell).has_value(), c.valid) << c.buttons << " " << c.cell;
  }
  EXPECT_EQ(ValidPinCode(3, 25), 325);
  EXPECT_EQ(ValidPinCode(5, 10), 510);
  EXPECT_EQ(PinPatternMovie(1), 1);
  EXPECT_EQ(PinPatternMovie(20), 8);
  EXPECT_EQ(PinPatternMovie(25), 11);
  for (int p : {0, -1, 26, 100}) EXPECT_FALSE(PinPatternMovie(p).has_value()) << p;
  EXPECT_EQ(PinTurnSpan(1)->start, 0);
  EXPECT_EQ(PinTurnSpan(1)->end, 1216);
  EXPECT_EQ(PinTurnSpan(4)->start, 3616);
  EXPECT_EQ(PinTurnSpan(4)->end, 4846);
  EXPECT_FALSE(PinTurnSpan(0).has_value());
  EXPECT_FALSE(PinTurnSpan(5).has_value());
  EXPECT_EQ(RightViewerTime(2), 1617);
  EXPECT_EQ(LeftViewerTime(2), 1616);
  EXPECT_EQ(RightViewerTime(11), 8816);
  for (int p : {-1, 12}) {
    EXPECT_FALSE(RightViewerTime(p).has_value());
    EXPECT_FALSE(LeftViewerTime(p).has_value());
  }
}

class GardenTest : public test_support::StackPlayTest {
 protected:
  void SetUp() override {
    StackPlayTest::SetUp();
    GoToCrossroads();
    Click(475, 130);
    ASSERT_EQ(StackName(), "gstak");
    ASSERT_EQ(CardIndex(), 1);
  }
  void Goto(int x, int y, int card) {
    Click(x, y);
    ASSERT_EQ(CardIndex(), card);
  }
  void Button(int n) { Click(60 + 50 * (n - 1), 35); }
  // A place of the card clicked, and time for its movies.
  void Use(int x, int y, int ms = 3000) {
    Click(x, y);
    Play(ms);
  }
  // While a clip of Lissan plays on the left viewer (its card's idle script
  // starts them), a click is not taken: clicked again until the variable
  // holds the value (twenty times at most).
  void UseUntil(int x, int y, const char* variable, std::int32_t value, int ms = 1500) {
    for (int i = 0; i < 20 && Var(variable) != value; ++i) Use(x, y, ms);
  }
};

TEST_F(GardenTest, ThePinsRiseAndFallOnTheCellsTheButtonsAcceptAndTurnOnlyWithAPatternUp) {
  Goto(60, 175, 5);
  Use(500, 275, 500);  // the turn: nothing is up
  EXPECT_EQ(Var("gPinPos"), 1);
  Button(3);
  ASSERT_EQ(Var("gLkBtns"), 3);
  Use(281, 327);  // cell 25: code 325
  EXPECT_EQ(Var("gPinUp"), 25);
  EXPECT_EQ(Var("gUpMoov"), 11);
  Use(281, 327);  // the same cell lowers it
  EXPECT_EQ(Var("gPinUp"), 0);
  Use(281, 327);
  // The grid's lower rows reach below the card's way back, which lies
  // beside the grid, not over it.
  Use(313, 352);  // cell 12 (code 312): the patterns change places
  EXPECT_EQ(Var("gPinUp"), 12);
  EXPECT_EQ(Var("gUpMoov"), 1);
  Use(325, 376);  // cell 1: code 31 is not accepted
  EXPECT_EQ(Var("gPinUp"), 12);
  Use(277, 330);  // just left of the grid's corner: its first column, cell 25
  EXPECT_EQ(Var("gPinUp"), 25);
  for (int turn : {2, 3, 4, 1}) {
    Use(500, 275);
    EXPECT_EQ(Var("gPinPos"), turn);
  }
  Use(95, 275);  // the reset
  EXPECT_EQ(Var("gPinUp"), 0);
  reports_.Clear();
  Use(95, 275, 500);  // nothing up: refused
  EXPECT_TRUE(reports_.Has("xgLowerPins"));
  EXPECT_EQ(Var("gPinUp"), 0);
  // The keys that name their pattern in the script.
  Use(475, 330);
  EXPECT_EQ(Var("gPinUp"), 7);
  EXPECT_EQ(Var("gUpMoov"), 4);
  Use(535, 330);
  EXPECT_EQ(Var("gPinUp"), 0);
}

TEST_F(GardenTest, ThePoolsTheCreatureTheImagerAndTheScribe) {
  Goto(60, 95, 4);
  reports_.Clear();
  Use(300, 200, 500);  // no button yet: no pools
  Button(2);
  Use(300, 200);
  EXPECT_FALSE(reports_.Has("AMovieManager::GetMovie"));
  Goto(300, 370, 1);

  Goto(160, 95, 6);
  Use(300, 200, 1500);
  EXPECT_EQ(Var("gGrulk"), 0) << "not its time";
  Click(90, 100);
  for (int answer = 1; answer <= 6; ++answer) {
    Use(300, 200, 2000);
    EXPECT_EQ(Var("gGrulk"), std::min(answer, 5));
  }
  Goto(300, 370, 1);

  Goto(160, 175, 7);
  for (int next : {2, 3, 1, 2}) {
    Use(300, 170, 2000);
    EXPECT_EQ(Var("gImageCurr"), next);
  }
  Goto(300, 370, 1);

  // The scribe: done only once 40 seconds of the game have passed.
  Goto(450, 95, 8);
  Click(130, 170);
  EXPECT_EQ(Var("gScribe"), 1);
  const std::int32_t taken = Var("gScribeTime");
  EXPECT_LE(Var("aGameClock") - taken, 30);
  SetVar("gScribeTime", Var("aGameClock") - 2300);
  Click(470, 170);
  EXPECT_EQ(Var("gScribe"), 1) << "39 seconds";
  SetVar("gScribeTime", Var("aGameClock") - 2500);
  Click(470, 170);
  EXPECT_EQ(Var("gScribe"), 2);
}

TEST_F(GardenTest, TheViewersTurnByTheirHotspotsDigitWithinTheirTables) {
  Goto(450, 175, 9);
  ASSERT_EQ(Var("gRViewPos"), 2);
  Use(390, 332, 8000);  // "rturn3"
  EXPECT_EQ(Var("gRViewPos"), 5);
  Use(270, 332, 8000);  // "rturn2": 7, shown as 1
  EXPECT_EQ(Var("gRViewPos"), 1);
  Click(90, 100);  // the scope's button up first
  EXPECT_EQ(Var("gRView"), 1);
  Use(150, 332, 8000);
  EXPECT_EQ(Var("gRView"), 0);
  EXPECT_EQ(Var("gRViewPos"), 2);
  reports_.Clear();
  SetVar("gRViewPos", 10);
  Use(390, 332, 500);  // 13 lies beyond the table
  EXPECT_EQ(Var("gRViewPos"), 10);
  EXPECT_TRUE(reports_.Has("xgRViewer"));
  reports_.Clear();
  SetVar("gRViewPos", 2);
  Use(520, 100, 500);  // a hotspot whose name ends in no digit
  EXPECT_EQ(Var("gRViewPos"), 2);
  EXPECT_TRUE(reports_.Has("xgRViewer"));
  Goto(300, 370, 1);

  Goto(550, 95, 10);
  // The card's idle script runs on every tick; each click is taken all the
  // same, held until the script is done.
  Use(270, 332, 8000);  // "lturn2"
  EXPECT_EQ(Var("gLViewPos"), 2);
  const std::uint32_t view = Shown(160, 110);
  for (int turn = 0; turn < 3; ++turn) {
    Use(520, 100, 300);  // the village
    EXPECT_EQ(Var("gLView"), 2);
    EXPECT_EQ(Shown(160, 110), view) << "the village at the same position";
    Use(520, 100, 300);
    EXPECT_EQ(Var("gLView"), 0);
  }
}

TEST_F(GardenTest, ThePrisonShowsLissanAtTimesPlannedOnTheGamesClock) {
  Goto(550, 95, 10);
  UseUntil(90, 100, "gLView", 1, 4000);  // the prison
  EXPECT_EQ(Var("gLView"), 1);
  const std::int32_t planned = Var("gLissanTime");
  const std::int32_t state = Var("gLissanState");
  EXPECT_GE(state, 1);
  EXPECT_LE(state, 3);
  // The idle clip's wait plus two draws of up to 300 ticks.
  EXPECT_GT(planned - Var("aGameClock"), 0);
  EXPECT_LE(planned - Var("aGameClock"), 600 + 600);
  // The card's idle script shows the next clip at its time, and plans the
  // one after.
  SetVar("gLissanTime", Var("aGameClock") + 30);
  Play(3000);
  EXPECT_GT(Var("gLissanTime") - Var("aGameClock"), 100);
  UseUntil(90, 100, "gLView", 0);  // off again
  EXPECT_EQ(Var("gLView"), 0);
}

TEST_F(GardenTest, TheWayOnMovesThePlayerToTheVashks) {
  Goto(550, 175, 11);
  EXPECT_EQ(StackName(), "gstak");
  Play(1500);
  EXPECT_EQ(StackName(), "ostak");
  EXPECT_EQ(CardIndex(), 1);
}

TEST_F(GardenTest, TheVashksPassageToTheGardenArrivesOnItsClearing) {
  Click(300, 370);  // home to the crossroads
  ASSERT_EQ(StackName(), "astak");
  Click(55, 130);
  ASSERT_EQ(StackName(), "ostak");
  Click(225, 70);  // the hall
  ASSERT_EQ(CardIndex(), 8);
  Click(305, 200);  // the third passage: the garden's
  ASSERT_EQ(CardIndex(), 11);
  ASSERT_TRUE(WaitForCard("gstak", 12)) << StackName() << " " << CardIndex();
  EXPECT_FALSE(reports_.Has("GoStackCommand::Run")) << "the card is found";
  Click(300, 370);  // down into the garden
  EXPECT_EQ(CardIndex(), 1);
}

}  // namespace
}  // namespace game

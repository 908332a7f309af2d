// The Prison stack's own machines on the sample world: the elevator's
// three-button lock for each state of the story and each press, Lissan's
// appearances by her timer and her state, and the gate that moves the
// player on to Vashk's office.
#include <gtest/gtest.h>

#include "endings_test_support.h"
#include "movies/movie_manager.h"
#include "prison_stack.h"

namespace game {
namespace {

constexpr int kButtonX = 480;
constexpr int kButtonY[4] = {0, 165, 215, 265};

class PrisonStackTest : public test_support::EndingsTest {
 protected:
  void SetUp() override {
    EndingsTest::SetUp();
    GoToCrossroads();
    Click(139, 130);
    ASSERT_EQ(StackName(), "pstak");
  }
  void PressButton(int button) {
    Click(kButtonX, kButtonY[button]);
    Play(200);  // the chime's half second
  }
  // Lissan's appearance playing: its movie-list entry, 0 for none.
  int AppearancePlaying() {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    for (std::int16_t code = 1; code <= 14; ++code) {
      AMovie* movie = movies != nullptr ? movies->FindMovie(code) : nullptr;
      if (movie != nullptr && movie->IsPlaying()) return code;
    }
    return 0;
  }
};

TEST_F(PrisonStackTest, TheElevatorTakesTheCombinationInOrderOnlyOnceVashkIsCaught) {
  Click(460, 170);
  ASSERT_EQ(CardIndex(), 4) << "the elevator";
  SetVar("pCorrectOrder", 13213);

  // Before the capture every press resets the count.
  SetVar("aVashk", 2);
  for (int button : {1, 3, 2}) {
    PressButton(button);
    EXPECT_EQ(Var("pElevCombo"), 0);
  }

  // The presses in order, a wrong one in the middle (a fresh start when it
  // is the first digit), and the presses after the whole combination.
  SetVar("aVashk", 4);
  struct Press {
    int button;
    std::int32_t count;
  };
  for (const Press& p : {Press{1, 1}, Press{3, 2}, Press{1, 1}, Press{2, 0}, Press{1, 1}, Press{3, 2},
                         Press{2, 3}, Press{1, 4}, Press{3, 5}, Press{1, 1}, Press{1, 1}, Press{3, 2}}) {
    PressButton(p.button);
    EXPECT_EQ(Var("pElevCombo"), p.count) << "button " << p.button;
  }
  for (int button : {1, 3, 2, 1, 3}) PressButton(button);
  ASSERT_EQ(Var("pElevCombo"), 5);
  Click(300, 200);  // the open door: up to the rebels' council
  EXPECT_EQ(StackName(), "rstak");
  EXPECT_EQ(CardIndex(), 5);
}

TEST_F(PrisonStackTest, ButtonsOutsideOneToThreeAreRefused) {
  Click(460, 170);
  SetVar("aVashk", 4);
  SetVar("pElevCombo", 2);
  for (std::int16_t button : {0, 4, -1}) {
    reports_.Clear();
    RunExternal("xpisland990_elevcombo", {button});
    EXPECT_TRUE(reports_.Has("xpisland990_elevcombo")) << button;
    EXPECT_EQ(Var("pElevCombo"), 2) << button;
  }
  reports_.Clear();
  RunExternal("xpisland990_elevcombo", {});
  EXPECT_TRUE(reports_.Has("xpisland990_elevcombo")) << "no button";
}

TEST_F(PrisonStackTest, LissanFirstAppearsAsOneOfFourThenByTurnsFromHerTwoGroups) {
  SetVar("pLissanTime", 0);
  Click(150, 170);
  ASSERT_EQ(CardIndex(), 5) << "the yard";
  // The first visit only arms her timer, at most 33 seconds ahead.
  EXPECT_GT(Var("pLissanTime"), GameNow() - 30);
  EXPECT_LE(Var("pLissanTime"), GameNow() + 2000);
  EXPECT_EQ(AppearancePlaying(), 0);

  struct Case {
    std::int32_t check, state;
    std::vector<int> entries;
  };
  for (const Case& c : {Case{0, 0, {5, 6, 7, 8}}, Case{1, 1, {11, 14}}, Case{1, 2, {9, 10, 12, 13}},
                        Case{1, 0, {9, 10, 12, 13}}}) {
    SetVar("pLissanCheck", c.check);
    SetVar("aLissanState", c.state);
    SetVar("pLissanTime", GameNow() - 1);
    ASSERT_GE(PlayUntil([&] { return AppearancePlaying() != 0; }, 1000), 0);
    const int entry = AppearancePlaying();
    EXPECT_NE(std::find(c.entries.begin(), c.entries.end(), entry), c.entries.end()) << entry;
    const bool toTwo = entry == 5 || entry == 7 || entry == 11 || entry == 14;
    EXPECT_EQ(Var("aLissanState"), toTwo ? 2 : 1) << entry;
    EXPECT_EQ(Var("pLissanCheck"), 1);
    ASSERT_GE(PlayUntil([&] { return AppearancePlaying() == 0; }, 3000), 0);
    Play(100);
    // The next between 30 and 150 seconds later.
    EXPECT_GE(Var("pLissanTime"), GameNow() + 1800 - 60);
    EXPECT_LE(Var("pLissanTime"), GameNow() + 9000);
  }
  EXPECT_EQ(PlayUntil([&] { return AppearancePlaying() != 0; }, 2000), -1) << "not before her time";
}

TEST_F(PrisonStackTest, TheGateMovesThePlayerOnToVashksOffice) {
  Click(580, 70);
  ASSERT_EQ(CardIndex(), 6) << "the gate";
  Play(2500);
  EXPECT_EQ(StackName(), "pstak");
  EXPECT_GE(PlayUntil([&] { return StackName() == "ostak"; }, 2000), 0);
  Play(500);
  EXPECT_EQ(CardIndex(), 1) << "the office";
}

}  // namespace
}  // namespace game

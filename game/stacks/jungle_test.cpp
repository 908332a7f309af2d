// The Jungle stack: the icon puzzle's presses and looks, its command names
// by their first four characters, and its places played on the sample
// world: the icons and the tunnels, the lift's handles, the carriage with
// and without a click, the beetles' chances, the links to other stacks,
// the lagoon's creatures on the game's clock, and the school toy.
#include <gtest/gtest.h>

#include <vector>

#include "jungle_icons.h"
#include "jungle_stack.h"
#include "movies/movie_manager.h"
#include "velmor_stack.h"
#include "stacks_test_support.h"

namespace game {
namespace {

// ---- The icon puzzle's rules ----

TEST(JungleIconsTest, TheRightSequenceBuildsTheAnswerAndEveryPressIsCountedInOrder) {
  IconState state;
  for (std::int16_t n : {11, 16, 9, 23, 1}) EXPECT_EQ(ToggleIcon(state, n), IconPress::kPressed) << n;
  EXPECT_EQ(state.order, 12068577);
  EXPECT_EQ(state.icons, 1 << 10 | 1 << 15 | 1 << 8 | 1 << 22 | 1 << 0);
  EXPECT_TRUE(FifthIconPressed(state.order));
  std::int16_t icons[8];
  ASSERT_EQ(IconsInOrder(state.order, icons), 5);
  EXPECT_EQ(std::vector<std::int16_t>(icons, icons + 5), (std::vector<std::int16_t>{11, 16, 9, 23, 1}));
}

TEST(JungleIconsTest, ReleasingAnyIconTakesThatIconOutOfTheOrderAndKeepsTheOthersInTheirs) {
  struct Case {
    std::vector<std::int16_t> presses;
    std::int16_t released;
    std::vector<std::int16_t> left;
  };
  for (const Case& c : {Case{{3, 7, 12}, 12, {3, 7}}, Case{{3, 7, 12}, 7, {3, 12}}, Case{{3, 7, 12}, 3, {7, 12}},
                        Case{{25}, 25, {}}, Case{{1, 2, 3, 4}, 2, {1, 3, 4}}}) {
    IconState state;
    for (std::int16_t n : c.presses) ASSERT_EQ(ToggleIcon(state, n), IconPress::kPressed);
    EXPECT_EQ(ToggleIcon(state, c.released), IconPress::kReleased);
    std::int16_t icons[8];
    const int count = IconsInOrder(state.order, icons);
    EXPECT_EQ(std::vector<std::int16_t>(icons, icons + count), c.left) << "released " << c.released;
    std::int32_t mask = 0;
    for (std::int16_t n : c.left) mask |= 1 << (n - 1);
    EXPECT_EQ(state.icons, mask) << "the mask names the icons of the order";
  }
}

TEST(JungleIconsTest, IconsOutsideTheGridAndASixthPressAreRefusedAndChangeNothing) {
  IconState state;
  for (std::int16_t n : {0, -1, 26, 32, 33, -32768, 32767}) {
    EXPECT_EQ(ToggleIcon(state, n), IconPress::kRefused) << n;
    EXPECT_EQ(state.icons, 0);
    EXPECT_EQ(state.order, 0);
  }
  for (std::int16_t n : {21, 22, 23, 24, 25}) ASSERT_EQ(ToggleIcon(state, n), IconPress::kPressed);
  const IconState five = state;
  EXPECT_EQ(ToggleIcon(state, 2), IconPress::kRefused);
  EXPECT_EQ(state.order, five.order);
  EXPECT_EQ(state.icons, five.icons);
  // A pressed one may still be released.
  EXPECT_EQ(ToggleIcon(state, 21), IconPress::kReleased);
  EXPECT_FALSE(FifthIconPressed(state.order));
}

TEST(JungleIconsTest, EachIconsLookFollowsItsPressAndTheSolvedPuzzle) {
  IconState state;
  for (std::int16_t n : {5, 9, 14}) ToggleIcon(state, n);
  struct Case {
    std::int16_t n;
    bool solved;
    std::int16_t look;
  };
  for (const Case& c : {Case{14, false, 1}, Case{9, false, 2}, Case{5, false, 2}, Case{6, false, 0},
                        Case{0, false, 0}, Case{26, false, 0}, Case{6, true, 2}, Case{14, true, 2}}) {
    EXPECT_EQ(IconLook(state, c.solved, c.n), c.look) << c.n << (c.solved ? " solved" : "");
  }
}

TEST(JungleNamesTest, NamesAreSortedByTheirFirstFourCharactersInTheirListedForms) {
  struct Case {
    const char* name;
    bool known;
  };
  for (const Case& c : {Case{"xCheckIcons", true}, Case{"xcheckicons", true}, Case{"XCHECKICONS", false},
                        Case{"xCHECKICONS", false}, Case{"xcheckICONS", true}, Case{"xUpFromMid", true},
                        Case{"xupFromMid", true}, Case{"xupfrommid", true}, Case{"xUPFromMid", false},
                        Case{"xjScpBtn", true}, Case{"XJSCPBTN", true}, Case{"xjLagoon1500_PlaySollars", true},
                        Case{"xjlagoon600_sollaridle", true}, Case{"xjPlayBeetle_1450", true},
                        Case{"xjPlayBeetle_1451", false}, Case{"xicon", true}, Case{"xico", false},
                        Case{"xic", false}, Case{"x", false}, Case{"", false}, Case{"xFlies", false},
                        Case{"xjIsland3500_DomeCheck", true}, Case{"xjdome25_slidermd", true},
                        Case{"xVGA1300_Carriage", true}, Case{"xjTunnel107_PictFix", false}}) {
    EXPECT_EQ(Jungle::Find(c.name) != nullptr, c.known) << '"' << c.name << '"';
  }
  EXPECT_EQ(Jungle::Find(nullptr), nullptr);
}

// ---- On the sample world ----

class JungleTest : public test_support::StackPlayTest {
 protected:
  void SetUp() override {
    StackPlayTest::SetUp();
    GoToCrossroads();
    Click(559, 130);
    ASSERT_EQ(StackName(), "jstak");
    ASSERT_EQ(CardIndex(), 1);
  }
  static int IconX(int n) { return 154 + 60 * ((n - 1) % 5) + 25; }
  static int IconY(int n) { return 30 + 60 * ((n - 1) / 5) + 25; }
  void Goto(int x, int y, int card) {
    Click(x, y);
    ASSERT_EQ(CardIndex(), card);
  }
  // A press held long enough for a waiting command to see it.
  void Hold(int x, int y) {
    namespace hooks = platform::test_hooks;
    ScriptMoveTo(x, y);
    ScriptButton(true, x, y);
    Play(400);
    ScriptButton(false, x, y);
    Play(400);
  }
  // The next appearance far away, so that clicks find the cards' scripts.
  void FarAppearance() { SetVar("jSollarTime", Var("aGameClock") + 100000); }
  bool AnyPlaying(std::initializer_list<std::int16_t> codes) {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    for (std::int16_t code : codes) {
      AMovie* movie = movies != nullptr ? movies->FindMovie(code) : nullptr;
      if (movie != nullptr && movie->IsPlaying()) return true;
    }
    return false;
  }
  // Until the carriage's stop (its movie 2) plays, or has played.
  void WaitForTheStop(bool playing) {
    for (int i = 0; i < 200 && AnyPlaying({2}) != playing; ++i) Play(20);
    ASSERT_EQ(AnyPlaying({2}), playing);
  }
  // Drags the handle of a lift card by dy and lets the ride play out.
  void DragHandle(int dy) {
    Drag(305, 200, 305, 200 + dy);
    Play(6000);
  }
};

// The tests that watch movies play are suites of their own, each the first
// game of its test process.
using JungleCarriageTest = JungleTest;
using JungleLagoonWaitTest = JungleTest;
using JungleLagoonAppearanceTest = JungleTest;
using JungleLagoonAlertTest = JungleTest;

TEST_F(JungleTest, TheIconsShowTheirPressesAndTheRightFiveOpenTheBook) {
  Goto(60, 95, 4);
  const std::uint32_t unpressed = Shown(IconX(3), IconY(3));
  Click(IconX(3), IconY(3));
  Click(IconX(7), IconY(7));
  EXPECT_EQ(Var("jIcons"), 1 << 2 | 1 << 6);
  EXPECT_EQ(Var("jIconOrder"), 3 << 5 | 7);
  EXPECT_EQ(Shown(IconX(3), IconY(3)) & 0xF8F8F8, 0x0000F8u) << "pressed: blue";
  EXPECT_EQ(Shown(IconX(7), IconY(7)) & 0xF8F8F8, 0xF8F800u) << "the last pressed: yellow";
  // The first released: the second stays, the last pressed.
  Click(IconX(3), IconY(3));
  EXPECT_EQ(Var("jIcons"), 1 << 6);
  EXPECT_EQ(Var("jIconOrder"), 7);
  EXPECT_EQ(Shown(IconX(3), IconY(3)), unpressed);
  // Five wrong ones: the fifth ends the sequence.
  for (int n : {1, 2, 4, 5}) Click(IconX(n), IconY(n));
  EXPECT_EQ(Var("jIconOrder"), 0);
  EXPECT_EQ(Var("jIcons"), 0);
  EXPECT_EQ(Var("jRBook"), 0);
  EXPECT_EQ(Shown(IconX(7), IconY(7)), Shown(IconX(3), IconY(3)));

  const std::uint32_t closedBook = Shown(500, 337);
  for (int n : {11, 16, 9, 23, 1}) Click(IconX(n), IconY(n));
  EXPECT_EQ(Var("jRBook"), 1);
  EXPECT_NE(Shown(500, 337), closedBook) << "the book shown";
  // Solved: every icon pressed shows as such, and the reset closes it.
  Click(IconX(2), IconY(2));
  EXPECT_EQ(Shown(IconX(2), IconY(2)) & 0xF8F8F8, 0x0000F8u);
  Click(80, 337);
  EXPECT_EQ(Var("jRBook"), 0);
  EXPECT_EQ(Var("jIcons"), 0);
  EXPECT_EQ(Var("jIconOrder"), 0);
  EXPECT_FALSE(reports_.Has("xToggleicon"));
}

TEST_F(JungleTest, TheTunnelsLightThePicturesOfTheIconsPressed) {
  SetVar("jIcons", 1 << 9 | 1 << 16 | 1 << 3);  // icons 10, 17 and 4
  Goto(60, 175, 5);                             // tunnel 103: icon 4 -> picture 5
  const std::uint32_t dark = Shown(40 + 66 * 0 + 20, 190);
  auto slotShown = [this](int k) { return Shown(40 + 66 * (k - 2) + 20, 190); };
  for (int k = 2; k <= 9; ++k) EXPECT_EQ(slotShown(k) != dark, k == 5) << "tunnel 103, picture " << k;
  Goto(550, 320, 6);  // tunnel 104: 10 -> 2, 17 -> 9
  for (int k = 2; k <= 9; ++k) EXPECT_EQ(slotShown(k) != dark, k == 2 || k == 9) << "tunnel 104, picture " << k;
  Goto(550, 320, 7);  // tunnel 105: 4 -> 2, 10 -> 8
  for (int k = 2; k <= 9; ++k) EXPECT_EQ(slotShown(k) != dark, k == 2 || k == 8) << "tunnel 105, picture " << k;
  Goto(550, 320, 8);  // tunnel 106: 17 -> 2
  for (int k = 2; k <= 9; ++k) EXPECT_EQ(slotShown(k) != dark, k == 2) << "tunnel 106, picture " << k;
}

TEST_F(JungleTest, TheLiftGoesWhereItsHandleIsDraggedAndOnePixelMovesNothing) {
  Goto(160, 95, 10);
  DragHandle(1);
  EXPECT_EQ(CardIndex(), 10) << "one pixel down";
  DragHandle(-1);
  EXPECT_EQ(CardIndex(), 10) << "one pixel up";
  DragHandle(-40);
  EXPECT_EQ(CardIndex(), 11) << "middle to top";
  DragHandle(-40);
  EXPECT_EQ(CardIndex(), 11) << "the top's handle goes down only";
  DragHandle(40);
  EXPECT_EQ(CardIndex(), 10) << "top to middle";
  Click(90, 100);  // the mouth opens
  EXPECT_EQ(Var("jWMouth"), 1);
  DragHandle(40);
  EXPECT_EQ(CardIndex(), 9) << "middle to bottom";
  EXPECT_EQ(Var("jWMouth"), 0) << "closed on the way";
  DragHandle(40);
  EXPECT_EQ(CardIndex(), 9) << "the bottom's handle goes up only";
  DragHandle(-2);
  EXPECT_EQ(CardIndex(), 10) << "bottom to middle";
  // The refused two-word cue of the ride up is the only report.
  reports_.Clear();
  DragHandle(-2);
  EXPECT_EQ(CardIndex(), 11);
  EXPECT_TRUE(reports_.Has("SimpleCommand::Run", "opcode 38 needs 5"));
  EXPECT_FALSE(reports_.Has("GoToCard"));
}

TEST_F(JungleCarriageTest, TheCarriageRidesOnOnlyWithAClickWhileTheGallowsAreZero) {
  Goto(160, 175, 12);
  ASSERT_EQ(Var("jGallows"), 1);
  // Out, the turn, the stop, five seconds, and back: a press meanwhile
  // changes nothing.
  Click(300, 240);
  Play(4500);
  Hold(300, 240);
  Play(6000);
  EXPECT_EQ(CardIndex(), 12) << "back where it left";
  Click(90, 100);
  ASSERT_EQ(Var("jGallows"), 0);
  // No press within the wait: back.
  Click(300, 240);
  Play(12000);
  EXPECT_EQ(CardIndex(), 12);
  // A press during the stop: on to the far side and the arrival.
  Click(300, 240);
  WaitForTheStop(true);
  Play(100);
  Hold(300, 240);
  Play(4000);
  EXPECT_EQ(CardIndex(), 15);
  Goto(300, 370, 1);
  // A press in the five seconds after the stop does the same.
  Goto(160, 175, 12);
  Click(300, 240);
  WaitForTheStop(true);
  WaitForTheStop(false);
  Play(1000);
  Hold(300, 240);
  Play(4000);
  EXPECT_EQ(CardIndex(), 15);
  EXPECT_FALSE(reports_.Has("GoToCard"));
}

TEST_F(JungleTest, TheBeetlesComeOnceInFourAndNeverToTheGirlsPool) {
  int shown = 0;
  for (int i = 0; i < 24; ++i) {
    Click(550, 95);
    const std::int32_t beetle = Var("jPlayBeetle");
    ASSERT_TRUE(beetle == 0 || beetle == 1) << beetle;
    shown += beetle;
  }
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 24);
  SetVar("jGirl", 1);
  for (int i = 0; i < 8; ++i) {
    Click(550, 175);
    EXPECT_EQ(Var("jPlayBeetle"), 0);
  }
}

TEST_F(JungleTest, TheOfficeLinksMoveThePlayerToTheVashksAfterAMoment) {
  Click(450, 260);  // the link button
  Play(3500);
  EXPECT_EQ(StackName(), "ostak");
  EXPECT_EQ(CardIndex(), 1);
  Click(300, 370);  // home
  ASSERT_EQ(StackName(), "astak");
  Click(559, 130);
  ASSERT_EQ(StackName(), "jstak");
  Goto(160, 260, 21);
  Play(1500);
  EXPECT_EQ(StackName(), "jstak") << "not at once";
  Play(3000);
  EXPECT_EQ(StackName(), "ostak");
}

TEST_F(JungleTest, TheSchoolToysTurnsMoveTheirSideByTheDrawUntilOneReachesTwenty) {
  Goto(450, 175, 20);
  EXPECT_TRUE(HotspotEnabled("rotateLeft"));
  for (int turn = 0; turn < 12; ++turn) {
    const bool left = turn % 2 == 0;
    const std::int32_t before = Var(left ? "jLeftPos" : "jRightPos");
    Click(left ? 180 : 430, 360);
    Play(13000);
    const std::int32_t reached = Var("NewPos");
    EXPECT_GT(reached, before);
    EXPECT_LE(reached, std::min(before + 10, 20));
    EXPECT_FALSE(HotspotEnabled(left ? "rotateLeft" : "rotateRight"));
    EXPECT_TRUE(HotspotEnabled(left ? "rotateRight" : "rotateLeft"));
    if (reached == 20) {
      EXPECT_EQ(Var("jLeftPos"), 0);
      EXPECT_EQ(Var("jRightPos"), 0);
      EXPECT_EQ(Var("dropLeftStart"), 0);
      EXPECT_EQ(Var("dropRightStart"), 0);
      return;
    }
    EXPECT_EQ(Var(left ? "jLeftPos" : "jRightPos"), reached);
    EXPECT_EQ(Var(left ? "dropLeftStart" : "dropRightStart"), reached * 608) << "the drop stands at its place";
  }
  ADD_FAILURE() << "no side reached 20 in twelve turns";
}

TEST_F(JungleLagoonWaitTest, TheLagoonsFirstCardWaitsForItsMovieTheFirstTimeInAGame) {
  ASSERT_FALSE(LagoonFlagSet(600)) << "a new game";
  Goto(450, 95, 16);
  EXPECT_EQ(Var("jSollarTime"), 0) << "the card's own movie still plays";
  Play(2000);
  EXPECT_NE(Var("jSollarTime"), 0) << "planned once it ended";
  EXPECT_TRUE(LagoonFlagSet(600));
  // Later in the game it does not wait again.
  Hold(300, 370);
  ASSERT_EQ(CardIndex(), 1);
  SetVar("jSollarTime", 0);
  Goto(450, 95, 16);
  EXPECT_NE(Var("jSollarTime"), 0);
  // A new game clears the flag.
  SetVar("stackVarsInitialized", 0);
  InitVariablesOnce(Variables());
  EXPECT_FALSE(LagoonFlagSet(600));
}

TEST_F(JungleLagoonAppearanceTest, AnAppearanceIsPlannedOnTheFirstIdlePassComesOnALaterOneAndAPressMovesOn) {
  FarAppearance();
  Goto(450, 95, 16);
  Goto(550, 320, 17);
  Goto(550, 320, 18);  // no wait for a movie here
  SetVar("jSollarTime", 0);
  Play(100);
  const std::int32_t planned = Var("jSollarTime");
  ASSERT_NE(planned, 0);
  EXPECT_EQ(CardIndex(), 18) << "only planned";
  // Ticks of the game's clock: at most 30 s ahead.
  EXPECT_LE(planned - Var("aGameClock"), 30 * 60);
  // It comes at its time: one of the three creatures shows itself.
  while (!AnyPlaying({3, 4, 5})) {
    ASSERT_TRUE(Play(20));
    ASSERT_LE(Var("aGameClock") - planned, 60) << "it came at its time";
  }
  EXPECT_GE(Var("aGameClock"), planned);
  Play(100);  // the watch begins by forgetting earlier presses
  Hold(300, 200);
  EXPECT_EQ(CardIndex(), 19) << "the press moved the player on";
  EXPECT_EQ(Var("jSollars"), 0);
}

TEST_F(JungleLagoonAlertTest, DisturbedWithAPressTheCreaturesFleeAndComeNoMore) {
  FarAppearance();
  Goto(450, 95, 16);
  Goto(550, 320, 17);
  Click(90, 100);  // the disturbance
  ASSERT_TRUE(AnyPlaying({1}));
  Play(100);
  Hold(300, 250);
  EXPECT_EQ(Var("jSollars"), 1);
  EXPECT_EQ(CardIndex(), 18);
  // The next disturbance drives them away for good.
  Click(90, 100);
  Play(3000);
  EXPECT_EQ(Var("jSollars"), 2);
  EXPECT_EQ(CardIndex(), 18);
  SetVar("jSollarTime", 0);
  Play(5000);
  EXPECT_EQ(Var("jSollarTime"), 0) << "no appearance is planned on the first three cards";
  // The fourth card still plans, but nothing shows.
  Goto(550, 320, 19);
  Play(200);
  EXPECT_NE(Var("jSollarTime"), 0);
  SetVar("jSollarTime", 1);
  Play(2000);
  EXPECT_FALSE(AnyPlaying({3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace game

// The Book stack: the boiler's table of changes, and on the sample world the
// laboratory book with the dome's combination on page 14, the bait and the
// trap on the game's clock, the boiler's movies, loops and sounds, the valve
// lever, the sound plug, the chipper and the portal's idle card.
#include <gtest/gtest.h>

#include <array>

#include "book_stack.h"
#include "movies/movie_manager.h"
#include "platform/testing/clock.h"
#include "script/command_list.h"
#include "script/commands.h"
#include "stacks_test_support.h"
#include "state/game_clock.h"

namespace game {
namespace {

// Every row of the boiler's table, by the state before and the part that
// changes; every other change has no movie.
TEST(BoilerTest, EachOfTheSixteenChangesHasItsMovieAndNoOtherHasOne) {
  struct Row {
    int water, heat, grate, what, code, entry;
  };
  const Row rows[] = {{0, 0, 1, 3, 1, 11},  {1, 0, 0, 1, 4, 13},  {0, 0, 0, 3, 8, 9},   {1, 0, 1, 1, 13, 16},
                      {1, 1, 0, 1, 22, 19}, {1, 1, 1, 1, 31, 22}, {0, 0, 0, 1, 32, 10}, {1, 0, 1, 3, 37, 17},
                      {1, 1, 0, 2, 38, 20}, {0, 0, 1, 1, 41, 12}, {1, 0, 0, 3, 44, 14}, {1, 1, 1, 2, 47, 23},
                      {1, 0, 0, 2, 52, 15}, {1, 1, 1, 3, 55, 24}, {1, 0, 1, 2, 61, 18}, {1, 1, 0, 3, 62, 21}};
  for (const Row& row : rows) {
    const auto what = static_cast<std::int16_t>(row.what);
    const int code = BoilerOldState(row.water, row.heat, row.grate) +
                     BoilerNewState(row.water, row.heat, row.grate, what);
    EXPECT_EQ(code, row.code) << row.water << row.heat << row.grate << " changing " << row.what;
    EXPECT_EQ(BoilerTransitionEntry(static_cast<std::int16_t>(code)), row.entry) << code;
  }
  int withMovie = 0;
  for (int state = 0; state < 8; ++state) {
    for (std::int16_t what = 0; what <= 4; ++what) {
      const int w = state >> 2 & 1, h = state >> 1 & 1, g = state & 1;
      const int code = BoilerOldState(w, h, g) + BoilerNewState(w, h, g, what);
      withMovie += BoilerTransitionEntry(static_cast<std::int16_t>(code)) != -1 ? 1 : 0;
    }
  }
  EXPECT_EQ(withMovie, 16);
  // The fire lit on an empty boiler, filling it while hot, no change.
  EXPECT_EQ(BoilerTransitionEntry(static_cast<std::int16_t>(BoilerOldState(0, 0, 0) + BoilerNewState(0, 0, 0, 2))), -1);
  EXPECT_EQ(BoilerTransitionEntry(static_cast<std::int16_t>(BoilerOldState(0, 1, 0) + BoilerNewState(0, 1, 0, 1))), -1);
  EXPECT_EQ(BoilerTransitionEntry(static_cast<std::int16_t>(BoilerOldState(1, 0, 0) + BoilerNewState(1, 0, 0, 0))), -1);
}

class BookStackTest : public test_support::StackPlayTest {
 protected:
  static constexpr int kDeskX = 70, kBoilerX = 190, kTrapX = 310, kChipperX = 430, kPortalX = 550, kDoorY = 190;

  // From the crossroads into the laboratory.
  void GoToLab() {
    GoToCrossroads();
    Click(391, 130);
    ASSERT_TRUE(WaitForCard("bstak", 1));
    Click(515, 160);
    ASSERT_TRUE(WaitForCard("bstak", 4)) << "the laboratory";
  }
  Book& Stack() { return *dynamic_cast<Book*>(Cluster().GetStack()); }
  AMovie* Slot(std::int16_t code) {
    AMovieManager* manager = Cluster().GetMovies().GetManager();
    return manager != nullptr ? manager->FindMovie(code) : nullptr;
  }
  // The tMOV a movie code's slot holds, -1 without one.
  int SlotMovie(std::int16_t code) {
    const AMovie* movie = Slot(code);
    return movie != nullptr ? movie->GetCode() : -1;
  }
  bool IsWhite(std::uint32_t pixel) { return (pixel & 0xF0F0F0) == 0xF0F0F0; }
};

constexpr int kLabNextX = 450, kLabPrevX = 150, kLabPageY = 200;

// The five glyphs on page 14: place k shows strip k's colour with its bar
// at the offset of the combination's k-th slider position from the left.
TEST_F(BookStackTest, TheLabBookTurnsToItsBoundsAndPage14ShowsTheDomeCombination) {
  GoToLab();
  ClickAndWait(kDeskX, kDoorY);
  ASSERT_EQ(CardIndex(), 5) << "the desk";
  ClickAndWait(300, 200);
  ASSERT_EQ(CardIndex(), 9) << "the open book";
  // Each page's marker stands at its own place.
  const auto marker = [this](int page) { return Shown(66 + 22 * page, 60); };
  EXPECT_EQ(Var("bLabPage"), 1);
  const std::uint32_t ink = marker(1);
  ClickAndWait(kLabNextX, kLabPageY);
  EXPECT_EQ(Var("bLabPage"), 2);
  EXPECT_EQ(marker(2), ink);
  EXPECT_NE(marker(1), ink) << "page 2, not page 1";

  const std::int32_t combination = Var("aDomeCombo");
  std::array<int, 5> positions{};
  for (int g = 0, k = 0; g < 25; ++g)
    if ((combination >> (24 - g) & 1) != 0) positions[static_cast<std::size_t>(k++)] = g;
  const std::array<std::uint32_t, 5> colours{0xF80000, 0x00F800, 0x0000F8, 0xF8F800, 0xF800F8};
  const auto expectCombination = [&](const char* how) {
    for (int k = 0; k < 5; ++k) {
      const int left = 240 + 32 * k;
      EXPECT_EQ(Shown(left, 95) & 0xF8F8F8, colours[static_cast<std::size_t>(k)]) << how << ", place " << k;
      int bar = -1;
      for (int x = left; x < left + 32 && bar < 0; ++x)
        if (IsWhite(Shown(x, 95))) bar = x - left;
      EXPECT_EQ(bar, positions[static_cast<std::size_t>(k)] + 2) << how << ", place " << k;
    }
  };
  SetVar("bLabPage", 13);
  ClickAndWait(kLabNextX, kLabPageY);
  ASSERT_EQ(Var("bLabPage"), 14);
  expectCombination("turned forward");
  ClickAndWait(kLabNextX, kLabPageY);
  ClickAndWait(kLabPrevX, kLabPageY);
  ASSERT_EQ(Var("bLabPage"), 14);
  expectCombination("turned back");
  ClickAndWait(300, 370);  // to the desk, and the book opened again on page 14
  ClickAndWait(300, 200);
  ASSERT_EQ(CardIndex(), 9);
  expectCombination("opened");

  SetVar("bLabPage", 22);
  ClickAndWait(kLabNextX, kLabPageY);
  EXPECT_EQ(Var("bLabPage"), 22) << "the last page";
  SetVar("bLabPage", 2);
  ClickAndWait(kLabPrevX, kLabPageY);
  EXPECT_EQ(Var("bLabPage"), 1);
  EXPECT_EQ(CardIndex(), 9);
  ClickAndWait(kLabPrevX, kLabPageY);
  EXPECT_EQ(CardIndex(), 5) << "back from the first page: the desk";
  EXPECT_EQ(Var("bLabPage"), 1);
}

TEST_F(BookStackTest, TheBaitGoesOnThePlateAndTheTrapSpringsOnTheGamesClock) {
  GoToLab();
  ClickAndWait(kTrapX, kDoorY);
  ASSERT_EQ(CardIndex(), 7) << "the trap";
  EXPECT_FALSE(HotspotEnabled("baitPlate"));
  // Bait dropped beside the plate stays in the jar.
  Drag(90, 290, 200, 200);
  EXPECT_EQ(Var("bBait"), 0);
  Drag(90, 290, 310, 290);
  EXPECT_EQ(Var("bBait"), 1);
  EXPECT_TRUE(HotspotEnabled("baitPlate"));
  EXPECT_FALSE(HotspotEnabled("baitJar"));
  // Taken off the plate and let go elsewhere: held, not on the plate.
  Drag(310, 290, 450, 330);
  EXPECT_EQ(Var("bBait"), 0);
  EXPECT_TRUE(HotspotEnabled("baitJar"));
  EXPECT_FALSE(HotspotEnabled("baitPlate"));
  Drag(90, 290, 310, 290);
  ASSERT_EQ(Var("bBait"), 1);

  const std::int32_t before = GameClockNow(Variables());
  ClickAndWait(470, 150);  // set the trap: 10 to 60 seconds from now
  EXPECT_EQ(Var("bYtrap"), 1);
  const std::int32_t due = Var("bYrlakTime");
  EXPECT_GT(due - before, 600);
  EXPECT_LE(due - before, 3600 + 60);
  // Brought nearer: two seconds from now. The trap's card looks while it
  // is idle.
  SetVar("bYrlakTime", GameClockNow(Variables()) + 120);
  Play(1500);
  EXPECT_EQ(Var("bYtrapped"), 0) << "not yet";
  EXPECT_TRUE(WaitForVar("bYtrapped", 1));
  EXPECT_EQ(Var("bYrlak"), 1);
  EXPECT_EQ(Var("bYrlakTime"), 0);
  EXPECT_EQ(Var("bBait"), 0);
  EXPECT_EQ(Var("bYtrap"), 0);

  // The first yrlak's way out (entry 11), and the trap after it (entry 16).
  ClickAndWait(470, 260);
  EXPECT_EQ(Var("bYtrapped"), 0);
  EXPECT_EQ(SlotMovie(11), 531);
  EXPECT_EQ(SlotMovie(12), 536);
  EXPECT_FALSE(reports_.Has("xbFreeYrlak"));

  // A time of 0 never springs, however late.
  SetVar("bYrlakTime", 0);
  Play(1000);
  EXPECT_EQ(Var("bYrlak"), 1);
  // With three caught the trap is not armed, and springing keeps three.
  SetVar("bYrlak", 3);
  SetVar("bBait", 1);
  SetVar("bYrlakTime", 77);
  ClickAndWait(470, 150);
  EXPECT_EQ(Var("bYrlakTime"), 0);
  SetVar("bYrlakTime", GameClockNow(Variables()) - 1);
  Play(200);
  EXPECT_EQ(Var("bYrlak"), 3);
  EXPECT_EQ(Var("bYtrapped"), 1);
}

// The trap's time comes on the program's clock: it springs once the player
// is back at it, however long the player was away in other stacks.
TEST_F(BookStackTest, TheTrapsTimeRunsWhileThePlayerIsInAnotherStack) {
  namespace hooks = platform::test_hooks;
  GoToLab();
  ClickAndWait(kTrapX, kDoorY);
  ASSERT_EQ(CardIndex(), 7) << "the trap";
  Drag(90, 290, 310, 290);
  ASSERT_EQ(Var("bBait"), 1);
  ClickAndWait(470, 150);
  ASSERT_EQ(Var("bYtrap"), 1);
  // Due in twenty seconds; the player goes off through the portal to the
  // Vashks' office and stays there past it.
  SetVar("bYrlakTime", GameClockNow(Variables()) + 20 * 60);
  ClickAndWait(300, 370);
  Click(kPortalX, kDoorY);
  ASSERT_TRUE(WaitForCard("ostak", 1));
  hooks::AdvanceClock(30'000);
  Play(400);
  EXPECT_EQ(Var("bYtrapped"), 0) << "the trap's card is not shown";

  Cluster().Parser().Run(ACommandList(GoStackCommand::ByNumber(5, 49154)), true);
  ASSERT_TRUE(WaitForCard("bstak", 7));
  Play(500);
  EXPECT_EQ(Var("bYtrapped"), 1) << "the time came while the player was away";
  EXPECT_EQ(Var("bYrlak"), 1);
}

// Each button's change shows its own movie (slot 11), the loops follow the
// fire and the grate, and the water chooses the sound set.
TEST_F(BookStackTest, TheBoilersChangesPlayTheirMoviesLoopsAndSounds) {
  GoToLab();
  ClickAndWait(kBoilerX, kDoorY);
  ASSERT_EQ(CardIndex(), 6) << "the boiler";
  struct Step {
    int x;  // the tap, the fire or the grate
    int movie;
    int water, heat, grate;
  };
  SetVar("bBlrWtr", 0);
  SetVar("bHeat", 0);
  SetVar("bBlrGrt", 0);
  // Lit while empty: no movie.
  ClickAndWait(310, 320);
  EXPECT_EQ(SlotMovie(11), -1);
  EXPECT_EQ(Var("bHeat"), 1);
  ClickAndWait(310, 320);
  ASSERT_EQ(Var("bHeat"), 0);
  for (const Step& step : {Step{230, 510, 1, 0, 0}, Step{310, 515, 1, 1, 0}, Step{390, 521, 1, 1, 1},
                           Step{390, 524, 1, 1, 0}, Step{310, 520, 1, 0, 0}, Step{230, 513, 0, 0, 0}}) {
    ClickAndWait(step.x, 320);
    EXPECT_EQ(SlotMovie(11), step.movie);
    EXPECT_EQ(Var("bBlrWtr"), step.water);
    EXPECT_EQ(Var("bHeat"), step.heat);
    EXPECT_EQ(Var("bBlrGrt"), step.grate);
    if (step.movie == 515) {
      EXPECT_EQ(SlotMovie(8), 508) << "water and fire: the fire's loop";
      EXPECT_TRUE(Slot(8)->IsStarted());
    }
    if (step.movie == 521) {
      EXPECT_EQ(SlotMovie(7), 507) << "and the grate: the other loop";
      EXPECT_TRUE(Slot(7)->IsStarted());
    }
  }
  EXPECT_FALSE(Slot(7)->IsStarted()) << "the loops stop with the fire";
  EXPECT_FALSE(Slot(8)->IsStarted());
  // Filled without the crater's sounds: set 4.
  EXPECT_EQ(Book::BoilerSoundSet(), 4);
  EXPECT_FALSE(reports_.Has("xBChangeBoiler"));

  // The sound plug: the card's own set becomes set 3 (the boiler empty).
  ClickAndWait(485, 200);
  const ACard* card = Cluster().GetStack()->GetCard();
  ASSERT_FALSE(card->GetLists().sounds.front().set.soundIds.empty());
  EXPECT_EQ(card->GetLists().sounds.front().set.soundIds.front(), 253);
  EXPECT_EQ(card->GetLists().sounds.front().index, card->GetLists().sounds[2].index);
  EXPECT_EQ(card->GetLists().sounds.front().words, card->GetLists().sounds[2].words) << "the whole set copied";

  // An entry the card's list does not hold is refused and changes nothing.
  ACard* plugged = Cluster().GetStack()->GetCard();
  const SoundEntry before = plugged->GetLists().sounds.front();
  for (const std::int16_t missing : {0, -1, 5, 0x7FFF}) {
    EXPECT_FALSE(plugged->UseSoundEntryAsDefault(missing)) << missing;
    EXPECT_EQ(plugged->GetLists().sounds.front().words, before.words) << missing;
    EXPECT_EQ(plugged->GetLists().sounds.front().index, before.index) << missing;
  }
  EXPECT_FALSE(reports_.Has("xSoundPlug"));
}

TEST_F(BookStackTest, TheValveLeverMovesTwiceInOneDragAndFillsTheBoiler) {
  GoToLab();
  ClickAndWait(kBoilerX, kDoorY);
  ASSERT_EQ(CardIndex(), 6);
  SetVar("bIdVlv", 1);
  SetVar("bBlrArm", 0);
  SetVar("bBlrWtr", 0);
  SetVar("bBlrValve", 1);
  ASSERT_EQ(Var("bValve"), 0);
  // Left and down: to 1 (the boiler fills, heated by the valve), and on
  // to the left in the same drag: 2.
  Drag(110, 140, 40, 220);
  EXPECT_EQ(Var("bValve"), 2);
  EXPECT_EQ(Var("bBlrWtr"), 1);
  EXPECT_EQ(Var("bHeat"), 1);
  // Right: back to 1, which with the arm up empties it.
  SetVar("bBlrArm", 1);
  Drag(110, 140, 200, 140);
  EXPECT_EQ(Var("bValve"), 1);
  EXPECT_EQ(Var("bBlrWtr"), 0);
  EXPECT_EQ(Var("bHeat"), 0);
  // From 1 right and up: 0. Without the valve switch, passing 1 works the
  // grate (the mouse-down point stays the reference: left of it, on to 2).
  Drag(110, 140, 200, 100);
  EXPECT_EQ(Var("bValve"), 0);
  SetVar("bIdVlv", 0);
  SetVar("bBlrSw", 0);
  SetVar("bBlrGrt", 0);
  Drag(110, 140, 100, 150);
  EXPECT_EQ(Var("bValve"), 2);
  EXPECT_EQ(Var("bBlrGrt"), 1);
  EXPECT_EQ(Var("bBlrWtr"), 0) << "the water left alone";
  EXPECT_FALSE(reports_.Has("xValveControl"));
}

TEST_F(BookStackTest, TheChipperPlaysOnlyWhenPulledDownAndThePortalCarriesThePlayerOff) {
  GoToLab();
  ClickAndWait(kChipperX, kDoorY);
  ASSERT_EQ(CardIndex(), 8);
  Drag(300, 150, 300, 140);  // pushed up: nothing
  EXPECT_EQ(SlotMovie(2), 540);
  EXPECT_EQ(Slot(2)->GetTime(), 0);
  Drag(300, 150, 300, 240);
  EXPECT_FALSE(Slot(2)->IsStarted()) << "played, stopped";
  EXPECT_EQ(Slot(2)->GetTime(), 0) << "and rewound";
  EXPECT_FALSE(reports_.Has("xbChipper"));

  ClickAndWait(300, 370);
  Click(kPortalX, kDoorY);
  ASSERT_EQ(CardIndex(), 10);
  ASSERT_EQ(Stack().GetIdleCard1(), 10);
  Play(1500);
  EXPECT_EQ(StackName(), "bstak") << "the portal hums first";
  EXPECT_TRUE(WaitForCard("ostak", 1)) << "the Vashks' office";
}

}  // namespace
}  // namespace game

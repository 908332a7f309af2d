// The stack base on the sample world: the game's variables set once per
// game (with the random combinations' shapes), the stack classes the
// controller makes, the external commands' fallback and argument checks,
// and the automatic save.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <strings.h>

#include "all_stack.h"
#include "cluster/auto_save.h"
#include "cluster/save_load.h"
#include "display/display.h"
#include "dome_stacks.h"
#include "initial_variables.h"
#include "os/os_core.h"
#include "platform/testing/clock.h"
#include "prison_combination.h"
#include "prison_stack.h"
#include "script/command_list.h"
#include "script/commands.h"
#include "stack_utilities.h"
#include "stacks_test_support.h"
#include "state/game_clock.h"

namespace game {
namespace {

using StackBaseTest = test_support::StackPlayTest;

// Every decimal digit of the value lies within low..high, and it has five.
bool FiveDigitsWithin(std::int32_t value, int low, int high) {
  if (value < 10000 || value > 99999) return false;
  for (; value > 0; value /= 10)
    if (value % 10 < low || value % 10 > high) return false;
  return true;
}

TEST_F(StackBaseTest, TheFirstStackOfAGameSetsEveryVariableOnceAndLaterStacksKeepThem) {
  ASSERT_NE(dynamic_cast<All*>(Cluster().GetStack()), nullptr) << "the starting stack is the All stack";
  struct Expected {
    const char* name;
    std::int32_t value;
  };
  // A sample from each initialiser, with the values other than 0.
  for (const Expected& e : {Expected{"stackVarsInitialized", 1},
                            Expected{"VelmorAmbients", 1},
                            Expected{"DoingSetupScreens", 0},
                            Expected{"aDorrelBook", 1},
                            Expected{"aLissanBook", 1},
                            Expected{"aInventory", 1},
                            Expected{"returnStackID", 0},
                            Expected{"bYtrap", 2},
                            Expected{"bLabPage", 1},
                            Expected{"bLabEye", 0},
                            Expected{"gRViewMPos", 1617},
                            Expected{"gRViewPos", 2},
                            Expected{"gLViewMPos", 0},
                            Expected{"ocage", 1},
                            Expected{"oMusicPlayer", 1},
                            Expected{"jIconCorrectOrder", 12068577},
                            Expected{"jGrulkPos", 1},
                            Expected{"NewPos", 0},
                            Expected{"elevbtn3", 0},
                            Expected{"rTamrek", 0},
                            Expected{"tTelescope", 5},
                            Expected{"tGateState", 1},
                            Expected{"theMarble", 0},
                            Expected{"aUserVolume", 0}}) {
    const StateValue value = Variables().GetValue(e.name);
    EXPECT_FALSE(value.IsUnset()) << e.name;
    EXPECT_EQ(value.Get(), e.value) << e.name;
  }
  // Names differing only in case are one variable.
  EXPECT_TRUE(Variables().GetValue("bCombo").IsSameCell(Variables().GetValue("bcombo")));

  // Another stack later in the game sets nothing again.
  SetVar("aDorrelBook", 7);
  GoToCrossroads();
  Click(139, 130);  // the Prison's doorway
  ASSERT_EQ(StackName(), "pstak");
  ASSERT_NE(dynamic_cast<Prison*>(Cluster().GetStack()), nullptr);
  EXPECT_EQ(Var("aDorrelBook"), 7);

  // A game whose flag is 0 is set up afresh by the next stack.
  SetVar("stackVarsInitialized", 0);
  Click(300, 370);  // home to the crossroads
  ASSERT_EQ(StackName(), "astak");
  EXPECT_EQ(Var("aDorrelBook"), 1);
  EXPECT_EQ(Var("stackVarsInitialized"), 1);
}

TEST_F(StackBaseTest, TheCombinationsHaveTheirShapesAcrossSeedsAndASeedGivesTheSameGame) {
  const std::int32_t dome = Var("aDomeCombo");
  const std::int32_t prison = Var("pCorrectOrder");
  const std::int32_t cover = Var("tCorrectOrder");
  for (unsigned seed = 1; seed <= 500; ++seed) {
    std::srand(seed);
    const std::bitset<32> dome(static_cast<std::uint32_t>(DrawDomeCombination()));
    const std::uint32_t bits = static_cast<std::uint32_t>(dome.to_ulong());
    ASSERT_EQ(dome.count(), 5u) << seed;
    EXPECT_EQ(std::bitset<32>(bits & 0x3FE).count(), 2u) << "two of 1-9, seed " << seed;
    EXPECT_EQ(std::bitset<32>(bits & 0x7C00).count(), 2u) << "two of 10-14, seed " << seed;
    EXPECT_EQ(std::bitset<32>(bits & 0xFF8000).count(), 1u) << "one of 15-23, seed " << seed;
    EXPECT_TRUE(FiveDigitsWithin(DrawCoverCombination(), 1, 5)) << seed;
    MakePrisonCombination(Variables());
    EXPECT_TRUE(FiveDigitsWithin(Var("pCorrectOrder"), 1, 3)) << seed;
  }

  // The game as started: its combinations come from its seed alone.
  AStateMgr again;
  SetInitialVariables(again);
  EXPECT_EQ(again.GetValue("aDomeCombo").Get(), dome);
  EXPECT_EQ(again.GetValue("pCorrectOrder").Get(), prison);
  EXPECT_EQ(again.GetValue("tCorrectOrder").Get(), cover);
  SetGameSeedSource([] { return 7u; });
  AStateMgr other;
  SetInitialVariables(other);
  EXPECT_NE(other.GetValue("aDomeCombo").Get() ^ other.GetValue("tCorrectOrder").Get(), dome ^ cover);
}

TEST_F(StackBaseTest, ExternalNamesNoClassKnowsAreReportedAndXFliesTakesAnyCaseAndChecksItsArguments) {
  GoToCrossroads();
  Click(139, 130);
  ASSERT_EQ(StackName(), "pstak");
  auto* stack = dynamic_cast<VelmorStack*>(Cluster().GetStack());
  ASSERT_NE(stack, nullptr);
  // A name no table of the chain holds is reported: here the index of no
  // name at all.
  const std::int16_t words[] = {0};
  stack->ExternalCommand(0x7FFF, 1, words);
  EXPECT_TRUE(reports_.Has("(no name)", "xRoutine not provided."));

  // "xFlies" on the marsh card of "astak", any case: the sprites fly.
  Click(300, 370);
  ASSERT_EQ(StackName(), "astak");
  Click(300, 370);  // back to the entry
  ASSERT_EQ(CardIndex(), 1);
  Click(480, 250);
  Click(300, 150);
  Click(300, 200);
  Click(550, 130);
  ASSERT_EQ(CardIndex(), 6);
  EXPECT_NE(Cluster().GetDisplay()->GetEverglades(), nullptr);

  // Too few words, or an external count that says fewer: reported, nothing
  // runs.
  Cluster().GetDisplay()->ClearEverglades();
  reports_.Clear();
  const std::int16_t flies = Cluster().GetStack()->ExternalNameIndex("xflies");
  ASSERT_GE(flies, 0);
  const std::int16_t shortWords[] = {2, 1};
  Cluster().GetStack()->ExternalCommand(flies, 2, shortWords);
  const std::int16_t saysOne[] = {1, 1, 5};
  Cluster().GetStack()->ExternalCommand(flies, 3, saysOne);
  EXPECT_EQ(Cluster().GetDisplay()->GetEverglades(), nullptr);
  EXPECT_EQ(reports_.reports().size(), 2u);
  EXPECT_TRUE(reports_.Has("xFlies", "lacks its arguments"));
}

TEST_F(StackBaseTest, AutosaveWritesTheCardBeingLeftAndNeverTheFirstCardOfAStack) {
  const FileSpec file(kAutoSaveName);
  SaveLoad reader(ParseProgramVersion("1.0.0"));
  SavedGame saved;
  SetAutoSaveEnabled(true);
  SetVar("doorOpen", 1);
  Click(300, 150);  // the open door: to the hall
  SetAutoSaveEnabled(false);
  ASSERT_EQ(CardIndex(), 2);
  ASSERT_EQ(reader.Read(file, &saved), SaveLoad::LoadResult::kLoaded);
  EXPECT_EQ(saved.state->GetValue("CurrentCardID").Get(), 1) << "the game as it stood on the card left";
  EXPECT_EQ(saved.state->GetValue("stackVarsInitialized").Get(), 1);
  EXPECT_TRUE(files_.HostExists("overlay/AutoSave.vlm") || files_.HostExists("overlay/AutoSave.VLM"));
}

// A save that cannot be written is reported, leaves the earlier save whole
// and the card changes all the same: "undo" then takes the game back to the
// card that save was made on.
TEST_F(StackBaseTest, AFailedAutosaveIsReportedAndLeavesTheEarlierSaveWhole) {
  SetAutoSaveEnabled(true);
  SetVar("doorOpen", 1);
  Click(300, 150);  // to the hall: the entry card saved
  ASSERT_EQ(CardIndex(), 2);
  std::filesystem::path saved;
  for (const auto& entry : std::filesystem::directory_iterator(files_.Host("overlay")))
    if (strcasecmp(entry.path().filename().c_str(), kAutoSaveName) == 0) saved = entry.path();
  ASSERT_FALSE(saved.empty()) << "the first automatic save";
  const auto bytesOf = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string earlier = bytesOf(saved);
  ASSERT_FALSE(earlier.empty());

  // Where the save is written before it replaces the old one, a folder
  // that no file can be made over.
  const std::filesystem::path blocked = saved.string() + ".saving";
  std::filesystem::create_directories(blocked / "inside");
  reports_.Clear();
  Click(300, 150);  // on to the tower: the hall's save fails
  SetAutoSaveEnabled(false);
  std::filesystem::remove_all(blocked);
  ASSERT_EQ(CardIndex(), 3) << "the card change goes on";
  EXPECT_TRUE(reports_.Has("SaveAutomatically", "the automatic save failed"));
  ASSERT_TRUE(std::filesystem::exists(saved)) << "the earlier save was thrown away";
  EXPECT_EQ(bytesOf(saved), earlier) << "the earlier save was changed";

  // The console's "undo": back to the entry card, as that save holds it.
  SetVar("doorOpen", 0);
  EXPECT_EQ(LoadAutomaticSave(), 0);
  Play(400);
  WaitForScripts();
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Var("doorOpen"), 1);
}

// Timers kept on the game's own clock: a loaded game's clock goes on from
// its saved value whatever the process clock says, and due times compare
// across the 32-bit count's wrap.
TEST_F(StackBaseTest, TheGamesClockGoesOnFromItsSavedValueAndTimersSurviveItsWrap) {
  namespace hooks = platform::test_hooks;
  const std::int32_t start = GameClockNow(Variables());
  hooks::AdvanceClock(1000);
  EXPECT_EQ(GameClockNow(Variables()), start + 60) << "60ths of a second";
  const std::int32_t due = GameTimeAfter(GameClockNow(Variables()), 600);

  // The game saved and loaded much later, by a process up for days.
  AStateMgr loaded;
  loaded.GetValue(kGameClockVariable).Set(Variables().GetValue(kGameClockVariable).Get());
  hooks::AdvanceClock(400'000'000);
  EXPECT_FALSE(IsGameTimeDue(due, GameClockNow(loaded))) << "not at once";
  hooks::AdvanceClock(9990);
  EXPECT_FALSE(IsGameTimeDue(due, GameClockNow(loaded)));
  hooks::AdvanceClock(20);
  EXPECT_TRUE(IsGameTimeDue(due, GameClockNow(loaded))) << "ten seconds of the game later";

  constexpr std::int32_t kLast = 0x7FFFFFFF;
  EXPECT_TRUE(IsGameTimeDue(kLast - 5, GameTimeAfter(kLast, 10)));
  EXPECT_FALSE(IsGameTimeDue(GameTimeAfter(kLast, 10), kLast - 5));
}

// The clock runs on the program's clock whatever stack or card is shown:
// a stack made on the way loses none of the time spent before it.
TEST_F(StackBaseTest, TheGamesClockRunsThroughEveryStackTheGameGoesTo) {
  namespace hooks = platform::test_hooks;
  struct Stop {
    std::int16_t stack;
    std::int32_t card;  // global id
    const char* name;
  };
  const std::int32_t start = GameClockNow(Variables());
  const std::uint32_t started = osGetTime();
  for (const Stop& stop : {Stop{5, 5001, "bstak"}, Stop{1, 11894, "ostak"}, Stop{3, 3001, "rstak"},
                           Stop{2, 2001, "pstak"}, Stop{8, 1001, "astak"}}) {
    Cluster().Parser().Run(ACommandList(GoStackCommand::ByNumber(stop.stack, stop.card)), true);
    Play(400);
    ASSERT_EQ(StackName(), stop.name);
    hooks::AdvanceClock(10'000);
  }
  const auto elapsed = static_cast<std::int32_t>(std::uint64_t{osGetTime() - started} * 60 / 1000);
  EXPECT_GE(GameClockNow(Variables()) - start, elapsed - 1);
  EXPECT_LE(GameClockNow(Variables()) - start, elapsed + 1);
}

// The clock is the game's own: reading it is no change of the player's, so
// a game only looked at asks for no save. A save takes the clock as it
// stands at the save, and the loaded game goes on from there.
TEST_F(StackBaseTest, TheClockMarksNoChangeAndASaveHoldsItsTimeAtTheSave) {
  namespace hooks = platform::test_hooks;
  GameClockNow(Variables());
  Controller().SetGameChanged(0);
  for (int i = 0; i < 5; ++i) {
    hooks::AdvanceClock(1000);
    GameClockNow(Variables());
  }
  Play(400);
  EXPECT_EQ(Controller().IsGameChanged(), 0);

  hooks::AdvanceClock(30'000);  // no timer looks meanwhile
  const std::int32_t atSave = GameClockNow(Variables());
  const std::int32_t lastRead = Variables().GetValue(kGameClockVariable).Get();
  hooks::AdvanceClock(20'000);
  const FileSpec file("clock.vlm");
  ASSERT_EQ(SaveLoad().Save(file, 0), SaveLoad::kSaved);
  SaveLoad reader(ParseProgramVersion("1.0.0"));
  SavedGame saved;
  ASSERT_EQ(reader.Read(file, &saved), SaveLoad::LoadResult::kLoaded);
  EXPECT_EQ(lastRead, atSave);
  EXPECT_GE(saved.state->GetValue(kGameClockVariable).Get(), atSave + 20 * 60 - 1) << "the time at the save";
  EXPECT_LE(saved.state->GetValue(kGameClockVariable).Get(), atSave + 20 * 60 + 1);

  hooks::AdvanceClock(100'000);
  ASSERT_EQ(SaveLoad().Load(file), 0);
  Play(400);
  const std::int32_t loaded = saved.state->GetValue(kGameClockVariable).Get();
  EXPECT_GE(GameClockNow(Variables()) - loaded, 0) << "the time between save and load is not the game's";
  EXPECT_LE(GameClockNow(Variables()) - loaded, 60);
}

// Card resource names are refused, never cut or written past their
// buffer; without a card none is made.
TEST_F(StackBaseTest, CardResourceNamesThatDoNotFitAreRefused) {
  char buffer[kCardNameBuffer];
  EXPECT_STREQ(CardSoundNameFor(7, "aPage2", buffer, sizeof buffer), "7_aPage2_1");
  EXPECT_STREQ(CardResourceNameFor(-1, "jsliders.190", buffer, sizeof buffer), "65535_jsliders.190");
  const std::string longName(61, 'x');  // one more than "42_" and the zero leave room for
  EXPECT_EQ(CardResourceNameFor(42, longName.c_str(), buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "");
  char small[8];
  EXPECT_EQ(CardSoundNameFor(42, "aBig", small, sizeof small), nullptr);
  EXPECT_STREQ(CardSoundNameFor(42, "a", small, sizeof small), "42_a_1");
  EXPECT_EQ(CardResourceNameFor(42, nullptr, buffer, sizeof buffer), nullptr);
  EXPECT_EQ(CardResourceNameFor(0, "a", buffer, sizeof buffer), nullptr) << "no card";
  // On the entry card, a sound it does not have.
  EXPECT_EQ(FindCardSound("aBigTic"), -1);
  EXPECT_EQ(CardResourceNameString("door"), "1_door");
}

// The stack's idle cards come from its remap; an ID it lacks gives no card,
// and the first start's go-to-card is refused rather than sent to -1.
TEST_F(StackBaseTest, AGlobalIDTheRemapLacksNeverBecomesACard) {
  auto* stack = dynamic_cast<All*>(Cluster().GetStack());
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(stack->GetIdleCard(), 24);
  EXPECT_EQ(stack->IdleCardOf(999999), -1);
  GoToCrossroads();
  Click(139, 130);
  ASSERT_EQ(StackName(), "pstak");
  EXPECT_EQ(dynamic_cast<VelmorStack*>(Cluster().GetStack())->IdleCardOf(7940), -1);
}

}  // namespace
}  // namespace game

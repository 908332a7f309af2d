// The script language, opcode by opcode: each list is read from the word
// encoding and run inline, and what reached the stack, display, sounds and
// movies is compared with what the opcode means; variable opcodes are
// checked on the real state manager.
#include <gtest/gtest.h>

#include "card_records.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "state/game_changed.h"
#include "state/state_mgr.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"

namespace game {
namespace {

using test_support::RecordingServices;
using test_support::ReportRecorder;

// Each test gets a fresh RecordingServices with two names in each of the variable, stack and
// hotspot lists, plus small card lists that the indexed opcodes look entries up in. Its log
// records every call that a command makes.
class CommandTableTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services_ = std::make_unique<RecordingServices>();
    // Tests rely on these positions: variable 0 is doorOpen and 1 is count, stack 0 is astak and 1
    // is bstak, and hotspot 1 is path.
    services_->AddNames(NameListKind::kVariables, {"doorOpen", "count"});
    services_->AddNames(NameListKind::kStacks, {"astak", "bstak"});
    services_->AddNames(NameListKind::kHotspots, {"door", "path"});
    SoundSet set;
    set.soundIds = {201, 202};
    set.fadeFlags = 1;
    set.loop = 1;
    set.volumeScale = 256;
    set.hold = 0;
    set.volumes = {100, 50};
    set.balances = {0, 10};
    set.reservedPerSound = {0, 0};
    RecordingServices& s = *services_;
    // The expected strings for opcodes 39, 41, 43, 44 and 46 come from these entries, which are
    // looked up by their first field; for example, picture 2 supplies opcode 39's rect 10 20 30
    // 40.
    s.lists.pictures = {{1, 101, {0, 0, 608, 392}}, {2, 102, {10, 20, 30, 40}}};
    s.lists.movies = {{1, {301, 7, 10, 20, 0, 60, -1, 1, 200, 1}}};
    s.lists.sounds = {{1, set, SoundSetToWords(set)}};
    s.lists.switches = {{1, 1, 0x8001}, {2, 0, 4}};
    s.lists.waters = {{1, 401, 0}};
  }
  void TearDown() override {
    services_.reset();
    EngineTest::TearDown();
  }

  // Runs the script inline and answers the log.
  std::string Run(const worldw::Script& script) {
    // Clearing first means each answer holds only the calls made by this script.
    services_->log.clear();
    // The script goes through the real word encoding and MakeCommandList, so reading is tested
    // along with running; a failed build is flagged, but whatever list came out still runs.
    const MadeList made = MakeCommandList(worldw::EncodeScript(script));
    EXPECT_TRUE(made.result) << made.result.error();
    services_->Parser().Run(made.list, false);
    return services_->LogText();
  }
  std::string RunOne(std::int16_t opcode, std::vector<std::int16_t> arguments) {
    return Run({worldw::SimpleCommand(opcode, std::move(arguments))});
  }
  // Reads go through the real state manager by name; the variable test reads COUNT after writing
  // count, which shows that lookups ignore case.
  StateValue Variable(const char* name) { return services_->Variables().GetValue(name); }

  std::unique_ptr<RecordingServices> services_;
};

TEST_F(CommandTableTest, EachOpcodeReachesWhatItMeans) {
  struct Case {
    std::int16_t opcode;
    std::vector<std::int16_t> arguments;
    const char* expected;
  };
  // Each row runs one opcode alone and compares the whole log, where "" means the opcode reached
  // no service. Cursor 9000 clears instead of setting, and opcode 18 with one argument fills in
  // the full card rect. Index rows with no entry (39 {3}, 43 {9}, 47 {2, 80}) log nothing, and
  // ExternalCommand's log lists the count of the remaining arguments before them.
  const Case cases[] = {
      {0, {101}, "DrawBitmap 101"},
      {1, {102, 1, 2, 3, 4}, "DrawBitmapRect 102 1 2 3 4"},
      {5, {301, 7, 10, 20, 0, 60, -1, 1, 200, 1}, "SetUpMovie 301 7 10 20 0 60 0 1 200 1"},
      {6, {103, 0, 0, 10, 10, 5, 5, 15, 15, 1, 3, 8}, "ScrollBitmap 103 0 0 10 10 5 5 15 15 1 3 8 1 0"},
      {6, {103, 0, 0, 10, 10, 5, 5, 15, 15, 0, 8, 3}, "ScrollBitmap 103 0 0 10 10 5 5 15 15 -1 8 3 0 0"},
      {9, {7}, "EnableHotspot 7"},
      {10, {-1}, "DisableHotspot 65535"},
      {13, {9000}, "CursorClear"},
      {13, {2002}, "CursorSet 2002"},
      {14, {0}, ""},
      {17, {2, 10, 20}, "ExternalCommand 2 2 10 20"},
      {17, {3}, "ExternalCommand 3 0"},
      {18, {16}, "QueueEffect 16 0 0 608 392"},
      {18, {1, 5, 6, 7, 8}, "QueueEffect 1 5 6 7 8"},
      {19, {}, "RefreshCard"},
      {20, {}, "LockUpdate"},
      {21, {}, "UnlockUpdate"},
      {26, {}, "CloseAllMovies"},
      {28, {7}, "HideMovie 7"},
      {29, {}, "HideAllMovies"},
      {30, {7, 2}, "SetMovieRate 7 2"},
      {31, {7}, "ShowMovie 7"},
      {32, {7}, "PlayMovieToEnd 7"},
      {33, {7}, "PlayMovie 7"},
      {34, {7}, "StopMovie 7"},
      {35, {401}, "MakeWater 401 0"},
      {36, {1, 2, 3}, ""},
      {37, {}, "StopBackground 1"},
      {38, {7, 1, 2, 2, 5}, "SetMovieCue 7 65538 1"},
      {39, {2}, "DrawBitmapRect 102 10 20 30 40"},
      {39, {3}, ""},
      {40, {1}, "PlaySoundSet 2 256"},
      {41, {1}, "SetUpMovie 301 7 10 20 0 60 0 1 200 1; OpenAndPlayMovie 7"},
      {42, {}, ""},
      {43, {1}, "EnableHotspot 32769"},
      {43, {2}, "DisableHotspot 4"},
      {43, {9}, ""},
      {44, {1}, "MakeWater 401 0"},
      {46, {1}, "SetUpMovie 301 7 10 20 0 60 0 1 200 1"},
      {47, {1, 80}, "PlaySoundSet 2 80"},
      {47, {2, 80}, ""},
  };
  for (const Case& c : cases) {
    // A fresh recorder for each row ties any report to that row's opcode.
    ReportRecorder reports;
    EXPECT_EQ(RunOne(c.opcode, c.arguments), c.expected) << "opcode " << c.opcode;
    // Every row is expected to run without a report, so none of these argument counts is short; on
    // a failure, the first message is printed.
    EXPECT_EQ(reports.reports().size(), 0u)
        << "opcode " << c.opcode << ": " << (reports.reports().empty() ? "" : reports.reports()[0].message);
  }
}

TEST_F(CommandTableTest, CommandClassesReachWhatTheyMean) {
  SoundSet set;
  set.soundIds = {5};
  set.volumes = {6};
  set.balances = {7};
  set.reservedPerSound = {0};
  set.volumeScale = 90;
  // RemapIDToIndex maps global ID 65538 to card 3, which gives GoStack's second step a card to
  // load.
  services_->remap = {{65538, 3}};
  struct Case {
    worldw::ScriptCommand command;
    const char* expected;
  };
  const Case cases[] = {
      {worldw::GotoCommand(4), "LoadCard 4"},
      {worldw::GotoCommand(0), "LoadCard 0"},
      {worldw::BackgroundSoundCommand(set), "PlaySoundSet 1 90"},
      {worldw::ForegroundSoundCommand(9, 100, true), "PlayForeground 9 100 1"},
      {worldw::StopSoundsCommand(0), "StopAllSounds"},
      {worldw::StopSoundsCommand(1), "StopForeground"},
      {worldw::StopSoundsCommand(2), "StopBackground 0"},
      {worldw::StopSoundsCommand(3), ""},
      {worldw::GoStackCommand(1, 65538), "LoadStack bstak; LoadCard 3"},
  };
  // Run clears the log for each row; StopSounds 3 matches no case in StopSoundCommand::Run and
  // logs nothing.
  for (const Case& c : cases) EXPECT_EQ(Run({c.command}), c.expected);
  // The last set played equals the set given, so the background command passes its set on whole,
  // including volumeScale 90.
  EXPECT_EQ(services_->soundSets.back(), set);
}

TEST_F(CommandTableTest, VariableOpcodesChangeTheState) {
  Run({worldw::SimpleCommand(7, {1, 5})});
  EXPECT_EQ(Variable("count").Get(), 5);
  // Starting from 5, opcode 24 adds 3 to make 8, then opcode 25 subtracts 10 to make -2.
  Run({worldw::SimpleCommand(24, {1, 3}), worldw::SimpleCommand(25, {1, 10})});
  EXPECT_EQ(Variable("COUNT").Get(), -2);
  Run({worldw::SimpleCommand(24, {0, 3})});
  EXPECT_TRUE(Variable("doorOpen").IsUnset()) << "adding to an unset variable leaves it unset";
  ReportRecorder reports;
  Run({worldw::SimpleCommand(7, {9, 1})});
  // Index 9 is past both variable names, so the set is reported and does nothing.
  EXPECT_TRUE(reports.Has("SimpleCommand::Run", "no variable name")) << "index 9 names no variable";
}

TEST_F(CommandTableTest, VariableOpcodesAfterACardChangeInTheSameListAskForTheNamesAgain) {
  // A variable opcode keeps the names it found while only quick commands
  // run; going to a card is not one, and here it leaves no stack.
  services_->onLoadCard = [this](std::int16_t) { services_->hasStack = false; };
  ReportRecorder reports;
  // The first set writes doorOpen = 1 before the card load; after the load there is no stack, so
  // the second set finds no name and only reports.
  Run({worldw::SimpleCommand(7, {0, 1}), worldw::GotoCommand(5), worldw::SimpleCommand(7, {0, 2})});
  EXPECT_EQ(Variable("doorOpen").Get(), 1);
  EXPECT_TRUE(reports.Has("SimpleCommand::Run", "no variable name")) << "no stack, no variable names";
  // Other names in the same list object: the same index is another variable.
  services_->hasStack = true;
  // Swapping contents keeps the same list object but puts lever at index 0.
  services_->onLoadCard = [this](std::int16_t) {
    ANameList other;
    other.Add("lever");
    services_->Names(NameListKind::kVariables).Swap(other);
  };
  // Index 0 names doorOpen before the card change and lever after it, so a name found before a
  // non-quick command must be looked up again.
  Run({worldw::SimpleCommand(7, {0, 3}), worldw::GotoCommand(5), worldw::SimpleCommand(7, {0, 4})});
  EXPECT_EQ(Variable("doorOpen").Get(), 3);
  EXPECT_EQ(Variable("lever").Get(), 4);
}

TEST_F(CommandTableTest, CaseChoosesByValueThenDefault) {
  const auto script = [](std::int16_t variable) {
    // The cases are value 1, a default, value 2, then a second default that is never reached,
    // because the first default always wins.
    return worldw::Script{worldw::CaseCommand(
        variable, {{1, {worldw::SimpleCommand(0, {1})}},
                   {-1, {worldw::SimpleCommand(0, {-1})}},
                   {2, {worldw::SimpleCommand(0, {2})}},
                   {-1, {worldw::SimpleCommand(0, {99})}}})};
  };
  EXPECT_EQ(Run(script(0)), "DrawBitmap -1") << "unset: the first default case";
  Variable("doorOpen").Set(2);
  EXPECT_EQ(Run(script(0)), "DrawBitmap 2");
  Variable("doorOpen").Set(-1);
  EXPECT_EQ(Run(script(0)), "DrawBitmap -1") << "-1 matches the case of value -1 by value";
  // The full value 0x10001 is compared with each case, so its low half of 1 does not match case 1,
  // and the default runs.
  Variable("doorOpen").Set(0x10001);
  EXPECT_EQ(Run(script(0)), "DrawBitmap -1") << "no value compares in 16 bits only";
  EXPECT_EQ(Run({worldw::CaseCommand(0, {{5, {worldw::SimpleCommand(0, {5})}}})}), "") << "no match, no default";
  EXPECT_EQ(Run({worldw::CaseCommand(0, {})}), "");
  EXPECT_TRUE(services_->Variables().HasVariable("doorOpen"));
}

TEST_F(CommandTableTest, AVolumeScaleArgumentLeavesTheStoredSetAlone) {
  // The scale 80 reaches the played set, while the stored entry keeps 256; opcode 40 then plays
  // the stored set unchanged.
  RunOne(47, {1, 80});
  EXPECT_EQ(services_->soundSets.back().volumeScale, 80);
  EXPECT_EQ(services_->lists.sounds[0].set.volumeScale, 256);
  RunOne(40, {1});
  EXPECT_EQ(services_->soundSets.back(), services_->lists.sounds[0].set);
  // Both sound opcodes above count as activating sounds.
  EXPECT_EQ(services_->soundActivated, 2);
  RunOne(39, {5});
  EXPECT_EQ(services_->pictureActivated, 1) << "the flag is set even without the entry";
}

// Opcode 45 needs a hovered hotspot whose name is in the zip list; hotspot 1 is "path", mapped to
// card 12, and the jump queues a full-card effect before loading.
TEST_F(CommandTableTest, ZipJumpGoesToTheZipListsCard) {
  services_->zipList = {{"path", 12}};
  EXPECT_EQ(RunOne(45, {}), "") << "no hovered hotspot";
  services_->hoveredHotspot = 0;
  EXPECT_EQ(RunOne(45, {}), "") << "door is not in the zip list";
  services_->hoveredHotspot = 1;
  EXPECT_EQ(RunOne(45, {}), "QueueEffect 16 0 0 608 392; LoadCard 12");
}

// With no card, the card-list opcodes find no entries and log nothing; with no stack, GoStack by
// name and a variable set each report exactly once.
TEST_F(CommandTableTest, NoCardNoStackNoEntry) {
  services_->hasCard = false;
  for (std::int16_t opcode : {39, 40, 41, 43, 44, 46}) EXPECT_EQ(RunOne(opcode, {1}), "") << opcode;
  services_->hasStack = false;
  ReportRecorder reports;
  EXPECT_EQ(Run({worldw::GoStackCommand(0, 1)}), "");
  EXPECT_EQ(RunOne(7, {0, 1}), "");
  EXPECT_EQ(reports.reports().size(), 2u);
}

// Each row logs nothing and makes exactly one report from SimpleCommand::Run, whose code is the
// opcode; 1 {5, 0, 0, 1} has four arguments where five are needed.
TEST_F(CommandTableTest, UnimplementedAndShortCommandsAreReportedAndDoNothing) {
  struct Case {
    std::int16_t opcode;
    std::vector<std::int16_t> arguments;
    const char* message;
  };
  const Case cases[] = {
      {11, {}, "Unimplemented command!"}, {15, {}, "Unimplemented command!"}, {22, {1}, "Unimplemented command!"},
      {48, {}, "Unimplemented command!"}, {-3, {}, "Unimplemented command!"}, {0, {}, "needs 1 arguments"},
      {1, {5, 0, 0, 1}, "needs 5"},       {5, {1, 2}, "needs 10"},             {6, {1}, "needs 12"},
      {17, {}, "needs 1"},                {38, {1, 2, 3, 4}, "needs 5"},      {47, {1}, "needs 2"},
  };
  for (const Case& c : cases) {
    ReportRecorder reports;
    EXPECT_EQ(RunOne(c.opcode, c.arguments), "") << c.opcode;
    ASSERT_EQ(reports.reports().size(), 1u) << c.opcode;
    EXPECT_EQ(reports.reports()[0].place, "SimpleCommand::Run");
    EXPECT_EQ(reports.reports()[0].code, c.opcode);
    EXPECT_NE(reports.reports()[0].message.find(c.message), std::string::npos) << reports.reports()[0].message;
  }
  // Simple commands made by code with the opcodes of the command classes.
  for (std::int16_t opcode : {2, 3, 4, 8, 12, 27}) {
    ReportRecorder reports;
    SimpleCommand(opcode, {1, 2, 3}).Run(*services_);
    EXPECT_TRUE(reports.Has("SimpleCommand::Run", "Unimplemented command!")) << opcode;
  }
}

// Fixed-layout commands with too few arguments make no command: the list
// stops there (a null command), and reading goes on in step.
TEST_F(CommandTableTest, ShortFixedLayoutsMakeNullCommandsWithoutShiftingTheStream) {
  // With the fixed-layout opcode left short in the middle, reading still consumes exactly the
  // encoded words (two bytes per word) and keeps a null at index 1, and the third command reads
  // its own argument.
  for (std::int16_t opcode : {2, 3, 4, 12, 27}) {
    ReportRecorder reports;
    const worldw::Bytes bytes = worldw::EncodeScript(
        {worldw::SimpleCommand(0, {1}), worldw::SimpleCommand(opcode, {}), worldw::SimpleCommand(0, {2})});
    const MadeList made = MakeCommandList(bytes);
    ASSERT_TRUE(made.result) << opcode;
    EXPECT_EQ(made.wordsUsed * 2, bytes.size()) << opcode;
    ASSERT_EQ(made.list.Count(), 3u) << opcode;
    EXPECT_EQ(made.list.GetAt(1), nullptr) << opcode;
    ASSERT_NE(made.list.GetAt(2), nullptr) << opcode;
    EXPECT_EQ(static_cast<SimpleCommand*>(made.list.GetAt(2))->arguments(), (std::vector<std::int16_t>{2})) << opcode;
    EXPECT_TRUE(reports.Has("MakeCommand", "could not create command")) << opcode;
    services_->log.clear();
    services_->Parser().Run(made.list, false);
    EXPECT_EQ(services_->LogText(), "DrawBitmap 1") << "the list stops at the null command";
  }
}

// RemapIDToIndex finds no card for 4444, so only the stack load is logged; a nonzero
// loadStackResult stops before any card; a negative card index logs nothing.
TEST_F(CommandTableTest, AnUnknownCardIdLoadsNoCard) {
  services_->remap = {{1001, 1}};
  ReportRecorder reports;
  EXPECT_EQ(Run({worldw::GoStackCommand(0, 4444)}), "LoadStack astak");
  EXPECT_TRUE(reports.Has("GoStackCommand::Run", "no card of that ID"));
  services_->loadStackResult = 2;
  EXPECT_EQ(Run({worldw::GoStackCommand(0, 1001)}), "LoadStack astak") << "no card when the stack did not load";
  EXPECT_EQ(Run({worldw::GotoCommand(-1)}), "");
}

// The clone keeps byNumber_, so it logs LoadStackByNumber rather than a name lookup.
TEST_F(CommandTableTest, ClonedGoStackKeepsHowItNamesTheStack) {
  services_->remap = {{77, 2}};
  const std::unique_ptr<ACommand> clone = GoStackCommand::ByNumber(1, 77)->Clone();
  clone->Run(*services_);
  EXPECT_EQ(services_->LogText(), "LoadStackByNumber 1; LoadCard 2");
}

// The nested refresh is reported instead of run, so refreshes stays at 1; once the outer refresh
// has ended, the next one runs normally.
TEST_F(CommandTableTest, RefreshInsideALoadScriptDoesNotRecurse) {
  ReportRecorder reports;
  int refreshes = 0;
  // Refreshing runs the card's load scripts, and this load script refreshes.
  services_->onRefresh = [&] {
    ++refreshes;
    services_->Parser().Run(MakeCommandListFromWords({1, 19, 0}), false);
  };
  RunOne(19, {});
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(reports.Has("SimpleCommand::Run", "refresh"));
  RunOne(19, {});
  EXPECT_EQ(refreshes, 2) << "a later refresh runs again";
}

TEST_F(CommandTableTest, ACueCarriesAOneArgumentCommand) {
  // The last two arguments, 2 and 5, become the one-argument command kept in the cue, and running
  // the cue later loads card 5.
  RunOne(38, {7, 0, 600, 2, 5});
  ASSERT_NE(services_->lastCue, nullptr);
  services_->log.clear();
  services_->lastCue->Run(*services_);
  EXPECT_EQ(services_->LogText(), "LoadCard 5");
}

TEST_F(CommandTableTest, CleanGameClearsTheChangedMark) {
  std::vector<int> marks;
  // The hook records every changed mark: the clean-game command sets 0, then the variable set
  // marks 1.
  SetGameChangedHook([](int changed, void* user) { static_cast<std::vector<int>*>(user)->push_back(changed); },
                     &marks);
  // The clean-game command is made by code rather than read from words, so the list is built
  // around it directly.
  services_->Parser().Run(ACommandList(std::make_unique<CleanGameCommand>()), false);
  RunOne(7, {0, 1});
  SetGameChangedHook(nullptr, nullptr);
  EXPECT_EQ(marks, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace game

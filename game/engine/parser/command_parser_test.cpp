// The command parser on the manual clock: inline and queued runs, yields
// past the slice, sleeping, failures inside commands, and aborts from the
// parser thread and from the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "parser/command_parser.h"
#include "parser/script_waits.h"
#include "platform/testing/clock.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "state/game_changed.h"
#include "state/state_mgr.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"
#include "utilities/blocking_media.h"
#include "utilities/game_media.h"

namespace game {
namespace {

using test_support::RecordingServices;
using test_support::ReportRecorder;

// A command that runs a test's code.
class CodeCommand : public ACommand {
 public:
  explicit CodeCommand(std::function<void()> body, RunCost cost = RunCost::kMayTakeTime)
      : body_(std::move(body)), cost_(cost) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<CodeCommand>(body_, cost_); }
  RunCost Run(ScriptServices&) override {
    body_();
    return cost_;
  }

 private:
  std::function<void()> body_;
  RunCost cost_;
};

// One command from its words (opcode, argument count, arguments).
std::unique_ptr<ACommand> OneCommand(std::initializer_list<std::int16_t> words) {
  return MakeCommandFromWords(std::span<const std::int16_t>(words.begin(), words.size()));
}

class CommandParserTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    services_ = std::make_unique<RecordingServices>();
  }
  void TearDown() override {
    services_.reset();
    EngineTest::TearDown();
  }

  ACommandParser& parser() { return services_->Parser(); }

  ACommandList Code(std::initializer_list<std::function<void()>> bodies) {
    ACommandList list;
    for (const auto& body : bodies) list.Append(std::make_unique<CodeCommand>(body));
    return list;
  }
  std::function<void()> Note(const std::string& text) {
    return [this, text] { log_.push_back(text); };
  }

  // Gives the parser turns from the main thread, moving the clock on by
  // stepMs each time, until nothing is pending; the turns taken.
  int DriveUntilIdle(std::uint32_t stepMs = 0, int maxTurns = 10000) {
    int turns = 0;
    while (parser().GetPendingCount() > 0 && turns < maxTurns) {
      platform::test_hooks::AdvanceClock(stepMs);
      osSleep(0);
      ++turns;
    }
    return turns;
  }

  // The variable's value, or "unset".
  std::string Variable(const char* name) {
    const StateValue value = services_->Variables().GetValue(name);
    return value.IsUnset() ? "unset" : std::to_string(value.Get());
  }
  void UseVariableNames(std::initializer_list<const char*> names) {
    ANameList replacement;
    for (const char* name : names) replacement.Add(name);
    services_->Names(NameListKind::kVariables).Swap(replacement);
  }

  std::unique_ptr<RecordingServices> services_;
  std::vector<std::string> log_;
};

TEST_F(CommandParserTest, AnEmptyListRunsNothingAndWakesNoThread) {
  EXPECT_EQ(parser().Run(ACommandList(), true), ACommandParser::kOk);
  EXPECT_EQ(parser().GetPendingCount(), 0);
  EXPECT_EQ(parser().Run(ACommandList(), false), ACommandParser::kOk);
}

TEST_F(CommandParserTest, InlineRunsOnTheCallingThread) {
  OsThread* ranOn = nullptr;
  EXPECT_EQ(parser().Run(Code({[&] { ranOn = osGetCurrentThread(); }}), false), ACommandParser::kOk);
  EXPECT_EQ(ranOn, osGetMainThread());
  EXPECT_EQ(parser().GetPendingCount(), 0);
}

TEST_F(CommandParserTest, QueuedListsRunInOrderOnTheParserThread) {
  OsThread* ranOn = nullptr;
  std::vector<std::int16_t> pending;
  const auto sample = [&] {
    if (pending.empty() || pending.back() != parser().GetPendingCount()) pending.push_back(parser().GetPendingCount());
  };
  parser().Run(Code({Note("a1"), [&] { ranOn = osGetCurrentThread(); }, [&] { parser().Sleep(5); }, Note("a2")}),
               true);
  parser().Run(Code({Note("b"), [&] { parser().Sleep(5); }}), true);
  sample();
  EXPECT_TRUE(log_.empty()) << "queued lists wait for the parser's turn";
  while (parser().GetPendingCount() > 0) {
    platform::test_hooks::AdvanceClock(1);
    osSleep(0);
    sample();
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"a1", "a2", "b"}));
  EXPECT_NE(ranOn, osGetMainThread());
  EXPECT_EQ(pending, (std::vector<std::int16_t>{2, 1, 0}));
}

TEST_F(CommandParserTest, ACommandThatThrowsDoesNotStopTheList) {
  EXPECT_EQ(parser().Run(Code({Note("1"), [] { throw 5; }, Note("2")}), false), ACommandParser::kCommandThrew);
  EXPECT_EQ(parser().GetStatus(), ACommandParser::kCommandThrew);
  EXPECT_EQ(log_, (std::vector<std::string>{"1", "2"}));
  parser().Run(Code({Note("3"), [] { throw std::runtime_error("queued"); }, Note("4")}), true);
  DriveUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(parser().Run(Code({Note("5")}), false), ACommandParser::kOk) << "a later run starts afresh";
}

TEST_F(CommandParserTest, AFailureInsideANestedListIsNotHiddenByALaterOne) {
  // A case runs its list inline; a later command runs another list that
  // goes well. The outer list failed all the same.
  const auto failingCase = [this] { parser().Run(Code({[] { throw 1; }}), false); };
  const auto goodCase = [this] { parser().Run(Code({Note("good")}), false); };
  EXPECT_EQ(parser().Run(Code({failingCase, goodCase}), false), ACommandParser::kCommandThrew);
  EXPECT_EQ(parser().GetStatus(), ACommandParser::kCommandThrew);
  EXPECT_EQ(log_, (std::vector<std::string>{"good"}));

  EXPECT_EQ(parser().Run(Code({Note("fine")}), false), ACommandParser::kOk);
  parser().Run(Code({failingCase, goodCase}), true);
  DriveUntilIdle();
  EXPECT_EQ(parser().GetStatus(), ACommandParser::kCommandThrew) << "the same on the parser thread";

  // A main-thread list that fails while a queued one waits on the parser
  // thread fails only itself.
  parser().Run(Code({[this] { parser().Sleep(10); }, Note("queued")}), true);
  platform::test_hooks::AdvanceClock(1);
  osSleep(0);
  EXPECT_EQ(parser().Run(Code({failingCase}), false), ACommandParser::kCommandThrew);
  EXPECT_EQ(parser().Run(Code({goodCase}), false), ACommandParser::kOk);
  DriveUntilIdle(5);
  EXPECT_EQ(parser().GetStatus(), ACommandParser::kOk);
  EXPECT_EQ(log_.back(), "queued");
}

void RecordCompletion(std::int16_t* result, std::uintptr_t* user) {
  reinterpret_cast<std::vector<std::string>*>(*user)->push_back("done " + std::to_string(*result));
}

TEST_F(CommandParserTest, CompletionsGetTheirUserData) {
  parser().Run(Code({Note("inline")}), false, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  parser().Run(Code({Note("queued")}), true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  DriveUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"inline", "done 0", "queued", "done 0"}));
}

TEST_F(CommandParserTest, AbortFromTheParserThreadStopsAfterTheCurrentCommand) {
  const auto inner = [this] {
    // Inline while the abort is set: no command, but the completion.
    parser().Run(Code({Note("inner")}), false, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  };
  parser().Run(Code({Note("1"),
                     [&] {
                       parser().Abort();
                       log_.push_back("abort returned");
                     },
                     inner, Note("2")}),
               true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  parser().Run(Code({Note("queued")}), true);
  DriveUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"1", "abort returned", "done 0"}));
  EXPECT_EQ(parser().GetPendingCount(), 0);
  parser().Run(Code({Note("after")}), true);
  DriveUntilIdle();
  EXPECT_EQ(log_.back(), "after") << "the abort is over once its list stopped";
}

TEST_F(CommandParserTest, AbortedWhileInlineExecutesNothingButCompletes) {
  parser().Run(Code({[&] {
                 parser().Abort();
                 parser().Run(Code({Note("inner")}), false, &RecordCompletion,
                              reinterpret_cast<std::uintptr_t>(&log_));
               }}),
               true);
  DriveUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0"}));
}

TEST_F(CommandParserTest, AListYieldsOncePastEachSlice) {
  ACommandList list;
  for (int i = 0; i < 100; ++i) list.Append(std::make_unique<CodeCommand>([] { platform::test_hooks::AdvanceClock(1); }));
  parser().Run(list, true);
  // The main thread gets a turn at each yield, and once more at the end.
  const int turns = DriveUntilIdle();
  EXPECT_GE(turns - 1, 3);
  EXPECT_LE(turns - 1, 5);
}

TEST_F(CommandParserTest, OnlyAnUnlockThatFlushesMakesTheListLookAtTheClock) {
  // Each unlock takes 25 ms of the clock; one that did not flush the
  // display counts as quick, and a few quick commands do not yield.
  services_->onUnlock = [] { platform::test_hooks::AdvanceClock(25); };
  const ACommandList unlocks = MakeCommandListFromWords({3, 21, 0, 21, 0, 21, 0});
  for (const bool flushes : {true, false}) {
    services_->unlockFlushes = flushes;
    parser().Run(unlocks, true);
    const int yields = DriveUntilIdle() - 1;  // the last turn ends the list
    EXPECT_EQ(yields, flushes ? 3 : 0) << (flushes ? "flushing" : "not flushing");
  }
}

TEST_F(CommandParserTest, SleepHoldsTheListAndThePendingCount) {
  parser().Run(MakeCommandListFromWords({2, 14, 1, 100, 0, 1, 101}), true);
  const int turns = DriveUntilIdle(10);
  EXPECT_GE(turns, 10);
  EXPECT_LE(turns, 12);
  EXPECT_EQ(services_->LogText(), "DrawBitmap 101");
  parser().Run(MakeCommandListFromWords({2, 14, 1, 0, 0, 1, 102}), true);
  EXPECT_LE(DriveUntilIdle(10), 2) << "opcode 14 with 0 does not sleep";
}

// The running list waits for something only the main thread's periodic
// work does (a movie opened on its poll). An abort from the main thread
// must give that work its turns, or the list never finishes.
TEST_F(CommandParserTest, AbortFromTheMainThreadGivesTheMainThreadsWorkItsTurns) {
  bool opened = false;
  bool gaveUp = false;
  services_->onMainThreadTurn = [&] {
    if (services_->mainThreadTurns >= 3) opened = true;
  };
  parser().Run(Code({[&] {
                       for (int spin = 0; !opened; ++spin) {
                         if (spin == 1000) {
                           gaveUp = true;
                           return;
                         }
                         osSleep(0);
                       }
                     },
                     Note("after the wait")}),
               true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  osSleep(0);  // the list starts and waits
  ASSERT_EQ(parser().GetPendingCount(), 1);
  parser().Abort();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(parser().GetPendingCount(), 0) << "Abort returns once the list stopped";
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0"}));
}

TEST_F(CommandParserTest, ListsPostedWhileAnAbortWaitsStillRun) {
  bool posted = false;
  services_->onMainThreadTurn = [&] {
    platform::test_hooks::AdvanceClock(5);
    if (!posted) {
      posted = true;
      parser().Run(Code({Note("posted during the abort")}), true);
    }
  };
  parser().Run(Code({[&] { parser().Sleep(1000); }, Note("not reached")}), true);
  osSleep(0);
  ASSERT_EQ(parser().GetPendingCount(), 1);
  parser().Abort();
  EXPECT_TRUE(posted);
  EXPECT_LT(services_->mainThreadTurns, 100) << "the sleep ends with the abort";
  DriveUntilIdle(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"posted during the abort"}));
}

// A list sleeping in slices is woken by the abort itself: the abort
// returns without the clock moving on to the end of the sleep's slice.
TEST_F(CommandParserTest, AnAbortWakesASleepingListWhileTheClockStandsStill) {
  parser().Run(Code({[&] { parser().Sleep(60000); }, Note("not reached")}), true, &RecordCompletion,
               reinterpret_cast<std::uintptr_t>(&log_));
  osSleep(0);
  platform::test_hooks::AdvanceClock(5);  // well inside the sleep's slice
  ASSERT_EQ(parser().GetPendingCount(), 1);
  parser().Abort();
  EXPECT_EQ(parser().GetPendingCount(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0"}));
  // The next list sleeps its whole time again.
  parser().Run(Code({[&] { parser().Sleep(10); }, Note("slept")}), true);
  EXPECT_GE(DriveUntilIdle(5), 2);
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0", "slept"}));
}

TEST_F(CommandParserTest, AbortDropsQueuedListsWithoutTheirCompletions) {
  parser().Run(Code({Note("a")}), true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  parser().Run(Code({Note("b")}), true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  EXPECT_EQ(parser().GetPendingCount(), 2);
  parser().Abort();
  EXPECT_EQ(parser().GetPendingCount(), 0);
  DriveUntilIdle();
  osSleep(0);
  EXPECT_TRUE(log_.empty());
  parser().Run(Code({Note("c")}), true);
  DriveUntilIdle();
  EXPECT_EQ(log_, (std::vector<std::string>{"c"})) << "the thread woken before the abort still serves new lists";
}

// Media that stand still: a movie paused at its start (by a menu command,
// or with the program in the background) and a foreground sound held, as
// the main thread leaves them while it aborts. Each gives out after many
// looks, so that a wait that outlasts the abort is told, not hung.
class StandingMedia : public GameMedia, public BlockingMovie {
 public:
  static constexpr int kLooksBeforeGivingOut = 2000;

  StandingMedia() { previous_ = SetGameMedia(this); }
  ~StandingMedia() override { SetGameMedia(previous_); }

  // True once a wait looked so often that the media gave out.
  bool outlasted = false;

  void PauseAllMovies() override {}
  void ResumeAllMovies() override {}
  void SuspendForeground() override {}
  void ResumeForeground() override {}
  BlockingMovie* FindMovie(std::int16_t) override { return this; }
  std::uint32_t CurrentForegroundSound() override { return 7; }
  bool IsForegroundPlaying(std::uint32_t) override { return Stands(); }

  void OpenWaiting() override {}
  std::int32_t Duration() override { return 600; }
  void SetLoop(bool) override {}
  bool IsStarted() override { return true; }
  void Play() override {}
  void Poll() override {}
  bool IsPlaying() override { return Stands(); }
  std::int32_t Time() override { return 0; }
  void SetTime(std::int32_t) override {}
  void Stop() override {}
  void Hide() override {}

  bool Stands() {
    if (++looks_ < kLooksBeforeGivingOut) return true;
    outlasted = true;
    return false;
  }

 private:
  GameMedia* previous_ = nullptr;
  int looks_ = 0;
};

// An abort from the main thread while the list waits for media that do not
// move, or for time that does not pass on the standing clock: each wait
// gives up, its command ends, the list stops there and the abort returns.
TEST_F(CommandParserTest, EveryWaitOfAListGivesUpWhenTheListIsAborted) {
  struct Case {
    const char* wait;
    // The wait's own answer, where it gives one: false when it gave up.
    std::function<std::optional<bool>(StandingMedia&, ScriptServices&)> body;
  };
  const Case cases[] = {
      {"a movie played to its end",
       [](StandingMedia& media, ScriptServices& services) {
         PlayMovieBlocking(&media, kPlayWholeMovie, services, nullptr);
         return std::optional<bool>();
       }},
      {"a movie played to a time",
       [](StandingMedia& media, ScriptServices& services) {
         PlayMovieBlocking(&media, 300, services, nullptr);
         return std::optional<bool>();
       }},
      {"the foreground sound",
       [](StandingMedia&, ScriptServices& services) {
         WaitForForegroundSound(services);
         return std::optional<bool>();
       }},
      {"an open the main thread does not perform",
       [](StandingMedia& media, ScriptServices&) {
         return std::optional<bool>(WaitUntil([&] { return !media.Stands(); }));
       }},
      {"a sleep", [](StandingMedia&, ScriptServices&) { return std::optional<bool>(WaitFor(60000)); }},
      {"turns",
       [](StandingMedia& media, ScriptServices&) {
         while (media.Stands())
           if (!WaitTurn()) return std::optional<bool>(false);
         return std::optional<bool>(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    log_.clear();
    StandingMedia media;
    bool waited = false;
    bool givenUp = false;
    std::optional<bool> answer;
    parser().Run(Code({[&] {
                         waited = true;
                         answer = c.body(media, *services_);
                         givenUp = WaitIsGivenUp();
                         log_.push_back("the command ends");
                       },
                       Note("not reached")}),
                 true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
    osSleep(0);
    ASSERT_TRUE(waited);
    ASSERT_EQ(parser().GetPendingCount(), 1);
    const int turnsBefore = services_->mainThreadTurns;
    parser().Abort();
    EXPECT_FALSE(media.outlasted) << "the wait went on while the abort waited";
    EXPECT_TRUE(givenUp) << "it ended while the abort was under way";
    EXPECT_NE(answer, std::optional<bool>(true));
    EXPECT_LT(services_->mainThreadTurns - turnsBefore, 10);
    EXPECT_EQ(parser().GetPendingCount(), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"the command ends", "done 0"}));
    EXPECT_FALSE(WaitIsGivenUp()) << "the main thread's own waits are not given up";
  }
  // The next list waits as ever.
  bool slept = false;
  parser().Run(Code({[&] { slept = WaitFor(10); }}), true);
  DriveUntilIdle(5);
  EXPECT_TRUE(slept);
}

// ---- Lists run from their decoded steps: the quick simple opcodes in the
// parser's own loop, every other command through its Run ----

TEST_F(CommandParserTest, QuickStepsDoWhatTheirCommandsDo) {
  struct Case {
    std::int16_t opcode;
    std::vector<std::int16_t> arguments;
  };
  const std::vector<Case> cases = {
      {7, {1, 5}},  {24, {1, 3}}, {25, {1, 10}}, {24, {0, 3}}, {7, {9, 1}}, {7, {1}},  {9, {4}},
      {10, {4}},    {13, {9000}}, {13, {2002}},  {20, {}},     {21, {}},    {36, {}},  {42, {1, 2}},
  };
  // What the command did, run by itself or by the parser, on fresh services
  // whose "count" is set to 2: the calls, the variables, the marks the game
  // got as changed (which decide whether leaving asks to save) and reports.
  const auto outcome = [](const Case& one, bool throughParser, bool unlockFlushes) {
    RecordingServices services;
    services.AddNames(NameListKind::kVariables, {"doorOpen", "count"});
    services.Variables().GetValue("count").Set(2);
    services.unlockFlushes = unlockFlushes;
    ReportRecorder reports;
    std::string marks;
    GameChangedHook previous = nullptr;
    void* previousUser = nullptr;
    SetGameChangedHook([](int changed, void* user) { *static_cast<std::string*>(user) += std::to_string(changed); },
                       &marks, &previous, &previousUser);
    SimpleCommand command(one.opcode, one.arguments);
    if (throughParser) {
      services.Parser().Run(ACommandList(command.Clone()), false);
    } else {
      command.Run(services);
    }
    SetGameChangedHook(previous, previousUser);
    std::string text = services.LogText() + " | count " + std::to_string(services.Variables().GetValue("count").Get()) +
                       " | doorOpen set " + std::to_string(!services.Variables().GetValue("doorOpen").IsUnset()) +
                       " | changed marks " + marks + " |";
    for (const test_support::Report& report : reports.reports()) text += " " + report.place + ": " + report.message;
    return text;
  };
  for (const Case& one : cases) {
    for (const bool flushes : {true, false}) {
      EXPECT_EQ(outcome(one, true, flushes), outcome(one, false, flushes)) << "opcode " << one.opcode;
    }
  }
}

TEST_F(CommandParserTest, AListChangedAfterItRanRunsItsNewCommands) {
  services_->AddNames(NameListKind::kVariables, {"doorOpen"});
  ACommandList list = MakeCommandListFromWords({2, 7, 2, 0, 1, 9, 1, 4});
  parser().Run(list, false);
  EXPECT_EQ(services_->LogText(), "EnableHotspot 4");

  // Held by one list: its block changes in place.
  list.Append(OneCommand({24, 2, 0, 5}));
  list += MakeCommandListFromWords({1, 13, 1, 7});
  services_->log.clear();
  parser().Run(list, false);
  EXPECT_EQ(services_->LogText(), "EnableHotspot 4; CursorSet 7");
  EXPECT_EQ(Variable("doorOpen"), "6");
  list += list;
  services_->log.clear();
  parser().Run(list, false);
  EXPECT_EQ(services_->LogText(), "EnableHotspot 4; CursorSet 7; EnableHotspot 4; CursorSet 7");
  EXPECT_EQ(Variable("doorOpen"), "6");

  // Shared: the list that changes gets its own block, the other runs as it was.
  const ACommandList original = MakeCommandListFromWords({1, 9, 1, 4});
  parser().Run(original, false);
  ACommandList changed = original;
  changed.Append(OneCommand({10, 1, 4}));
  services_->log.clear();
  parser().Run(original, false);
  parser().Run(changed, false);
  EXPECT_EQ(services_->LogText(), "EnableHotspot 4; EnableHotspot 4; DisableHotspot 4");

  // Queued, then changed before the parser's turn: the queued copy runs as
  // it was posted, the changed list as it is.
  ACommandList posted = MakeCommandListFromWords({1, 9, 1, 1});
  parser().Run(posted, true);
  posted.Append(OneCommand({9, 1, 2}));
  parser().Run(posted, true);
  services_->log.clear();
  DriveUntilIdle();
  EXPECT_EQ(services_->LogText(), "EnableHotspot 1; EnableHotspot 1; EnableHotspot 2");
}

TEST_F(CommandParserTest, VariableStepsFindTheirVariableInTheNamesOfTheMoment) {
  services_->AddNames(NameListKind::kVariables, {"doorOpen"});
  // Run again after another stack's names came: index 0 is another variable.
  const ACommandList list = MakeCommandListFromWords({1, 7, 2, 0, 3});
  parser().Run(list, false);
  UseVariableNames({"lever"});
  parser().Run(list, false);
  EXPECT_EQ(Variable("doorOpen"), "3");
  EXPECT_EQ(Variable("lever"), "3");

  // Within one run: after any command, even one that counts as quick.
  UseVariableNames({"doorOpen"});
  ACommandList mixed = MakeCommandListFromWords({1, 7, 2, 0, 4});
  mixed.Append(std::make_unique<CodeCommand>([this] { UseVariableNames({"valve"}); }, RunCost::kQuick));
  mixed += MakeCommandListFromWords({1, 7, 2, 0, 5});
  mixed.Append(std::make_unique<CodeCommand>([this] { services_->hasStack = false; }, RunCost::kQuick));
  mixed += MakeCommandListFromWords({1, 7, 2, 0, 6});
  ReportRecorder reports;
  parser().Run(mixed, false);
  EXPECT_EQ(Variable("doorOpen"), "4");
  EXPECT_EQ(Variable("valve"), "5");
  EXPECT_TRUE(reports.Has("SimpleCommand::Run", "no variable name")) << "no stack, no variable names";
}

TEST_F(CommandParserTest, VariableStepsOfOneListRunUnderTakingTurnsNames) {
  services_->AddNames(NameListKind::kVariables, {"doorOpen"});
  // Names that go and come back: the list's variables found under the
  // other names are not the ones of these.
  ANameList other;
  other.Add("lever");
  const ACommandList list = MakeCommandListFromWords({2, 7, 2, 0, 1, 24, 2, 0, 4});
  parser().Run(list, false);
  services_->Names(NameListKind::kVariables).Swap(other);
  parser().Run(list, false);
  services_->Names(NameListKind::kVariables).Swap(other);
  parser().Run(MakeCommandListFromWords({1, 24, 2, 0, 10}), false);
  parser().Run(list, false);
  EXPECT_EQ(Variable("doorOpen"), "5");
  EXPECT_EQ(Variable("lever"), "5");

  // The list run inside itself, under other names, between its own two
  // variable steps: each run changes the variable of its own names.
  ACommandList nested = MakeCommandListFromWords({1, 7, 2, 0, 1});
  int depth = 0;
  nested.Append(std::make_unique<CodeCommand>(
      [&] {
        if (depth++ > 0) return;
        services_->Names(NameListKind::kVariables).Swap(other);
        parser().Run(nested, false);
        services_->Names(NameListKind::kVariables).Swap(other);
      },
      RunCost::kQuick));
  nested += MakeCommandListFromWords({1, 24, 2, 0, 5});
  parser().Run(nested, false);
  EXPECT_EQ(Variable("doorOpen"), "6");
  EXPECT_EQ(Variable("lever"), "6");
}

TEST_F(CommandParserTest, ACardChangeInsideADecodedRun) {
  services_->AddNames(NameListKind::kVariables, {"doorOpen"});
  const std::initializer_list<std::int16_t> words = {4, 7, 2, 0, 1, 2, 1, 5, 7, 2, 0, 2, 9, 1, 4};

  // The old card goes with its lists, and the new card's stack has other
  // names: the run holds its own copy of the list and goes on, and the
  // variable after the change is found in the new names.
  auto cardScripts = std::make_unique<ACommandList>(MakeCommandListFromWords(words));
  services_->onLoadCard = [&](std::int16_t) {
    cardScripts.reset();
    UseVariableNames({"lever"});
  };
  parser().Run(*cardScripts, false);
  EXPECT_EQ(services_->LogText(), "LoadCard 5; EnableHotspot 4");
  EXPECT_EQ(Variable("doorOpen"), "1");
  EXPECT_EQ(Variable("lever"), "2");

  // A change that aborts the parser (as a stack change from outside does)
  // stops the rest of the list.
  UseVariableNames({"doorOpen"});
  services_->Variables().GetValue("doorOpen").Set(0);
  services_->log.clear();
  services_->onLoadCard = [this](std::int16_t) { parser().Abort(); };
  parser().Run(MakeCommandListFromWords(words), true, &RecordCompletion, reinterpret_cast<std::uintptr_t>(&log_));
  DriveUntilIdle();
  EXPECT_EQ(services_->LogText(), "LoadCard 5");
  EXPECT_EQ(Variable("doorOpen"), "1");
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0"}));
}

TEST_F(CommandParserTest, YieldsSleepsAbortsAndThrowsAmongQuickSteps) {
  services_->AddNames(NameListKind::kVariables, {"doorOpen"});
  // A slow command among quick steps: one yield, after it.
  ACommandList slow = MakeCommandListFromWords({2, 7, 2, 0, 1, 9, 1, 4});
  slow.Append(std::make_unique<CodeCommand>([] { platform::test_hooks::AdvanceClock(25); }));
  slow += MakeCommandListFromWords({2, 24, 2, 0, 1, 10, 1, 4});
  parser().Run(slow, true);
  EXPECT_EQ(DriveUntilIdle() - 1, 1);
  EXPECT_EQ(services_->LogText(), "EnableHotspot 4; DisableHotspot 4");
  EXPECT_EQ(Variable("doorOpen"), "2");

  // A sleep holds the rest of the list and the pending count.
  parser().Run(MakeCommandListFromWords({3, 7, 2, 0, 1, 14, 1, 30, 24, 2, 0, 1}), true);
  osSleep(0);
  EXPECT_EQ(Variable("doorOpen"), "1");
  EXPECT_EQ(parser().GetPendingCount(), 1);
  DriveUntilIdle(10);
  EXPECT_EQ(Variable("doorOpen"), "2");

  // An abort from inside a quick step's call stops the list after it.
  services_->unlockFlushes = false;
  services_->onUnlock = [this] { parser().Abort(); };
  services_->log.clear();
  parser().Run(MakeCommandListFromWords({3, 20, 0, 21, 0, 7, 2, 0, 9}), true, &RecordCompletion,
               reinterpret_cast<std::uintptr_t>(&log_));
  DriveUntilIdle();
  EXPECT_EQ(services_->LogText(), "LockUpdate; UnlockUpdate");
  EXPECT_EQ(Variable("doorOpen"), "2");
  EXPECT_EQ(log_, (std::vector<std::string>{"done 0"}));

  // A quick step whose call throws fails the list, and the next step runs.
  services_->onUnlock = [] { throw 7; };
  services_->log.clear();
  EXPECT_EQ(parser().Run(MakeCommandListFromWords({2, 21, 0, 9, 1, 4}), false), ACommandParser::kCommandThrew);
  EXPECT_EQ(services_->LogText(), "UnlockUpdate; EnableHotspot 4");
}

TEST_F(CommandParserTest, ALongRunOfQuickStepsStillLooksAtTheClock) {
  // Unlocks that do not flush are quick; here each takes 1 ms of the clock.
  // The clock is read after every so many quick steps: three and a half
  // times that many yield 3 times (each read finds the slice long past).
  services_->unlockFlushes = false;
  services_->onUnlock = [] { platform::test_hooks::AdvanceClock(1); };
  constexpr int kPerRead = ACommandParser::kQuickStepsPerClockRead;
  static_assert(kPerRead > 20, "a read finds the 20 ms slice past");
  constexpr int kSteps = 3 * kPerRead + kPerRead / 2;
  std::vector<std::int16_t> words{kSteps};
  for (int i = 0; i < kSteps; ++i) words.insert(words.end(), {21, 0});
  parser().Run(MakeCommandListFromWords(words), true);
  EXPECT_EQ(DriveUntilIdle() - 1, 3);
}

TEST(CommandParserWithoutThreadsTest, WithoutAThreadNothingRuns) {
  RecordingServices services;  // the OS manager is not running: no thread
  ACommandParser& parser = services.Parser();
  EXPECT_EQ(parser.GetPendingCount(), -1);
  EXPECT_EQ(parser.Run(MakeCommandListFromWords({1, 0, 1, 5}), false), ACommandParser::kNoThread);
  EXPECT_TRUE(services.log.empty());
  parser.Abort();
  EXPECT_EQ(parser.GetStatus(), ACommandParser::kNoThread);
}

}  // namespace
}  // namespace game

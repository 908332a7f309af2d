// The command parser on the manual clock: inline and queued runs, yields
// past the slice, sleeping, failures inside commands, and aborts from the
// parser thread and from the main thread.
#include <gtest/gtest.h>

#include <functional>

#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "script/make_command.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"

namespace game {
namespace {

using test_support::RecordingServices;

// A command that runs a test's code.
class CodeCommand : public ACommand {
 public:
  explicit CodeCommand(std::function<void()> body) : body_(std::move(body)) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<CodeCommand>(body_); }
  RunCost Run(ScriptServices&) override {
    body_();
    return RunCost::kMayTakeTime;
  }

 private:
  std::function<void()> body_;
};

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

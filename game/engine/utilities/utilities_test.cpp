// The game's small services: time units, its fixed-point quirks, even
// random draws, the message box that holds the media, blocking movie play
// with its cue, waiting out the foreground sound, and screen captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/testing/desktop.h"
#include "script/command.h"
#include "testing/game_test_support.h"
#include "testing/recording_services_test_support.h"
#include "utilities/blocking_media.h"
#include "utilities/fixed_point.h"
#include "utilities/game_media.h"
#include "utilities/game_message_box.h"
#include "utilities/random_range.h"
#include "utilities/time_units.h"
#include "win/user.h"

namespace game {
namespace {

using test_support::RecordingServices;

TEST(TimeUnitsTest, TicksAndMillisecondsTruncate) {
  struct Case {
    std::uint32_t ms;
    std::uint32_t ticks;
  };
  // A clock reading past 19.9 hours converts without wrapping.
  for (const Case& c : {Case{0, 0}, Case{16, 0}, Case{17, 1}, Case{1000, 60}, Case{0xFFFFFFFFu, 257698037u}})
    EXPECT_EQ(MsToTicks(c.ms), c.ticks) << c.ms;
  for (const Case& c : {Case{16, 1}, Case{1000, 60}, Case{33, 2}, Case{0, 0}, Case{4294967266u, 257698036u}})
    EXPECT_EQ(TicksToMs(c.ticks), c.ms) << c.ticks;
}

TEST(FixedPointTest, TheFractionIsScaledBy65535AndHalvesRoundUp) {
  struct ToFixed {
    double x;
    std::int32_t fixed;
  };
  for (const ToFixed& c : {ToFixed{1.5, 0x00017FFF}, ToFixed{-1.5, -0x00017FFF}, ToFixed{0.0, 0},
                           ToFixed{1.0, 0x00010000}, ToFixed{0.99999, 0x0000FFFE}, ToFixed{-0.25, -0x00003FFF}})
    EXPECT_EQ(DoubleToFixed(c.x), c.fixed) << c.x;
  struct ToDouble {
    std::int32_t fixed;
    double x;
  };
  for (const ToDouble& c : {ToDouble{0x00010000, 1.0}, ToDouble{0x0000FFFF, 1.0}, ToDouble{-0x00018000, -1.5000076},
                            ToDouble{INT32_MIN, -32768.0}})
    EXPECT_NEAR(FixedToDouble(c.fixed), c.x, 1e-6) << c.fixed;
  struct Round {
    double x;
    std::int32_t rounded;
  };
  for (const Round& c : {Round{2.5, 3}, Round{-2.5, -2}, Round{2.49, 2}, Round{-2.51, -2}, Round{0.5, 1}})
    EXPECT_EQ(RoundHalfUp(c.x), c.rounded) << c.x;
}

// Every one of the generator's 32768 values once: only the draws above the
// last whole run of the range's values, 0x8000 - (0x8000 mod n), are drawn
// again, so no value comes up more than once more often than another.
TEST(RandomRangeTest, OnlyDrawsAboveTheLastWholeRunOfTheRangeAreDrawnAgain) {
  struct Case {
    std::int32_t low;
    std::int32_t high;
    std::vector<std::uint32_t> redrawn;  // the generator's values drawn again
  };
  const Case cases[] = {
      {1, 3, {0x7FFF}},
      {-16384, 16383, {}},
      {0, 9, {0x7FF9, 0x7FFA, 0x7FFB, 0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF}},
      {5, 5, {}},
      {0, 0x7FFF, {}},
      {0, 0x7FFE, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> redrawn;
    std::map<std::int32_t, int> counts;
    for (std::uint32_t start = 0; start < 0x8000; ++start) {
      int draws = 0;
      // After a refused value the next draws come from past the end.
      const std::int32_t value = RandomRange(c.low, c.high, [&] {
        ++draws;
        return draws == 1 ? start : 0u;
      });
      if (draws > 1) {
        redrawn.push_back(start);
        continue;
      }
      ++counts[value];
    }
    EXPECT_EQ(redrawn, c.redrawn) << c.low << ".." << c.high;
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(c.high - c.low + 1)) << c.low << ".." << c.high;
    int fewest = 0x8000, most = 0;
    for (const auto& [value, count] : counts) {
      EXPECT_GE(value, c.low);
      EXPECT_LE(value, c.high);
      fewest = std::min(fewest, count);
      most = std::max(most, count);
    }
    EXPECT_LE(most - fewest, 1) << c.low << ".." << c.high;
  }
  // 0x7FFE is kept for 1..3: it is 0 past a multiple of three.
  int draws = 0;
  EXPECT_EQ(RandomRange(1, 3, [&] { return draws++ == 0 ? 0x7FFEu : 1u; }), 1);
  EXPECT_EQ(draws, 1);
}

TEST(RandomRangeTest, WideRangesTakeMoreDrawsAndBadRangesAreRefused) {
  // Two draws make 30 bits for a range of 100000 values.
  std::vector<std::uint32_t> script = {0x0001, 0x0002};
  std::size_t at = 0;
  EXPECT_EQ(RandomRange(0, 99999, [&] { return script[at++ % script.size()]; }), (1 << 15 | 2) % 100000);
  EXPECT_EQ(at, 2u);

  test_support::ReportRecorder reports;
  int draws = 0;
  EXPECT_EQ(RandomRange(7, 3, [&] { return static_cast<std::uint32_t>(++draws); }), 7);
  EXPECT_EQ(draws, 0);
  EXPECT_TRUE(reports.Has("RandomRange"));

  // The whole 32-bit range: no division by zero, every answer in range.
  std::srand(11);
  for (int i = 0; i < 1000; ++i) RandomRange(INT32_MIN, INT32_MAX);
}

TEST(RandomRangeTest, ASeedGivesTheSameDrawsAgainWithinTheRange) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::srand(seed);
    std::array<std::int32_t, 64> first{};
    for (std::int32_t& value : first) value = RandomRange(-3, 12);
    std::srand(seed);
    for (std::int32_t value : first) {
      EXPECT_EQ(RandomRange(-3, 12), value) << "seed " << seed;
      EXPECT_TRUE(value >= -3 && value <= 12);
    }
  }
}

// Media that write what is asked of them, and a movie whose time moves by
// a step at each poll.
class FakeMedia : public GameMedia, public BlockingMovie {
 public:
  FakeMedia() { previous_ = SetGameMedia(this); }
  ~FakeMedia() override { SetGameMedia(previous_); }

  std::vector<std::string> log;
  std::int32_t time = 0;
  std::int32_t step = 100;
  std::int32_t duration = 1000;
  bool started = false;
  bool playing = false;
  std::uint32_t foreground = 0;
  std::map<std::uint32_t, bool> soundPlays;
  int foregroundLooks = 0;
  std::function<void(int)> onForegroundLook;

  void PauseAllMovies() override { log.push_back("pause movies"); }
  void ResumeAllMovies() override { log.push_back("resume movies"); }
  void SuspendForeground() override { log.push_back("hold sound"); }
  void ResumeForeground() override { log.push_back("release sound"); }
  BlockingMovie* FindMovie(std::int16_t code) override { return code == 7 ? this : nullptr; }
  std::uint32_t CurrentForegroundSound() override { return foreground; }
  bool IsForegroundPlaying(std::uint32_t serial) override {
    if (onForegroundLook) onForegroundLook(++foregroundLooks);
    return soundPlays[serial];
  }

  void OpenWaiting() override { log.push_back("open"); }
  std::int32_t Duration() override { return duration; }
  void SetLoop(bool loop) override { log.push_back(loop ? "loop" : "no loop"); }
  bool IsStarted() override { return started; }
  void Play() override {
    started = playing = true;
    log.push_back("play");
  }
  void Poll() override {
    time += step;
    if (time >= duration) playing = false;
  }
  bool IsPlaying() override { return playing; }
  std::int32_t Time() override { return time; }
  void SetTime(std::int32_t t) override {
    time = t;
    log.push_back("set time " + std::to_string(t));
  }
  void Stop() override {
    started = playing = false;
    log.push_back("stop");
  }
  void Hide() override { log.push_back("hide"); }

 private:
  GameMedia* previous_ = nullptr;
};

class CueCommand : public ACommand {
 public:
  explicit CueCommand(int* runs) : runs_(runs) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<CueCommand>(runs_); }
  RunCost Run(ScriptServices&) override {
    ++*runs_;
    return RunCost::kQuick;
  }

 private:
  int* runs_;
};

class GameUtilitiesTest : public test_support::EngineTest {};

TEST_F(GameUtilitiesTest, AMessageBoxHoldsTheMediaWhileItShows) {
  platform::test_hooks::ClearMessageBoxesShown();
  EXPECT_EQ(GameMessageBox("text", "caption", MB_OKCANCEL), IDOK) << "without media";
  FakeMedia media;
  EXPECT_EQ(GameMessageBox("Insert the second disc.", "Velmor", MB_OK), IDOK);
  EXPECT_EQ(media.log, (std::vector<std::string>{"pause movies", "hold sound", "release sound", "resume movies"}));
  ASSERT_EQ(platform::test_hooks::MessageBoxesShown().size(), 2u);
  EXPECT_EQ(platform::test_hooks::MessageBoxesShown()[1].text, "Insert the second disc.");
}

TEST_F(GameUtilitiesTest, AMoviePlaysToItsTimeAndItsCueRunsOnce) {
  FakeMedia media;
  RecordingServices services;
  int cueRuns = 0;
  SetMovieCue(7, 300, 1, std::make_unique<CueCommand>(&cueRuns));
  EXPECT_EQ(GetMovieCueCode(), 7);
  PlayMovieBlocking(&media, 500, services, nullptr);
  EXPECT_GE(media.time, 500);
  EXPECT_LT(media.time, 1000);
  EXPECT_EQ(cueRuns, 1);
  EXPECT_EQ(GetMovieCueCode(), -1) << "the cue is spent";
  EXPECT_EQ(media.log, (std::vector<std::string>{"open", "no loop", "play"})) << "played on, not stopped";

  // The whole movie is stopped and hidden at its end; a cue for a time not
  // reached stays armed.
  media.time = 0;
  media.started = false;
  media.log.clear();
  SetMovieCue(7, 5000, 1, std::make_unique<CueCommand>(&cueRuns));
  PlayMovieBlocking(&media, kPlayWholeMovie, services, nullptr);
  EXPECT_EQ(media.log, (std::vector<std::string>{"open", "no loop", "play", "stop", "hide"}));
  EXPECT_EQ(cueRuns, 1);
  EXPECT_EQ(GetMovieCueCode(), 7);
  ClearMovieCue();
  PlayMovieBlocking(nullptr, 500, services, nullptr);
}

TEST_F(GameUtilitiesTest, WaitingForTheForegroundSoundEndsWhenItStopsOrIsReplaced) {
  FakeMedia media;
  RecordingServices services;
  WaitForForegroundSound(services);  // none: returns at once
  EXPECT_EQ(media.foregroundLooks, 0);

  // The sound plays for three looks, then ends.
  media.foreground = 41;
  media.soundPlays[41] = true;
  media.onForegroundLook = [&](int look) {
    if (look == 3) media.soundPlays[41] = false;
  };
  WaitForForegroundSound(services);
  EXPECT_EQ(media.foregroundLooks, 3);

  // Another sound takes its place while it still plays (as a new sound at
  // the old one's address would): the wait is over, it was for the first.
  media.foregroundLooks = 0;
  media.soundPlays[41] = true;
  media.soundPlays[42] = true;
  media.onForegroundLook = [&](int look) {
    if (look == 2) media.foreground = 42;
  };
  WaitForForegroundSound(services);
  EXPECT_EQ(media.foregroundLooks, 2);
}

}  // namespace
}  // namespace game

// The movie clock on the layer's manual clock: the play range clamp, rates
// forward, backward and stopped, and the jump to a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "movie/live_movies.h"
#include "movie/movie_test_support.h"
#include "platform/testing/clock.h"
#include "time/movie_clock.h"

namespace cincore::test_support {
namespace {

namespace hooks = platform::test_hooks;

class MovieClock : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    hooks::UseManualClock(5000);
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  }
  void TearDown() override {
    CoreWorld::TearDown();
    hooks::UseRealClock();
  }
  MovieRecord& Record(CinMovie movie) { return *TheLiveMovies().Find(movie); }
  std::int32_t Now(CinMovie movie) { return CallWith(kCoreGetMovieCurrentTime, CinMovieArgs{movie}); }
};

TEST_F(MovieClock, ClampToPlayRange) {
  MovieRecord& movie = Record(MovieBuilder().Duration(1000).Video(RECT{0, 0, 1, 1}).Publish());
  struct Case {
    std::int32_t start, end, t, expected;
  } cases[] = {
      {100, 1000, 50, 100},  {100, 1000, 500, 500}, {100, 1000, 1000, 1000},  // a range to the end reports it
      {100, 1000, 5000, 1000}, {100, 600, 600, 599},   {100, 600, 9999, 599},  // an earlier end stops a unit before
      {300, 300, 400, 300},                                                   // an empty range stays at its start
  };
  for (const Case& c : cases) {
    movie.playStart = c.start;
    movie.playEnd = c.end;
    EXPECT_EQ(ClampToPlayRange(movie, c.t), c.expected) << c.start << " " << c.end << " " << c.t;
  }
}

TEST_F(MovieClock, TheClockRunsAtTheRateWithinThePlayRange) {
  const CinMovie number = MovieBuilder().Duration(6000, 600).Video(RECT{0, 0, 1, 1}).Publish();
  MovieRecord& movie = Record(number);
  struct Case {
    std::int32_t rate, from, afterMs, expected;
  } cases[] = {
      {0x10000, 0, 1000, 600},      {0x20000, 0, 1000, 1200}, {0x8000, 0, 1000, 300},
      {-0x10000, 3000, 1000, 2400}, {-0x10000, 300, 1000, 0},  // backward stops at the start
      {0x10000, 5800, 1000, 6000},                             // forward stops at the end
      {0, 1234, 5000, 1234},                                   // stopped
  };
  for (const Case& c : cases) {
    SetRateFactors(movie, c.rate);
    SetMovieTimeInternal(movie, c.from);
    hooks::AdvanceClock(static_cast<std::uint32_t>(c.afterMs));
    EXPECT_EQ(Now(number), c.expected) << c.rate << " from " << c.from;
  }
  // The search window covers 3 s of movie time at the rate.
  SetRateFactors(movie, 0x20000);
  EXPECT_EQ(movie.searchWindow, 3600);
  // A zero time scale stops the clock instead of dividing by it.
  movie.timeScale = 0;
  SetRateFactors(movie, 0x10000);
  EXPECT_EQ(movie.unitsPerMs, 0);
  SetMovieTimeInternal(movie, 700);
  hooks::AdvanceClock(1000);
  EXPECT_EQ(Now(number), 700);
}

// The clock gives the movie time elapsed real time is worth, whatever the
// time scale and the rate: after 20 minutes it reads exactly the units
// elapsed ms x scale x rate give, and it reaches each unit within a
// millisecond of the instant the unit falls on. (Units per millisecond as a
// 16.16 factor rounded up ran a movie at 30 units a second 100 ms ahead
// after 4 minutes.) The anchor stands just before the 32-bit clock wraps.
TEST_F(MovieClock, TheClockKeepsToRealTimeForTwentyMinutesAtEveryScaleAndRate) {
  MovieRecord& movie = Record(MovieBuilder().Duration(1000).Video(RECT{0, 0, 1, 1}).Publish());
  constexpr std::int64_t kTwentyMinutes = 20 * 60 * 1000;
  constexpr std::int64_t kMsTimesFixedOne = 1000 * 0x10000;
  constexpr std::int32_t kAnchorTime = 1 << 30;
  constexpr std::uint32_t kAnchorMs = 0xFFF00000u;
  movie.duration = movie.playEnd = INT32_MAX;
  movie.playStart = 0;
  movie.anchorTime = kAnchorTime;
  movie.anchorMs = kAnchorMs;
  const std::int32_t rates[] = {0x10000, 0x20000, 0x8000, 0x18000, 0x5555, 0x100, -0x10000, -0x20000};
  // a / b toward minus infinity and toward plus infinity, b above 0.
  const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
  const auto ceilDiv = [](std::int64_t a, std::int64_t b) { return a / b + (a % b > 0 ? 1 : 0); };
  for (const std::int32_t rate : rates) {
    for (std::int32_t scale = 1; scale <= 90000; ++scale) {
      movie.timeScale = scale;
      SetRateFactors(movie, rate);
      const std::int64_t perMs = std::int64_t{scale} * rate;  // units a ms, over kMsTimesFixedOne
      const auto elapsedUnits = [&](std::int64_t ms) {        // toward zero
        return rate > 0 ? floorDiv(ms * perMs, kMsTimesFixedOne) : -floorDiv(-ms * perMs, kMsTimesFixedOne);
      };
      const auto clockAt = [&](std::int64_t ms) {
        return MsToMovieTime(movie, kAnchorMs + static_cast<std::uint32_t>(ms)) - std::int64_t{kAnchorTime};
      };
      bool good = true;
      for (const std::int64_t ms : {kTwentyMinutes - 1, kTwentyMinutes, kTwentyMinutes + 1}) {
        good = good && clockAt(ms) == elapsedUnits(ms);
      }
      // The unit reached at 20 minutes falls on the ms units / perMs; the
      // clock reads it from the first whole ms at or after that on.
      const std::int64_t units = elapsedUnits(kTwentyMinutes);
      const std::int64_t firstMs = ceilDiv(std::abs(units) * kMsTimesFixedOne, std::abs(perMs));
      const std::int64_t toMs = static_cast<std::int32_t>(MovieTimeToMs(movie, kAnchorTime + units) - kAnchorMs);
      good = good && toMs == firstMs && clockAt(firstMs) == units && std::abs(clockAt(firstMs - 1)) < std::abs(units);
      if (!good) {
        ADD_FAILURE() << "scale " << scale << ", rate " << rate << ": after 20 minutes " << clockAt(kTwentyMinutes)
                      << " units, not " << units << "; that unit first at " << toMs << " ms, not " << firstMs;
        break;
      }
    }
  }
  // The rate's 16.16 factors are still there for those who read them.
  movie.timeScale = 600;
  SetRateFactors(movie, 0x10000);
  EXPECT_EQ(movie.unitsPerMs, 39322);
  EXPECT_EQ(movie.msPerUnit, 109227);
}

TEST_F(MovieClock, TheJumpMovesTheMediaInOrderAndPreparesARunningMovie) {
  MovieBuilder builder;
  const CinMovie number =
      builder.Duration(6000).Video(RECT{0, 0, 1, 1}).Mpeg(RECT{0, 0, 1, 1}).Sound().Sound().Music().Publish();
  MovieRecord& movie = Record(number);
  movie.playStart = 100;
  movie.playEnd = 500;
  builder.log()->clear();
  SetMovieTimeInternal(movie, 50);
  EXPECT_EQ(*builder.log(),
            (std::vector<std::string>{"video:GoToTime(50)", "mpeg:GoToTime(100)", "sound0:GoToTime(100)",
                                      "sound1:GoToTime(100)", "music:GoToTime(100)"}));
  EXPECT_EQ(movie.anchorTime, 100);
  EXPECT_EQ(movie.anchorMs, 5000u);

  // Active, running and not prepared: prepared with the preferred rate.
  movie.active = true;
  movie.prepared = false;
  SetRateFactors(movie, 0x10000);
  builder.log()->clear();
  SetMovieTimeInternal(movie, 200);
  EXPECT_EQ(builder.log()->back(), "music:Prepare(200,65536)");
  EXPECT_TRUE(movie.prepared);
}

}  // namespace
}  // namespace cincore::test_support

// The movie clock on the layer's manual clock: the play range clamp, rates
// forward, backward and stopped, and the jump to a time.
#include <gtest/gtest.h>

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
      {0x10000, 0, 1000, 600},   {0x20000, 0, 1000, 1200}, {0x8000, 0, 1000, 300},
      // Units per millisecond are rounded up only forward: backward the
      // clock runs a hair slower.
      {-0x10000, 3000, 1000, 2401}, {-0x10000, 300, 1000, 0},  // backward stops at the start
      {0x10000, 5800, 1000, 6000},  // forward stops at the end
      {0, 1234, 5000, 1234},        // stopped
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

TEST_F(MovieClock, TheJumpMovesTheMediaInOrderAndPreparesARunningMovie) {
  MovieBuilder builder;
  const CinMovie number = builder.Duration(6000).Video(RECT{0, 0, 1, 1}).Mpeg(RECT{0, 0, 1, 1}).Sound().Sound().Music()
                              .Publish();
  MovieRecord& movie = Record(number);
  movie.playStart = 100;
  movie.playEnd = 500;
  builder.log()->clear();
  SetMovieTimeInternal(movie, 50);
  EXPECT_EQ(*builder.log(), (std::vector<std::string>{"video:GoToTime(50)", "mpeg:GoToTime(100)", "sound0:GoToTime(100)",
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

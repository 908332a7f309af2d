#include "time/movie_clock.h"

#include <algorithm>
#include <limits>

#include "core/math/fixed_math.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "time/movie_next_task.h"
#include "win/winmm.h"

namespace cincore {

namespace core = movielib::core;

namespace {

using Wide = __int128;

// Movie time = ms x timeScale x rate / kMsTimesFixedOne: a second is 1000 ms
// and a rate of 1.0 is 2^16.
constexpr Wide kMsTimesFixedOne = Wide{1000} * core::kFixedOne;

bool ClockRuns(const MovieRecord& movie) { return movie.rate != 0 && movie.timeScale >= 1; }

std::int32_t Saturated(Wide value) {
  return static_cast<std::int32_t>(
      std::clamp<Wide>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t ClampToPlayRange(const MovieRecord& movie, std::int32_t t) {
  if (t < movie.playStart) return movie.playStart;
  if (t < movie.playEnd) return t;
  if (movie.duration <= movie.playEnd) return movie.duration;
  if (movie.playStart >= movie.playEnd) return movie.playStart;
  return movie.playEnd - 1;
}

// Both directions are one exact quotient of the time scale and the rate, never
// a rounded factor multiplied up: a factor rounded to 16.16 ran a movie at 30
// units a second 100 ms ahead of real time after 4 minutes, and it reached
// its end (and stopped its music) that much early.
std::int32_t MsDeltaToTimeDelta(const MovieRecord& movie, std::int32_t ms) {
  if (!ClockRuns(movie)) return 0;
  // Division truncates toward zero: a unit counts once it is wholly past.
  return Saturated(Wide{ms} * movie.timeScale * movie.rate / kMsTimesFixedOne);
}

std::int32_t TimeDeltaToMsDelta(const MovieRecord& movie, std::int32_t t) {
  if (!ClockRuns(movie)) return 0;
  Wide numerator = Wide{t} * kMsTimesFixedOne;
  Wide denominator = Wide{movie.timeScale} * movie.rate;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Rounded up: the first whole ms at which the clock reads t.
  Wide quotient = numerator / denominator;
  if (numerator % denominator > 0) ++quotient;
  return Saturated(quotient);
}

std::int32_t MsToMovieTime(const MovieRecord& movie, std::uint32_t ms) {
  // The difference of two clock readings is signed: the clock wraps at 2^32.
  const auto elapsed = static_cast<std::int32_t>(ms - movie.anchorMs);
  const std::int64_t t = std::int64_t{movie.anchorTime} + MsDeltaToTimeDelta(movie, elapsed);
  const std::int32_t bounded = t > INT32_MAX ? INT32_MAX : t < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(t);
  return ClampToPlayRange(movie, bounded);
}

std::uint32_t MovieTimeToMs(const MovieRecord& movie, std::int32_t t) {
  const std::int64_t delta = std::int64_t{t} - movie.anchorTime;
  const std::int32_t bounded = delta > INT32_MAX   ? INT32_MAX
                               : delta < INT32_MIN ? INT32_MIN
                                                   : static_cast<std::int32_t>(delta);
  return movie.anchorMs + static_cast<std::uint32_t>(TimeDeltaToMsDelta(movie, bounded));
}

std::int32_t GetMovieTimeNow(MovieRecord& movie) {
  const std::int32_t now = MsToMovieTime(movie, timeGetTime());
  if (now <= movie.playStart && movie.video) movie.video->AtStart();
  return now;
}

void SetRateFactors(MovieRecord& movie, std::int32_t rate) {
  movie.rate = rate;
  if (!ClockRuns(movie)) {
    movie.unitsPerMs = 0;
    movie.msPerUnit = 0;
    movie.searchWindow = 0;
    return;
  }
  // The 16.16 factors are kept for their readers; the clock itself works
  // from the time scale and the rate.
  movie.unitsPerMs = core::ProductOverDivisor(1000, movie.timeScale, rate);
  movie.msPerUnit = core::RatioOverProduct(1000, movie.timeScale, rate);
  movie.searchWindow = core::AbsoluteValue(MsDeltaToTimeDelta(movie, 3000));
}

void SetMovieTimeInternal(MovieRecord& movie, std::int32_t t) {
  if (movie.video) movie.video->GoToTime(t);
  movie.anchorTime = ClampToPlayRange(movie, t);
  movie.anchorMs = timeGetTime();
  if (movie.mpeg) movie.mpeg->GoToTime(movie.anchorTime);
  for (auto& sound : movie.sound) sound->GoToTime(movie.anchorTime);
  if (movie.music) movie.music->GoToTime(movie.anchorTime);
  // The media took time to get there: count the jump as having happened an
  // eighth of that time ago.
  const std::uint32_t now = timeGetTime();
  movie.anchorMs = now + static_cast<std::uint32_t>(static_cast<std::int32_t>(movie.anchorMs - now) / 8);
  if (movie.active && movie.rate != 0 && !movie.prepared) PrepareMovieLocked(movie, t, movie.preferredRate);
  ScheduleMovieNextTask(movie, 0xFFFFFFFFu);
}

}  // namespace cincore

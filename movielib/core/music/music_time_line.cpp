#include "music/music_time_line.h"

#include <algorithm>
#include <limits>

namespace cincore::music {
namespace {

using Wide = __int128;

constexpr std::int64_t kFixedOne = 0x10000;
// Bounds far beyond any time a track's words or a movie's 32-bit times
// reach, which keep the products below within 128 bits whatever a file
// holds: a time difference before it is scaled, and a movie time's distance
// from the anchor before it becomes ms. A time past them is answered as if
// it were at them.
constexpr Wide kFarTime = Wide{1} << 62;
constexpr Wide kFarMovieDistance = Wide{1} << 36;

Wide Bounded(Wide value, Wide bound = kFarTime) { return std::clamp(value, -bound, bound); }

// n / d to the nearest, halves up; d above 0.
Wide RoundedQuotient(Wide n, Wide d) {
  Wide quotient = n / d;
  Wide remainder = n % d;
  if (remainder < 0) {
    --quotient;
    remainder += d;
  }
  if (2 * remainder >= d) ++quotient;
  return quotient;
}

// A 16.16 rate or a time scale that would stop or reverse time counts as 1.
std::int64_t Positive(std::int64_t value, std::int64_t otherwise) { return value > 0 ? value : otherwise; }

}  // namespace

MusicTimeLine::MusicTimeLine(const MovieClockAnchor& clock, std::int32_t mediaTimeScale, const MusicEdit& edit)
    : clock_(clock), mediaTimeScale_(Positive(mediaTimeScale, 1)), edit_(edit) {
  clock_.timeScale = static_cast<std::int32_t>(Positive(clock.timeScale, 1));
  clock_.rate = static_cast<std::int32_t>(Positive(clock.rate, kFixedOne));
  edit_.rate = static_cast<std::int32_t>(Positive(edit.rate, kFixedOne));
  movieDenominator_ = Wide{mediaTimeScale_} * edit_.rate;
}

MusicTimeLine::Wide MusicTimeLine::MovieNumerator(std::int64_t x) const {
  return Wide{edit_.movieStart} * movieDenominator_ + Bounded(Wide{x} - edit_.mediaTime) * clock_.timeScale * kFixedOne;
}

std::uint32_t MusicTimeLine::ClockAt(Wide numerator, Wide denominator) const {
  // ms = (movie time - anchorTime) x 1000 / (timeScale x rate).
  const Wide elapsed = Bounded(numerator - Wide{clock_.anchorTime} * denominator, kFarMovieDistance * denominator);
  const Wide ms = RoundedQuotient(elapsed * 1000 * kFixedOne, denominator * clock_.timeScale * clock_.rate);
  const Wide bounded =
      std::clamp<Wide>(ms, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return clock_.anchorMs + static_cast<std::uint32_t>(static_cast<std::int32_t>(bounded));
}

std::uint32_t MusicTimeLine::ClockAtMovieTime(std::int64_t t) const { return ClockAt(Wide{t}, 1); }

std::uint32_t MusicTimeLine::ClockAtMedia(std::int64_t x) const {
  return ClockAt(MovieNumerator(x), movieDenominator_);
}

std::int64_t MusicTimeLine::MediaAtMovieTime(std::int64_t t) const {
  const Wide media =
      RoundedQuotient(Bounded(Wide{t} - edit_.movieStart) * movieDenominator_, Wide{clock_.timeScale} * kFixedOne);
  return static_cast<std::int64_t>(Bounded(media + edit_.mediaTime));
}

bool MusicTimeLine::MediaBefore(std::int64_t x, std::int64_t t) const {
  return MovieNumerator(x) < Wide{t} * movieDenominator_;
}

}  // namespace cincore::music

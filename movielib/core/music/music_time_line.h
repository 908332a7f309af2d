// Where a music track's media times fall in movie time and on the clock.
// Each answer is one exact fraction of the time scales, the edit's rate and
// the movie's rate, rounded only at the end: nothing adds up, so a note 20
// minutes into a track keeps to its time as closely as the first, whatever
// the scales. (The movie's own 16.16 factors would put a note at a movie
// scale of 90,000 over a second late by then.)
#pragma once

#include <cstdint>

namespace cincore::music {

// A stretch of the movie in which the track plays its media from mediaTime
// on at rate (16.16, above 0) for duration units of movie time; mediaTime
// -1: an empty edit, in which nothing plays.
struct MusicEdit {
  std::int32_t movieStart = 0;
  std::int32_t duration = 0;
  std::int32_t mediaTime = 0;
  std::int32_t rate = 0x10000;

  bool Empty() const { return mediaTime < 0; }
  std::int64_t End() const { return std::int64_t{movieStart} + duration; }
};

// The movie's clock while it runs forward: at clock ms anchorMs it read
// movie time anchorTime, and it moves at rate (16.16, above 0) in units of
// timeScale a second.
struct MovieClockAnchor {
  std::uint32_t anchorMs = 0;
  std::int32_t anchorTime = 0;
  std::int32_t timeScale = 600;
  std::int32_t rate = 0x10000;
};

class MusicTimeLine {
 public:
  MusicTimeLine(const MovieClockAnchor& clock, std::int32_t mediaTimeScale, const MusicEdit& edit);

  // The clock ms, to the nearest, at which the movie reaches movie time t.
  std::uint32_t ClockAtMovieTime(std::int64_t t) const;
  // The clock ms, to the nearest, at which the edit plays media time x;
  // past the edit's end as if it went on at its rate.
  std::uint32_t ClockAtMedia(std::int64_t x) const;
  // The media time, to the nearest unit, that the edit plays at movie time t.
  std::int64_t MediaAtMovieTime(std::int64_t t) const;
  // Whether the edit plays media time x before movie time t.
  bool MediaBefore(std::int64_t x, std::int64_t t) const;
  // Whether media time x lies at or past the edit's end.
  bool MediaAtOrPastEnd(std::int64_t x) const { return !MediaBefore(x, edit_.End()); }

 private:
  using Wide = __int128;
  // Movie time of media time x, over movieDenominator_.
  Wide MovieNumerator(std::int64_t x) const;
  // Clock ms after anchorMs of the movie time numerator / denominator.
  std::uint32_t ClockAt(Wide numerator, Wide denominator) const;

  MovieClockAnchor clock_;
  std::int64_t mediaTimeScale_;
  MusicEdit edit_;
  // mediaTimeScale x the edit's rate: one media unit is timeScale x 2^16 /
  // movieDenominator_ units of movie time.
  Wide movieDenominator_;
};

}  // namespace cincore::music

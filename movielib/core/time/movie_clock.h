// A movie's clock: the current time is computed from timeGetTime, the rate
// and an anchor (a movie time and the millisecond it stood there), never
// counted by ticks. Every routine runs on the movie's owner thread.
#pragma once

#include <cstdint>

namespace cincore {

struct MovieRecord;

// t kept inside the play range: below playStart gives playStart; at or past
// playEnd gives the duration when the range reaches the movie's end, else
// playStart for an empty range, else playEnd - 1.
std::int32_t ClampToPlayRange(const MovieRecord& movie, std::int32_t t);

// Milliseconds to movie time units at the current rate and back, each the
// exact ms x timeScale x rate / (1000 x 2^16) or its inverse, so the clock
// keeps to real time however long it runs: units truncated toward zero (a
// unit counts once it is wholly past), ms rounded up (the first whole ms at
// which the clock reads that time). 0 while stopped.
std::int32_t MsDeltaToTimeDelta(const MovieRecord& movie, std::int32_t ms);
std::int32_t TimeDeltaToMsDelta(const MovieRecord& movie, std::int32_t t);

std::int32_t MsToMovieTime(const MovieRecord& movie, std::uint32_t ms);
std::uint32_t MovieTimeToMs(const MovieRecord& movie, std::int32_t t);

// The movie time now; tells the video medium when it stands at the start.
std::int32_t GetMovieTimeNow(MovieRecord& movie);

// The rate, its 16.16 factors (units per millisecond and milliseconds per
// unit, rounded up, for those who read them) and the span the clock covers
// in 3 s. A zero rate or time scale stops the clock (every factor 0).
void SetRateFactors(MovieRecord& movie, std::int32_t rate);

// The clock's jump to t: the media are moved there, the anchor set, the
// movie prepared when it is active and running but not prepared, and its
// next task asked for.
void SetMovieTimeInternal(MovieRecord& movie, std::int32_t t);

}  // namespace cincore

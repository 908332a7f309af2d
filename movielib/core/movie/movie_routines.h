// Movie routines that other parts of the library call directly, and the
// helpers the selector routines share.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "movie/movie_record.h"
#include "movie/validation.h"

namespace cincore {

// PrepareMoviePlayback on a valid movie: 0, or the first medium's error.
std::int32_t PrepareMovie(MovieRecord& movie, std::int32_t time, std::int32_t rate);
// The same, inside the API lock (for callers that run outside it).
std::int32_t PrepareMovieLocked(MovieRecord& movie, std::int32_t time, std::int32_t rate);
// SetMovieActive on a valid movie.
void SetMovieActiveState(MovieRecord& movie, bool active);
// SetMovieRect's work on a movie with visual media: the box and the media's
// rectangles laid out in it.
void SetMovieBox(MovieRecord& movie, const RECT& box);
// The union of the visible text, video, sprite and MPEG media's display
// rectangles, grown to hold the box's top-left corner.
RECT GetTracksRect(const MovieRecord& movie);
// SetTrackEnabled's work on a medium the movie holds.
void SetMediumEnabled(MovieRecord& movie, MediaKind kind, MediaRecord& medium, bool on);
// The volume kept within -256..256, stored, and handed to the sound, music
// and MPEG media.
void ApplyMovieVolume(MovieRecord& movie, std::int32_t volume);

// Each sound medium in chain order.
template <typename Visit>
void ForEachSound(MovieRecord& movie, Visit&& visit) {
  for (auto& medium : movie.sound) visit(*medium);
}

// The selector's record, typed.
template <typename Args>
Args* ArgsOf(void* args) {
  return static_cast<Args*>(args);
}

// A movie routine's common start: the record and the valid movie it names,
// or the neutral answer.
template <typename Args, typename Work>
std::int32_t OnMovie(void* args, std::int32_t neutral, Work work) {
  Args* a = ArgsOf<Args>(args);
  if (a == nullptr) return neutral;
  MovieRecord* movie = ValidateMovie(a->movie);
  if (movie == nullptr) return neutral;
  return work(*movie, *a);
}

}  // namespace cincore

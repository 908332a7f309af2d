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

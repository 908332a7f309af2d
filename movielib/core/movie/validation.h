// The checks every movie routine makes on the numbers it is given. A movie
// is usable only on the thread that made it and only once it is whole.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "movie/media_record.h"

namespace cincore {

struct MovieRecord;

// The live movie's record when it is whole and belongs to the calling
// thread. A number that names no live movie gives null without an error; a
// movie not yet whole, or one of another thread, records -2010.
MovieRecord* ValidateMovie(CinMovie movie);

struct ValidTrack {
  MovieRecord* movie = nullptr;  // null: the track was refused
  MediaKind kind = MediaKind::kSound;
  std::uint32_t index = 0;  // the place in the sound chain
  explicit operator bool() const { return movie != nullptr; }
};
// A live track of the calling thread whose movie passes ValidateMovie and
// whose kind is 1 to 6; otherwise -2009.
ValidTrack ValidateTrackRef(CinTrack track);
// ValidateTrackRef of the track behind the medium; otherwise -2008.
ValidTrack ValidateMediaRef(CinMedia media);

// The movie's medium of a track's kind (the indexed one for sound; for
// text, textMedia else textMediaAlt), or null when absent.
MediaRecord* MediumOf(const MovieRecord& movie, MediaKind kind, std::uint32_t index);
// The visual medium of the kind when its visible bit is set, else null.
VisualMedia* GetVisibleMedia(const MovieRecord& movie, MediaKind kind);

// Records the error on the movie's owner while the owner's record is still
// its own, else for the calling client. Answers the code.
std::int32_t RecordMovieError(const MovieRecord& movie, std::int32_t code);
std::int32_t RecordCallerError(std::int32_t code);

}  // namespace cincore

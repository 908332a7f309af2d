/*
 * Checks the movie, track and media numbers that routines receive, and maps a checked track to its
 * medium. ValidateMovie looks the number up among live movies and accepts it only when it is
 * loaded and owned by the calling thread. ValidateTrackRef finds the live track, validates its
 * movie and unpacks the kind and index; ValidateMediaRef goes through the track behind the medium.
 * Errors go either to the caller, or through RecordMovieError to the movie's owner thread and
 * client record.
 */
#include "movie/validation.h"

#include "client_records.h"
#include "movie/live_movies.h"
#include "movie/movie_record.h"
#include "movie/track_refs.h"
#include "win/kernel.h"

namespace cincore {

// The code is narrowed to 16 bits before it is recorded.
std::int32_t RecordCallerError(std::int32_t code) { return RecordError(static_cast<std::int16_t>(code)); }

std::int32_t RecordMovieError(const MovieRecord& movie, std::int32_t code) {
  return RecordObjectError(movie.ownerThreadId, movie.clientRecord, static_cast<std::int16_t>(code));
}

MovieRecord* ValidateMovie(CinMovie movie) {
  MovieRecord* record = TheLiveMovies().Find(movie);
  // A number that no live movie has answers null without recording an error here, so callers
  // record their own.
  if (record == nullptr) return nullptr;
  if (!record->loaded || record->ownerThreadId != GetCurrentThreadId()) {
    RecordCallerError(kCoreErrBadMovie);
    return nullptr;
  }
  return record;
}

ValidTrack ValidateTrackRef(CinTrack track) {
  const LiveTrack* live = FindLiveTrack(track);
  if (live != nullptr) {
    const std::uint32_t kind = KindOf(live->kindIndex);
    MovieRecord* movie = ValidateMovie(live->movie);
    // Only packed kinds 1 to 6 become a MediaKind; any other kind is refused as a bad track.
    if (movie != nullptr && kind >= 1 && kind <= 6)
      return ValidTrack{movie, static_cast<MediaKind>(kind), IndexOf(live->kindIndex)};
  }
  // A track whose movie was refused has already recorded the bad-movie code, and the bad-track
  // code is recorded after it.
  RecordCallerError(kCoreErrBadTrack);
  return ValidTrack{};
}

ValidTrack ValidateMediaRef(CinMedia media) {
  ValidTrack track = ValidateTrackRef(TrackRefOf(media));
  if (!track) RecordCallerError(kCoreErrBadMedia);
  return track;
}

MediaRecord* MediumOf(const MovieRecord& movie, MediaKind kind, std::uint32_t index) {
  switch (kind) {
    // A sound index past the end of the chain answers null instead of reading beyond the vector.
    case MediaKind::kSound: return index < movie.sound.size() ? movie.sound[index].get() : nullptr;
    case MediaKind::kVideo: return movie.video.get();
    case MediaKind::kText: return movie.AnyText();
    case MediaKind::kMpeg: return movie.mpeg.get();
    case MediaKind::kMusic: return movie.music.get();
    case MediaKind::kSprite: return movie.sprite.get();
  }
  return nullptr;
}

VisualMedia* GetVisibleMedia(const MovieRecord& movie, MediaKind kind) {
  if (!IsVisualKind(kind) || (movie.visibleMask & VisibleBit(kind)) == 0) return nullptr;
  switch (kind) {
    case MediaKind::kVideo: return movie.video.get();
    // Text answers textMedia directly, not AnyText as MediumOf does.
    case MediaKind::kText: return movie.textMedia;
    case MediaKind::kMpeg: return movie.mpeg.get();
    case MediaKind::kSprite: return movie.sprite.get();
    default: return nullptr;
  }
}

}  // namespace cincore

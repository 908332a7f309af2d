// Reading a medium's samples and descriptions, and searching a movie's text.
#include "core/math/fixed_math.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "movie/track_refs.h"

namespace cincore {

namespace core = movielib::core;

// Reads one sample of a medium into the caller's buffer. The media time is first rounded into
// movie time, and an overflow or a time outside [0, duration) is refused before the medium is
// read. A null args block returns 0 and records nothing.
std::int32_t ReadMediaSampleRoutine(void* args) {
  auto* a = ArgsOf<CinReadSampleArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateMediaRef(a->media);
  if (!track) return kCoreErrBadMedia;
  MovieRecord& movie = *track.movie;
  MediaRecord* medium = MediumOf(movie, track.kind, track.index);
  if (medium == nullptr) return RecordMovieError(movie, kCoreErrBadMedia);
  const std::int32_t movieTime = core::RoundedMulDiv(a->mediaTime, movie.timeScale, medium->GetTimeScale());
  if (movieTime == core::kMulDivOverflow || movieTime < 0 || movieTime >= movie.duration)
    return RecordMovieError(movie, kCoreErrTimeOutside);
  SampleRead read;
  read.data = a->data;
  // A zero size or count limit becomes the largest int32 value, so 0 means no limit.
  read.maxSize = a->maxSize != 0 ? a->maxSize : 0x7FFFFFFF;
  read.mediaTime = a->mediaTime;
  read.maxCount = a->maxCount != 0 ? a->maxCount : 0x7FFFFFFF;
  std::int32_t result = medium->ReadSample(read);
  // The description is fetched only after a successful read, using the description index that the
  // read reported.
  if (result == 0 && a->description != 0) result = medium->GetSampleDescription(read.descriptionIndex, a->description);
  // The out fields are filled even when the read or the description failed, from whatever the read
  // record then holds.
  if (a->size != nullptr) *a->size = read.size;
  if (a->sampleTime != nullptr) *a->sampleTime = read.sampleTime;
  if (a->sampleDuration != nullptr) *a->sampleDuration = read.sampleDuration;
  if (a->descriptionIndex != nullptr) *a->descriptionIndex = read.descriptionIndex;
  if (a->count != nullptr) *a->count = read.count;
  // The flags value is 0 for a sync sample and 1 for any other sample.
  if (a->flags != nullptr) *a->flags = read.sync ? 0 : 1;
  return result != 0 ? RecordMovieError(movie, result) : 0;
}

std::int32_t GetMovieVideoDescriptionRoutine(void* args) {
  auto* a = ArgsOf<CinVideoDescriptionArgs>(args);
  MovieRecord* movie = a != nullptr ? ValidateMovie(a->movie) : nullptr;
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  if (!movie->video) return RecordMovieError(*movie, kCoreErrNoVisualMedia);
  const std::int32_t result = movie->video->GetImageDescription(a->description);
  return result != 0 ? RecordMovieError(*movie, result) : 0;
}

std::int32_t FindTextInMovieRoutine(void* args) {
  auto* a = ArgsOf<CinFindTextArgs>(args);
  MovieRecord* movie = a != nullptr ? ValidateMovie(a->movie) : nullptr;
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  // The search uses the medium held in textMediaAlt, not the one in textMedia.
  VisualMedia* text = movie->textMediaAlt.get();
  if (text == nullptr) return RecordMovieError(*movie, kCoreErrNoTextMedia);
  if (a->length < 1) return RecordMovieError(*movie, kCoreErrShortText);
  if (a->text == nullptr) return RecordMovieError(*movie, kCoreErrParameter);
  // The track number is fetched, and may be created, before the search runs, so it is set even
  // when the search fails.
  if (a->track != nullptr) *a->track = GetTrackRef(*movie, KindIndex(MediaKind::kText));
  const std::int32_t result = text->FindText(a->text, a->length, a->flags, a->time, a->offset);
  return result != 0 ? RecordMovieError(*movie, result) : 0;
}

}  // namespace cincore

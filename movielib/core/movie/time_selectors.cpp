// Time values and a movie's times.
#include "core/math/fixed_math.h"
#include "core/math/wide_math.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "time/movie_clock.h"

namespace cincore {
namespace {

namespace core = movielib::core;

// The record's low and high words are joined into one wide value.
core::Wide WideOf(const CinTimeRecord& record) { return core::Wide{record.valueLo, record.valueHi}; }

// A copy of the record in another scale: false when either scale is below 1
// or the value does not fit.
bool Rescaled(const CinTimeRecord& record, std::int32_t newScale, CinTimeRecord* out) {
  if (record.timeScale < 1 || newScale < 1) return false;
  core::Wide value = WideOf(record);
  // A zero result from WideScale means the scaled value does not fit.
  if (core::WideScale(&value, newScale, record.timeScale) == 0) return false;
  *out = record;
  out->valueLo = value.lo;
  out->valueHi = value.hi;
  out->timeScale = newScale;
  return true;
}

}  // namespace

// The record is replaced, and 1 returned, only when the rescale succeeds. Any failure leaves it
// unchanged and returns 0.
std::int32_t RescaleTimeRecordRoutine(void* args) {
  auto* a = ArgsOf<CinRescaleTimeArgs>(args);
  if (a == nullptr || a->record == nullptr) return 0;
  CinTimeRecord scaled;
  if (!Rescaled(*a->record, a->newScale, &scaled)) return 0;
  *a->record = scaled;
  return 1;
}

// Adds the source, rescaled to the destination's scale. For example, 600 at scale 600 becomes 30
// at scale 30, so a destination of 90 at 30 becomes 120. A source with a time base is refused. The
// result is 0 on every path, so it does not tell the caller whether the add happened.
std::int32_t AddTimeRecordRoutine(void* args) {
  auto* a = ArgsOf<CinTimeRecordArgs>(args);
  if (a == nullptr || a->destination == nullptr || a->source == nullptr) return 0;
  if (a->source->timeBase != 0) return 0;
  CinTimeRecord scaled;
  if (!Rescaled(*a->source, a->destination->timeScale, &scaled)) return 0;
  core::Wide sum = WideOf(*a->destination);
  const core::Wide addend = WideOf(scaled);
  core::WideAdd(&sum, &addend);
  a->destination->valueLo = sum.lo;
  a->destination->valueHi = sum.hi;
  return 0;
}

std::int32_t SubtractTimeRecordRoutine(void* args) {
  auto* a = ArgsOf<CinTimeRecordArgs>(args);
  if (a == nullptr || a->destination == nullptr || a->source == nullptr) return 0;
  CinTimeRecord& destination = *a->destination;
  // A based time cannot be taken from a plain duration, but any other pairing is allowed.
  if (a->source->timeBase != 0 && destination.timeBase == 0) return 0;
  CinTimeRecord scaled;
  // The destination keeps its own scale, and only the source is converted to it.
  if (!Rescaled(*a->source, destination.timeScale, &scaled)) return 0;
  core::Wide difference = WideOf(destination);
  const core::Wide subtrahend = WideOf(scaled);
  core::WideSubtract(&difference, &subtrahend);
  destination.valueLo = difference.lo;
  destination.valueHi = difference.hi;
  // Two times of a base give a plain duration.
  if (a->source->timeBase != 0) destination.timeBase = 0;
  return 0;
}

std::int32_t GetMovieDurationRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return m.duration; });
}
std::int32_t GetMovieTimeScaleRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return m.timeScale; });
}
std::int32_t GetMovieCurrentTimeRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return GetMovieTimeNow(m); });
}
std::int32_t GetMoviePosterTimeRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return m.posterTime; });
}
std::int32_t GetMovieCreationTimeRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, -1,
                               [](MovieRecord& m, CinMovieArgs&) { return static_cast<std::int32_t>(m.creationTime); });
}
std::int32_t GetMovieModificationTimeRoutine(void* args) {
  return OnMovie<CinMovieArgs>(
      args, -1, [](MovieRecord& m, CinMovieArgs&) { return static_cast<std::int32_t>(m.modificationTime); });
}

// For the whole-movie range only start is written, as -1, and duration is left untouched.
// Otherwise duration is end minus start, so 100 to 400 gives 300.
std::int32_t GetMoviePlayRangeRoutine(void* args) {
  return OnMovie<CinMovieRangeArgs>(args, 0, [](MovieRecord& m, CinMovieRangeArgs& a) {
    if (m.wholeMovieRange) {
      if (a.start != nullptr) *a.start = -1;
      return 0;
    }
    if (a.start != nullptr) *a.start = m.playStart;
    if (a.duration != nullptr) *a.duration = m.playEnd - m.playStart;
    return 0;
  });
}

std::int32_t GetMovieSelectionRoutine(void* args) {
  return OnMovie<CinMovieRangeArgs>(args, 0, [](MovieRecord& m, CinMovieRangeArgs& a) {
    if (a.start != nullptr) *a.start = m.selectionStart;
    if (a.duration != nullptr) *a.duration = m.selectionDuration;
    return 0;
  });
}

// Maps a movie time into the scale of the track's medium, rounding the result. For example, 300 at
// movie scale 600 with medium scale 44100 gives 22050.
std::int32_t ScaleTimeToMediaRoutine(void* args) {
  auto* a = ArgsOf<CinScaleTimeArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->track);
  // An invalid track number returns 0 without recording an error.
  if (!track) return 0;
  MediaRecord* medium = MediumOf(*track.movie, track.kind, track.index);
  // The comma operator records the caller error and still returns 0.
  if (medium == nullptr) return RecordCallerError(kCoreErrBadTrack), 0;
  // A time that does not fit, or a movie without a time scale, answers
  // 0x80000000: callers take it for a very large time, never for time 0.
  return core::RoundedMulDiv(a->movieTime, medium->GetTimeScale(), track.movie->timeScale);
}

}  // namespace cincore

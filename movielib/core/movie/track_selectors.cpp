// Tracks and media: finding them, their numbers, enabling them, and what
// their media answer.
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "movie/track_refs.h"

namespace cincore {
namespace {

// The movie's tracks in the order of GetMovieTrackByIndex.
std::vector<std::uint32_t> TracksInOrder(const MovieRecord& movie) {
  // The order is fixed: video, mpeg, music, text, each sound in chain order, then sprite. A movie
  // with video and two sounds gives video, sound 0, sound 1, so index 2 of GetMovieTrackByIndex
  // names sound 0, and CountMovieTracks answers 3 from the same list.
  std::vector<std::uint32_t> order;
  if (movie.video) order.push_back(KindIndex(MediaKind::kVideo));
  if (movie.mpeg) order.push_back(KindIndex(MediaKind::kMpeg));
  if (movie.music) order.push_back(KindIndex(MediaKind::kMusic));
  // Text is a single track, present whenever AnyText finds a medium.
  if (movie.AnyText() != nullptr) order.push_back(KindIndex(MediaKind::kText));
  for (std::uint32_t i = 0; i < movie.sound.size(); ++i) order.push_back(KindIndex(MediaKind::kSound, i));
  if (movie.sprite) order.push_back(KindIndex(MediaKind::kSprite));
  return order;
}

// For a type it does not know, it clears *known and still answers kSound, so callers must test
// *known before using the kind.
MediaKind KindOfType(FourCharCode type, bool* known) {
  *known = true;
  switch (type) {
    case CIN_MEDIA_VIDEO: return MediaKind::kVideo;
    case CIN_MEDIA_MPEG: return MediaKind::kMpeg;
    case CIN_MEDIA_MUSIC: return MediaKind::kMusic;
    case CIN_MEDIA_SPRITE: return MediaKind::kSprite;
    case CIN_MEDIA_TEXT: return MediaKind::kText;
    case CIN_MEDIA_SOUND: return MediaKind::kSound;
    default: *known = false; return MediaKind::kSound;
  }
}

FourCharCode TypeOfKind(MediaKind kind) {
  switch (kind) {
    case MediaKind::kSound: return CIN_MEDIA_SOUND;
    case MediaKind::kVideo: return CIN_MEDIA_VIDEO;
    case MediaKind::kText: return CIN_MEDIA_TEXT;
    case MediaKind::kMpeg: return CIN_MEDIA_MPEG;
    case MediaKind::kMusic: return CIN_MEDIA_MUSIC;
    case MediaKind::kSprite: return CIN_MEDIA_SPRITE;
  }
  // Reached only for a value outside the six kinds; the type is then 0.
  return 0;
}

CinTrack FindTrack(MovieRecord& movie, const CinFindTrackArgs& a) {
  // A search by characteristic is refused even when the type flag is also set; only a plain
  // by-type search goes on.
  const bool byType = (a.flags & CIN_TRACK_BY_TYPE) != 0 && (a.flags & CIN_TRACK_BY_CHARACTERISTIC) == 0;
  const bool enabledOnly = (a.flags & CIN_TRACK_ENABLED_ONLY) != 0;
  // Indices start at 1, and only sound can have more than one track. For example, index 2 with the
  // video type records a parameter error and answers 0.
  if (!byType || a.index < 1 || (a.index > 1 && a.type != CIN_MEDIA_SOUND)) {
    RecordMovieError(movie, kCoreErrParameter);
    return 0;
  }
  bool known;
  const MediaKind kind = KindOfType(a.type, &known);
  // An unknown type answers 0 without recording an error.
  if (!known) return 0;
  if (kind == MediaKind::kSound) {
    // When asked, only enabled sounds are counted. With sounds on, off, on and index 2, i=0 counts
    // 1, i=1 is skipped, and i=2 counts 2, so chain entry 2 is answered.
    std::int32_t counted = 0;
    for (std::uint32_t i = 0; i < movie.sound.size(); ++i) {
      if (enabledOnly && !movie.sound[i]->IsEnabled()) continue;
      if (++counted == a.index) return GetTrackRef(movie, KindIndex(MediaKind::kSound, i));
    }
    return 0;
  }
  if (MediumOf(movie, kind, 0) == nullptr) return 0;
  // For a visual kind, enabled means its visible bit is set; a kind that IsVisualKind rejects is
  // not checked here.
  if (enabledOnly && IsVisualKind(kind) && GetVisibleMedia(movie, kind) == nullptr) return 0;
  return GetTrackRef(movie, KindIndex(kind));
}

// The valid track's medium, or null with the error recorded on its movie.
MediaRecord* PresentMedium(const ValidTrack& track, std::int32_t absentError) {
  MediaRecord* medium = MediumOf(*track.movie, track.kind, track.index);
  if (medium == nullptr) RecordMovieError(*track.movie, absentError);
  return medium;
}

}  // namespace

std::int32_t FindMovieTrackOfTypeRoutine(void* args) {
  return OnMovie<CinFindTrackArgs>(args, 0, [](MovieRecord& m, CinFindTrackArgs& a) {
    return static_cast<std::int32_t>(FindTrack(m, a));
  });
}

std::int32_t GetMovieTrackByIndexRoutine(void* args) {
  auto* a = ArgsOf<CinTrackIndexArgs>(args);
  if (a == nullptr) return 0;
  MovieRecord* movie = ValidateMovie(a->movie);
  // The comma expression records the error and then answers 0.
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie), 0;
  const std::vector<std::uint32_t> order = TracksInOrder(*movie);
  // The index is 1-based and is tested below 1 before the size_t cast, so a negative index cannot
  // wrap into range.
  if (a->index < 1 || static_cast<std::size_t>(a->index) > order.size())
    return RecordMovieError(*movie, kCoreErrTrackIndex), 0;
  return static_cast<std::int32_t>(GetTrackRef(*movie, order[static_cast<std::size_t>(a->index) - 1]));
}

std::int32_t CountMovieTracksRoutine(void* args) {
  auto* a = ArgsOf<CinMovieArgs>(args);
  MovieRecord* movie = a != nullptr ? ValidateMovie(a->movie) : nullptr;
  // Missing arguments and a refused movie both record the bad-movie code.
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie), 0;
  return static_cast<std::int32_t>(TracksInOrder(*movie).size());
}

std::int32_t GetTrackMovieRoutine(void* args) {
  auto* a = ArgsOf<CinTrackArgs>(args);
  const ValidTrack track = a != nullptr ? ValidateTrackRef(a->track) : ValidTrack{};
  // A refused track has already recorded the bad-track error in ValidateTrackRef; this records the
  // bad-movie code as well.
  if (!track) return RecordCallerError(kCoreErrBadMovie), 0;
  return static_cast<std::int32_t>(track.movie->self);
}

std::int32_t GetTrackMediaRoutine(void* args) {
  auto* a = ArgsOf<CinTrackArgs>(args);
  // Only the track number is checked; the media number is derived from it whether or not the
  // medium is present.
  if (a == nullptr || !ValidateTrackRef(a->track)) return 0;
  return static_cast<std::int32_t>(MediaRefOf(a->track));
}

std::int32_t GetMediaTrackRoutine(void* args) {
  auto* a = ArgsOf<CinMediaArgs>(args);
  if (a == nullptr || !ValidateMediaRef(a->media)) return 0;
  return static_cast<std::int32_t>(TrackRefOf(a->media));
}

// Visual kinds keep their enabled state in the movie's visibleMask, while sound, mpeg and music
// keep it on the medium itself. A kind in both groups has both updated.
void SetMediumEnabled(MovieRecord& movie, MediaKind kind, MediaRecord& medium, bool on) {
  if (IsVisualKind(kind)) {
    const std::uint16_t bit = VisibleBit(kind);
    // The | and & promote to int, hence the cast back to 16 bits.
    movie.visibleMask = static_cast<std::uint16_t>(on ? movie.visibleMask | bit : movie.visibleMask & ~bit);
  }
  if (kind == MediaKind::kSound || kind == MediaKind::kMpeg || kind == MediaKind::kMusic) medium.SetEnabled(on);
}

// Unlike the getters, this answers the error code itself for a refused track or an absent medium,
// and 0 on success.
std::int32_t SetTrackEnabledRoutine(void* args) {
  auto* a = ArgsOf<CinTrackEnabledArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->track);
  if (!track) return kCoreErrBadTrack;
  MediaRecord* medium = PresentMedium(track, kCoreErrBadTrack);
  if (medium == nullptr) return kCoreErrBadTrack;
  SetMediumEnabled(*track.movie, track.kind, *medium, a->enabled != 0);
  return 0;
}

std::int32_t IsTrackEnabledRoutine(void* args) {
  auto* a = ArgsOf<CinTrackArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateTrackRef(a->track);
  if (!track) return 0;
  MediaRecord* medium = PresentMedium(track, kCoreErrBadTrack);
  if (medium == nullptr) return 0;
  // Sound, mpeg and music answer from the medium's own flag; the other kinds answer from their
  // visible bit.
  if (track.kind == MediaKind::kSound || track.kind == MediaKind::kMpeg || track.kind == MediaKind::kMusic)
    return medium->IsEnabled() ? 1 : 0;
  return (track.movie->visibleMask & VisibleBit(track.kind)) != 0 ? 1 : 0;
}

std::int32_t GetMediaTimeScaleRoutine(void* args) {
  auto* a = ArgsOf<CinMediaArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateMediaRef(a->media);
  // A refused media number answers 1; missing arguments or an absent medium answer 0.
  if (!track) return 1;
  MediaRecord* medium = MediumOf(*track.movie, track.kind, track.index);
  return medium != nullptr ? medium->GetTimeScale() : 0;
}

std::int32_t GetMediaLanguageRoutine(void* args) {
  auto* a = ArgsOf<CinMediaArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateMediaRef(a->media);
  if (!track) return 0;
  MediaRecord* medium = MediumOf(*track.movie, track.kind, track.index);
  return medium != nullptr ? medium->GetLanguage() : 0;
}

std::int32_t GetMediaHandlerInfoRoutine(void* args) {
  auto* a = ArgsOf<CinMediaInfoArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateMediaRef(a->media);
  if (!track) return 0;
  // Each output is written only when its pointer is given. The name is emptied by zeroing its
  // first byte, and any valid media answers 0.
  if (a->mediaType != nullptr) *a->mediaType = TypeOfKind(track.kind);
  if (a->name != nullptr) a->name[0] = 0;
  if (a->manufacturer != nullptr) *a->manufacturer = CIN_FOUR_CC('p', 'm', 'r', 'n');
  return 0;
}

std::int32_t CopyMediaSampleDescriptionRoutine(void* args) {
  auto* a = ArgsOf<CinSampleDescriptionArgs>(args);
  if (a == nullptr) return 0;
  const ValidTrack track = ValidateMediaRef(a->media);
  if (!track) return kCoreErrBadMedia;
  // RecordMovieError answers the code it records, so a zero description both records and returns
  // the parameter error.
  if (a->description == 0) return RecordMovieError(*track.movie, kCoreErrParameter);
  MediaRecord* medium = PresentMedium(track, kCoreErrBadMedia);
  if (medium == nullptr) return kCoreErrBadMedia;
  const std::int32_t result = medium->GetSampleDescription(a->index, a->description);
  // A failure from the medium is recorded on the movie and returned; success answers 0.
  return result != 0 ? RecordMovieError(*track.movie, result) : 0;
}

std::int32_t GetMovieDataSizeInRangeRoutine(void* args) {
  return OnMovie<CinMovieDataSizeArgs>(args, 0, [](MovieRecord& m, CinMovieDataSizeArgs& a) -> std::int32_t {
    // A start equal to the movie's duration passes this test, but the next one refuses it, since
    // any duration of at least 1 then reaches past the end.
    if (a.start > m.duration) return RecordMovieError(m, kCoreErrTimeOutside), 0;
    // The sum is taken in 64 bits so that start + duration cannot overflow.
    if (a.duration < 1 || a.duration > m.duration || std::int64_t{a.start} + a.duration > m.duration)
      return RecordMovieError(m, kCoreErrBadDuration), 0;
    // The end is inclusive unless the range reaches the movie's end. With a movie duration of 600,
    // start 100 and duration 200 ask for 100 to 299, while start 0 and duration 600 keep 600.
    std::int32_t end = a.start + a.duration;
    if (end < m.duration) --end;
    std::int64_t total = 0;
    if (m.video) total += m.video->GetDataSize(a.start, end);
    for (auto& sound : m.sound) total += sound->GetDataSize(a.start, end);
    if (MediaRecord* text = m.AnyText()) total += text->GetDataSize(a.start, end);
    if (m.sprite) total += m.sprite->GetDataSize(a.start, end);
    if (m.mpeg) total += m.mpeg->GetDataSize(a.start, end);
    // The summed size is clamped at INT32_MAX rather than wrapped.
    return total > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(total);
  });
}

}  // namespace cincore

/*
 * Fills a MovieRecord from a movie file by giving ReadMovieFile a reader set bound to the record
 * and to a MovieData over its data-handler record. Each reader copies header values into the
 * record and loads media through the installed loaders, failing with kNotAMovie when none loads.
 * It then lays out visual media, sets the play range and time, and plans sound interleaving. The
 * reader set and byte source live for one ReadMovieIntoRecord call. That call applies the
 * preferred volume and marks the record prepared only on success.
 */
#include "core/moviefile/movie_record_reading.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/math/user_data.h"
#include "core/moviefile/avi_reader.h"
#include "core/moviefile/data_handler_movie_data.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/movie_file_kind.h"
#include "core/moviefile/mpeg_stream_scan.h"
#include "core/moviefile/sound_interleave.h"
#include "library_state.h"
#include "media/media_loaders.h"
#include "media/track_corners.h"
#include "movie/movie_life.h"
#include "movie/movie_record.h"
#include "movie/movie_routines.h"
#include "mpeg/mpeg_media.h"
#include "time/movie_clock.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace cincore {
namespace {

namespace mf = movielib::core::moviefile;

// Bits per pixel of the screen, or 16 when no screen device context can be had. A context that was
// obtained is always released again.
int ScreenDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = screen != nullptr ? GetDeviceCaps(screen, BITSPIXEL) : 16;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return depth;
}

class RecordReaders final : public mf::MovieFileReaders {
 public:
  // Holds references only: the record and the source must outlive every reader call, as they do
  // within ReadMovieIntoRecord.
  RecordReaders(MovieRecord& movie, mf::MovieData& data) : movie_(movie), data_(data) {}

  std::int16_t ReadMoovMovie(std::uint32_t offset) override {
    mf::SelectionPreferences preferences;
    preferences.userLanguage = Library().regionCode;
    preferences.screenDepth = ScreenDepth();
    // Tracks with data outside the file are dropped unless the library ignores data references.
    preferences.dropTracksWithDataElsewhere = !Library().ignoreDataReferences;
    mf::MovieAtomContents contents;
    if (const std::int16_t error = mf::ReadMovieAtoms(data_, offset, preferences, &contents); error != 0) return error;
    const mf::MovieHeaderFields& header = contents.header;
    // Header values go into the record before any media load. A read that ends with kNotAMovie
    // below still leaves them set.
    movie_.duration = header.duration;
    movie_.timeScale = header.timeScale;
    movie_.posterTime = header.posterTime;
    movie_.preferredRate = header.preferredRate;
    movie_.preferredVolume = movie_.volume = header.preferredVolume;
    movie_.creationTime = header.creationTime;
    movie_.modificationTime = header.modificationTime;
    movie_.selectionStart = header.selectionStart;
    movie_.selectionDuration = header.selectionDuration;
    // playStart holds the header's current time only until StartPlayRange sets it to 0 on the path
    // that succeeds.
    movie_.playStart = header.currentTime;
    // The static_assert stops the byte copy of the matrix from over- or under-running if either
    // type changes size.
    static_assert(sizeof movie_.matrix == sizeof header.matrix);
    std::memcpy(&movie_.matrix, header.matrix.data(), sizeof movie_.matrix);
    movie_.colorTable = std::move(contents.colourTable);
    // User data already in the record is kept. A list is built only when the file has some and the
    // record has none.
    if (contents.hasUserData && movie_.userData == nullptr) {
      movie_.userData = movielib::core::NewUserDataListFromFile(movie_.dataHandlerRecord, contents.userDataOffset,
                                                                contents.userDataSize);
    }
    LoadMoovMedia(contents);
    if (!AnyMedium()) return mf::kNotAMovie;
    // Layout needs the matrix copied above, since each medium's corners go through it. Hidden
    // tracks are disabled only afterwards, so they still count in the box.
    LayOutMoovMedia();
    DisableHiddenTracks(contents);
    // Only visual media give a tracks rectangle; a movie with only sound or music keeps the box
    // from layout.
    if (AnyVisualMedium()) SetMovieBox(movie_, GetTracksRect(movie_));
    StartPlayRange();
    // The time set here is the header's current time, not the 0 that StartPlayRange leaves as the
    // play start.
    SetMovieTimeInternal(movie_, header.currentTime);
    PlanInterleave();
    return 0;
  }

  std::int16_t ReadAVIMovie(std::uint32_t offset) override {
    mf::AviContents contents;
    if (const std::int16_t error = mf::ReadAviFile(data_, offset, &contents); error != 0) return error;
    movie_.timeScale = mf::kAviTimeScale;
    movie_.duration = contents.duration;
    movie_.box = {0, 0, static_cast<LONG>(contents.width), static_cast<LONG>(contents.height)};
    movie_.preferredVolume = movie_.volume = 256;
    movie_.preferredRate = 0x10000;
    const MediaLoaders& loaders = TheMediaLoaders();
    std::int32_t videoDuration = 0;
    std::int32_t soundDuration = 0;
    // One holder serves both loaders: a loaded video is released out of it before the sound loader
    // fills it.
    std::unique_ptr<MediaRecord> medium;
    if (contents.video && loaders.aviVideo != nullptr &&
        loaders.aviVideo(movie_, contents, &medium, &videoDuration) == 0) {
      // The video loader's medium is taken as a VisualMedia; the loader must give one.
      movie_.video.reset(static_cast<VisualMedia*>(medium.release()));
    }
    if (contents.sound && loaders.aviSound != nullptr &&
        loaders.aviSound(movie_, contents, &medium, &soundDuration) == 0) {
      movie_.sound.push_back(std::move(medium));
    }
    if (!AnyMedium()) return mf::kNotAMovie;
    // The loaders' durations replace the file's. Video 1200 and sound 1180 give 1200, and a movie
    // with only sound takes the sound's duration.
    movie_.duration = std::max(videoDuration, soundDuration);
    movielib::core::SetIdentityMatrix(&movie_.matrix);
    if (movie_.video) {
      movie_.video->displayRect = movie_.video->naturalRect = movie_.box;
      SetRectRgn(movie_.updateRegion.get(), movie_.box.left, movie_.box.top, movie_.box.right, movie_.box.bottom);
      // Assigned rather than ORed, so video is the only visible kind an AVI gets.
      movie_.visibleMask = VisibleBit(MediaKind::kVideo);
      ComputeMovieLayout(movie_);
    }
    StartPlayRange();
    SetMovieTimeInternal(movie_, 0);
    PlanInterleave();
    return 0;
  }

  std::int16_t ReadMPEGMovie(std::uint32_t offset) override {
    movie_.preferredVolume = movie_.volume = 256;
    std::uint32_t size = 0;
    if (const std::int16_t error = data_.GetSize(&size); error != 0) return error;
    std::unique_ptr<MpegMedia> medium;
    // The length is computed in 64 bits. A 1000-byte file at offset 8 gives 992, and an offset
    // past the end gives a negative length instead of a wrapped one.
    if (const std::int32_t error = MPEGMediaLoadFile(movie_, movie_.dataHandlerRecord, offset,
                                                     std::int64_t{size} - offset, movie_.volume, &medium);
        error != 0)
      return static_cast<std::int16_t>(error);
    // Adding 0x8000 before the 16-bit shift rounds to the nearest whole value: 0x01408000 becomes
    // 321 and 0x01407FFF becomes 320.
    movie_.box = {0, 0, (medium->width + 0x8000) >> 16, (medium->height + 0x8000) >> 16};
    medium->displayRect = medium->naturalRect = movie_.box;
    SetRectRgn(movie_.updateRegion.get(), movie_.box.left, movie_.box.top, movie_.box.right, movie_.box.bottom);
    movie_.duration = medium->duration;
    movie_.mpeg = std::move(medium);
    movielib::core::SetIdentityMatrix(&movie_.matrix);
    movie_.preferredRate = 0x10000;
    movie_.visibleMask = VisibleBit(MediaKind::kMpeg);
    movie_.timeScale = mf::kMpegTimeScale;
    ComputeMovieLayout(movie_);
    StartPlayRange();
    SetMovieTimeInternal(movie_, 0);
    PlanInterleave();
    return 0;
  }

 private:
  // Each chosen track with its kind's loader, in the library's order:
  // video, the sound tracks in file order (up to the first that fails),
  // text, sprite, MPEG, music. A track whose loader fails, or whose kind
  // has none, loads no medium.
  void LoadMoovMedia(mf::MovieAtomContents& contents) {
    const MediaLoaders& loaders = TheMediaLoaders();
    // A null loader or a failing one yields no medium. A medium the loader left behind on failure
    // is dropped.
    auto load = [&](MoovMediaLoader loader, mf::TrackCandidate& candidate) {
      std::unique_ptr<MediaRecord> medium;
      if (loader == nullptr) return medium;
      const MoovTrackSource source{movie_, candidate.trackAtoms, contents.fileSize};
      if (loader(source, &medium) != 0) medium.reset();
      return medium;
    };
    // Only the candidate's presence decides whether to load. The loaded medium is taken as a
    // VisualMedia.
    auto visual = [&](MoovMediaLoader loader, std::optional<mf::TrackCandidate>& candidate) {
      std::unique_ptr<VisualMedia> medium;
      if (candidate) medium.reset(static_cast<VisualMedia*>(load(loader, *candidate).release()));
      return medium;
    };
    movie_.video = visual(loaders.video, contents.video);
    for (mf::TrackCandidate& candidate : contents.sounds) {
      std::unique_ptr<MediaRecord> sound = load(loaders.sound, candidate);
      if (!sound) break;
      movie_.sound.push_back(std::move(sound));
    }
    movie_.textMediaAlt = visual(loaders.text, contents.text);
    // textMedia is a non-owning pointer into textMediaAlt, set only when that medium can draw.
    movie_.textMedia = movie_.textMediaAlt && movie_.textMediaAlt->CanDraw() ? movie_.textMediaAlt.get() : nullptr;
    movie_.sprite = visual(loaders.sprite, contents.sprite);
    movie_.mpeg = visual(loaders.mpeg, contents.mpeg);
    // Music stays a plain MediaRecord and is not cast to a visual kind.
    if (contents.music) movie_.music = load(loaders.music, *contents.music);
  }

  // These two decide whether the file counts as a movie at all and whether the movie box is set
  // from the tracks.
  bool AnyVisualMedium() const { return movie_.video || movie_.AnyText() || movie_.sprite || movie_.mpeg; }
  bool AnyMedium() const { return AnyVisualMedium() || movie_.music || !movie_.sound.empty(); }

  // Each visual medium is visible, at its corners through the movie's
  // matrix; the box holds them all.
  void LayOutMoovMedia() {
    RECT box{};
    // The order of this table is the order in which media are laid out and united into the box.
    const struct {
      VisualMedia* medium;
      MediaKind kind;
    } visuals[] = {{movie_.video.get(), MediaKind::kVideo},
                   {movie_.AnyText(), MediaKind::kText},
                   {movie_.sprite.get(), MediaKind::kSprite},
                   {movie_.mpeg.get(), MediaKind::kMpeg}};
    for (const auto& v : visuals) {
      if (v.medium == nullptr) continue;
      movie_.visibleMask |= VisibleBit(v.kind);
      v.medium->displayRect = v.medium->naturalRect = CornersToRect(v.medium->corners, movie_.matrix);
      box = movielib::core::UniteRects(box, v.medium->naturalRect);
    }
    // The box starts as an all-zero RECT and takes in each present medium's rectangle.
    movie_.box = box;
    ComputeMovieLayout(movie_);
  }

  // Tracks whose header does not mark them enabled load but stay hidden.
  void DisableHiddenTracks(const mf::MovieAtomContents& contents) {
    auto disableUnless = [&](const std::optional<mf::TrackCandidate>& candidate, MediaRecord* medium,
                             MediaKind kind) {
      // Only the four visual kinds are checked here; sound and music tracks are not touched
      // whatever their flags.
      if (candidate && medium != nullptr && (candidate->flags & mf::kTrackEnabled) == 0)
        SetMediumEnabled(movie_, kind, *medium, false);
    };
    disableUnless(contents.mpeg, movie_.mpeg.get(), MediaKind::kMpeg);
    disableUnless(contents.text, movie_.AnyText(), MediaKind::kText);
    disableUnless(contents.sprite, movie_.sprite.get(), MediaKind::kSprite);
    disableUnless(contents.video, movie_.video.get(), MediaKind::kVideo);
  }

  void StartPlayRange() {
    // The play range is the whole duration, and music and every sound medium get the same range.
    movie_.playStart = 0;
    movie_.playEnd = movie_.duration;
    if (movie_.music) movie_.music->SetPlayRange(0, movie_.duration);
    ForEachSound(movie_, [&](MediaRecord& sound) { sound.SetPlayRange(0, movie_.duration); });
  }

  void PlanInterleave() {
    // Interleaving is planned only when both a sound and a video medium loaded. The first sound's
    // data offsets stand in for all sounds.
    if (movie_.sound.empty() || !movie_.video) return;
    mf::InterleaveProbe probe;
    probe.movieTimeScale = movie_.timeScale;
    // Milliseconds are computed in 64 bits, so duration 600 at time scale 600 gives 1000. A zero
    // time scale gives 0 rather than a division by zero.
    probe.durationMs = movie_.timeScale > 0
                           ? static_cast<std::int32_t>(std::int64_t{movie_.duration} * 1000 / movie_.timeScale)
                           : 0;
    MediaRecord& sound = *movie_.sound.front();
    // The probes capture the sound and this object by reference, so they are valid only during
    // PlanSoundInterleave.
    probe.soundOffsetAt = [&sound](std::int32_t t) { return sound.DataOffsetAt(t); };
    probe.videoOffsetAt = [this](std::int32_t t) { return movie_.video->DataOffsetAt(t); };
    std::int16_t hintError = 0;
    const std::optional<std::int32_t> ahead = mf::PlanSoundInterleave(probe, data_, &hintError);
    // A hint error is recorded on the movie but does not fail the read.
    if (hintError != 0) RecordMovieError(movie_, hintError);
    // With a plan, every sound, not only the probed one, gets the same buffer-ahead.
    if (ahead) ForEachSound(movie_, [&](MediaRecord& s) { s.SetBufferAhead(*ahead); });
  }

  MovieRecord& movie_;
  mf::MovieData& data_;
};

}  // namespace

std::int32_t ReadMovieIntoRecord(MovieRecord& movie, std::uint32_t offset) {
  // The byte source reads through the record's data-handler record. It and the readers exist only
  // in this call.
  DataHandlerMovieData data(movie.dataHandlerRecord);
  RecordReaders readers(movie, data);
  const std::int32_t error = mf::ReadMovieFile(data, offset, readers);
  // On failure no volume is applied and prepared is left unset by this call.
  if (error != 0) return error;
  ApplyMovieVolume(movie, movie.preferredVolume);
  movie.prepared = true;
  return 0;
}

}  // namespace cincore

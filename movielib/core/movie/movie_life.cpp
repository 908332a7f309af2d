/*
 * Builds, publishes, disposes and lays out movie records. NewMovieRecord makes an empty record
 * tied to the calling thread, and the builder fills it. PublishMovie then enters it among the live
 * movies, points each medium back at it and sets loaded last. DisposeLiveMovie clears the movie's
 * table entries, for the owning thread only, and hands the record to DisposeMovieRecord, which
 * frees the media in a fixed order that the tests check. ComputeMovieLayout derives each visual
 * medium's fraction of the frame, plus one frame fraction for each subset of visible media.
 */
#include "movie/movie_life.h"

#include <new>

#include "client_records.h"
#include "core/math/user_data.h"
#include "time/scheduler.h"
#include "movie/live_movies.h"
#include "movie/movie_file_services.h"
#include "movie/movie_record.h"
#include "movie/track_refs.h"
#include "open_objects.h"
#include "win/kernel.h"

namespace cincore {

namespace core = movielib::core;

MovieRecord::MovieRecord() { core::SetIdentityMatrix(&matrix); }
MovieRecord::~MovieRecord() = default;

std::unique_ptr<MovieRecord> NewMovieRecord() {
  // With nothrow new, a failed allocation comes back as null instead of throwing.
  std::unique_ptr<MovieRecord> record(new (std::nothrow) MovieRecord);
  if (!record) return nullptr;
  record->updateRegion.Reset(CreateRectRgn(0, 0, 0, 0));
  record->scratchRegion.Reset(CreateRectRgn(0, 0, 0, 0));
  // If either region is missing the answer is null, and the half-made record is freed as the
  // unique_ptr leaves scope.
  if (record->updateRegion.get() == nullptr || record->scratchRegion.get() == nullptr) return nullptr;
  // DisposeLiveMovie compares the caller's thread with this one; a call from any other thread
  // changes nothing.
  record->ownerThreadId = GetCurrentThreadId();
  record->clientRecord = GetClientRecord();
  return record;
}

CinMovie PublishMovie(std::unique_ptr<MovieRecord> record) {
  // The pointer is kept before the move, because record is empty once Add takes it. It is needed
  // for the back-pointers and, when Add answers 0, for disposal.
  MovieRecord* movie = record.get();
  const CinMovie number = TheLiveMovies().Add(std::move(record));
  if (number == 0) {
    DisposeMovieRecord(std::unique_ptr<MovieRecord>(movie));
    return 0;
  }
  movie->self = number;
  // Each present medium, and below it each sound in the chain, gets a back-pointer to this movie.
  for (auto* medium : {static_cast<MediaRecord*>(movie->video.get()), static_cast<MediaRecord*>(movie->mpeg.get()),
                       static_cast<MediaRecord*>(movie->sprite.get()),
                       static_cast<MediaRecord*>(movie->textMediaAlt.get()), movie->music.get()}) {
    if (medium != nullptr) medium->movie = movie;
  }
  for (auto& medium : movie->sound) medium->movie = movie;
  RegisterOpenObject(number);
  // Set last, so the movie counts as whole only after its number, back-pointers and open-object
  // entry are in place.
  movie->loaded = true;
  return number;
}

void DisposeMovieRecord(std::unique_ptr<MovieRecord> record) {
  if (!record) return;
  MovieRecord& movie = *record;
  movie.loaded = false;
  movie.backgroundBrush.Reset();
  movie.updateRegion.Reset();
  movie.scratchRegion.Reset();
  if (movie.userData != nullptr) core::DisposeUserDataList(static_cast<core::UserDataList>(movie.userData));
  movie.userData = nullptr;
  movie.mpeg.reset();
  movie.music.reset();
  // In chain order, each taken out of the chain before it goes.
  for (auto& medium : movie.sound) medium.reset();
  movie.sound.clear();
  // textMedia may name the object that textMediaAlt owns, so it is cleared before that object is
  // freed.
  movie.textMedia = nullptr;
  movie.textMediaAlt.reset();
  movie.sprite.reset();
  movie.video.reset();
  movie.colorTable.clear();
  if (movie.dataHandlerRecord != 0) CurrentMovieFileServices().Close(movie.dataHandlerRecord);
  movie.dataHandlerRecord = 0;
  DisposeTrackRefs(movie);
}

void DisposeLiveMovie(CinMovie number) {
  MovieRecord* movie = TheLiveMovies().Find(number);
  // An unknown number, or one owned by another thread, is simply ignored: no table is touched.
  if (movie == nullptr || movie->ownerThreadId != GetCurrentThreadId()) return;
  RemoveSchedulerTask(number);
  UnregisterOpenObject(number);
  // The scheduler and open-object entries go first; only then is the record taken out of the live
  // movies and freed.
  DisposeMovieRecord(TheLiveMovies().Remove(number));
}

void DisposeOpenMovie(std::uint32_t movie) { DisposeLiveMovie(movie); }

void ComputeMovieLayout(MovieRecord& movie) {
  struct Visual {
    VisualMedia* medium;
    std::uint16_t bit;
  };
  // Bits 1, 2, 4 and 8 stand for video, text, MPEG and sprite, and their sums index the layout
  // table below.
  const Visual visuals[] = {{movie.video.get(), 0x1},
                            {movie.AnyText(), 0x2},
                            {movie.mpeg.get(), 0x4},
                            {movie.sprite.get(), 0x8}};
  // The full frame: the union of every visual medium's rectangle, moved to the origin.
  RECT full{};
  for (const Visual& visual : visuals) {
    if (visual.medium != nullptr) full = core::UniteRects(full, visual.medium->displayRect);
  }
  // Example: video at 0,0,160,120 and sprite at 160,0,320,120 give full 0,0,320,120 and a frame of
  // 0,0,320,120.
  const RECT frame{0, 0, full.right - full.left, full.bottom - full.top};
  for (const Visual& visual : visuals) {
    if (visual.medium == nullptr) continue;
    RECT own = visual.medium->displayRect;
    own.left -= full.left, own.right -= full.left, own.top -= full.top, own.bottom -= full.top;
    core::FractionOfRect(&visual.medium->layout, &frame, &own);
  }
  // For each set of visible media: the full frame as fractions of the
  // union of those media's rectangles, grown to hold the origin.
  for (std::uint16_t mask = 1; mask < 15; ++mask) {
    // Masks 1 to 14 are computed here; bits of absent media add nothing. In the example above,
    // mask 1 (video only) gives a subset of 0,0,160,120.
    RECT subset{};
    for (const Visual& visual : visuals) {
      if (visual.medium != nullptr && (mask & visual.bit) != 0) {
        RECT own = visual.medium->displayRect;
        own.left -= full.left, own.right -= full.left, own.top -= full.top, own.bottom -= full.top;
        subset = core::UniteRects(subset, own);
      }
    }
    core::GrowRectToPoint(&subset, 0, 0);
    core::FractionOfRect(&movie.layout[mask], &subset, &frame);
  }
  // Mask 15, all four media visible, is set directly to the whole frame; layout[0] is not written
  // here.
  movie.layout[15] = core::RectFraction{0, core::kFixedOne, 0, core::kFixedOne};
}

}  // namespace cincore

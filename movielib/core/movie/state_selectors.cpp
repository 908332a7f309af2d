// A movie's state: active, prepared, play flags, rate and volume, media
// status, drawing callbacks, invalidation and disposal.
#include <algorithm>

#include "api_entry.h"
#include "movie/movie_life.h"
#include "movie/movie_routines.h"
#include "movie/movie_selector_routines.h"
#include "movie/movie_file_services.h"
#include "time/movie_clock.h"
#include "time/movie_next_task.h"
#include "time/scheduler.h"
#include "win/winmm.h"

namespace cincore {

// With the no-prepare flag the movie is simply marked prepared. Otherwise a data handler error is
// recorded but does not stop the work. Sounds are prepared in chain order until one fails, and
// music is prepared only if none failed. Prepared is set only when all of them succeed, and the
// first failure is recorded and returned.
std::int32_t PrepareMovie(MovieRecord& movie, std::int32_t time, std::int32_t rate) {
  if ((movie.playFlags & CIN_PLAY_FLAG_NO_PREPARE) != 0) {
    movie.prepared = true;
    return 0;
  }
  if (movie.dataHandlerRecord != 0) {
    const std::int32_t handlerError = CurrentMovieFileServices().PrepareToPlay(movie.dataHandlerRecord);
    if (handlerError != 0) RecordMovieError(movie, handlerError);
  }
  std::int32_t result = 0;
  for (auto& sound : movie.sound) {
    result = sound->Prepare(time, rate);
    if (result != 0) break;
  }
  if (result == 0 && movie.music) result = movie.music->Prepare(time, rate);
  if (result == 0) movie.prepared = true;
  return result != 0 ? RecordMovieError(movie, result) : 0;
}

// Runs PrepareMovie with an ApiCall object alive until the return.
std::int32_t PrepareMovieLocked(MovieRecord& movie, std::int32_t time, std::int32_t rate) {
  ApiCall call;
  return PrepareMovie(movie, time, rate);
}

void SetMovieActiveState(MovieRecord& movie, bool active) {
  // Setting the state the movie already has does nothing, so none of the media or the scheduler is
  // touched.
  if (active == movie.active) return;
  // Deactivating clears prepared, so the next activation prepares the movie again if it is
  // playing.
  if (!active) movie.prepared = false;
  // This is taken before active is stored; after the early return it equals active.
  const bool newlyActive = active && !movie.active;
  movie.active = active;
  if (movie.mpeg) movie.mpeg->SetActive(active);
  if (movie.music) movie.music->SetActive(active);
  ForEachSound(movie, [&](MediaRecord& sound) { sound.SetActive(active); });
  // The media are switched even without a window, but a scheduler task is kept only for a windowed
  // movie.
  if (movie.window == nullptr) return;
  if (active) {
    // Activation registers the window's task and schedules the next one with a delay of 0.
    // Deactivation removes the task and clears the flag.
    movie.windowTaskRegistered = RegisterSchedulerTask(movie.self, movie.window, nullptr) != 0;
    ScheduleMovieNextTask(movie, 0);
  } else {
    RemoveSchedulerTask(movie.self);
    movie.windowTaskRegistered = false;
  }
  // Preparation at the current movie time happens only for a nonzero rate, so a paused movie stays
  // unprepared until it plays.
  if (newlyActive && !movie.prepared && movie.rate != 0) PrepareMovie(movie, GetMovieTimeNow(movie), movie.rate);
}

void ApplyMovieVolume(MovieRecord& movie, std::int32_t volume) {
  // The volume is clamped before it is stored: 300 becomes 256 and -500 becomes -256. The stored
  // value is then pushed to every sound, the music and the MPEG medium.
  movie.volume = static_cast<std::int16_t>(std::clamp(volume, -256, 256));
  ForEachSound(movie, [&](MediaRecord& sound) { sound.SetVolume(movie.volume); });
  if (movie.music) movie.music->SetVolume(movie.volume);
  if (movie.mpeg) movie.mpeg->SetVolume(movie.volume);
}

std::int32_t DisposeMovieRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) {
    DisposeLiveMovie(m.self);
    return 0;
  });
}

std::int32_t IsMovieActiveRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return m.active ? 1 : 0; });
}

std::int32_t SetMovieActiveRoutine(void* args) {
  return OnMovie<CinMovieActiveArgs>(args, 0, [](MovieRecord& m, CinMovieActiveArgs& a) {
    SetMovieActiveState(m, a.active != 0);
    return 0;
  });
}

// This calls PrepareMovie directly, not PrepareMovieLocked.
std::int32_t PrepareMoviePlaybackRoutine(void* args) {
  auto* a = ArgsOf<CinPrepareArgs>(args);
  MovieRecord* movie = a != nullptr ? ValidateMovie(a->movie) : nullptr;
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  return PrepareMovie(*movie, a->time, a->rate);
}

std::int32_t SetMoviePlayFlagsRoutine(void* args) {
  return OnMovie<CinPlayFlagsArgs>(args, 0, [](MovieRecord& m, CinPlayFlagsArgs& a) {
    // Only the masked bits change. For flags 1010, mask 0011 and value 0001, the result is 1000 |
    // 0001 = 1001.
    m.playFlags = (m.playFlags & ~a.mask) | (a.value & a.mask);
    if (m.mpeg) m.mpeg->SetPlayFlags(a.value, a.mask);
    if (m.music) m.music->SetPlayFlags(a.value, a.mask);
    ForEachSound(m, [&](MediaRecord& sound) { sound.SetPlayFlags(a.value, a.mask); });
    if (m.video) m.video->SetPlayFlags(a.value, a.mask);
    return 0;
  });
}

std::int32_t GetMovieMediaStatusRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) {
    // The media are asked in this order: MPEG, music, each sound, text, sprite, video. The first
    // nonzero status is returned.
    std::vector<MediaRecord*> order{m.mpeg.get(), m.music.get()};
    for (auto& sound : m.sound) order.push_back(sound.get());
    // The text medium is asked once, whichever slots hold it.
    order.push_back(m.textMedia);
    if (m.textMediaAlt.get() != m.textMedia) order.push_back(m.textMediaAlt.get());
    order.insert(order.end(), {m.sprite.get(), m.video.get()});
    for (MediaRecord* medium : order) {
      if (medium == nullptr) continue;
      if (const std::int32_t status = medium->GetStatus(); status != 0) return status;
    }
    return 0;
  });
}

std::int32_t GetMoviePreferredRateRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0, [](MovieRecord& m, CinMovieArgs&) { return m.preferredRate; });
}

std::int32_t GetMoviePreferredVolumeRoutine(void* args) {
  return OnMovie<CinMovieArgs>(args, 0,
                               [](MovieRecord& m, CinMovieArgs&) { return static_cast<std::int32_t>(m.preferredVolume); });
}

std::int32_t GetMovieUserDataRoutine(void* args) {
  auto* a = ArgsOf<CinUserDataOfMovieArgs>(args);
  if (a == nullptr) return 0;
  // The list is cleared before the movie is validated, so an invalid movie leaves it null.
  a->list = nullptr;
  return OnMovie<CinUserDataOfMovieArgs>(args, 0, [](MovieRecord& m, CinUserDataOfMovieArgs& out) {
    out.list = m.userData;
    return 0;
  });
}

std::int32_t SetMovieDrawCallbacksRoutine(void* args) {
  return OnMovie<CinDrawCallbacksArgs>(args, 0, [](MovieRecord& m, CinDrawCallbacksArgs& a) {
    // Callbacks are refused only for a movie that has a sprite medium but neither video nor a text
    // medium.
    if (m.sprite && !m.video && m.textMedia == nullptr) return RecordMovieError(m, kCoreErrNoVisualMedia);
    m.beforeDraw = a.beforeDraw;
    m.afterDraw = a.afterDraw;
    m.drawRefCon = a.refCon;
    return 0;
  });
}

std::int32_t InvalidateMovieRoutine(void* args) {
  auto* a = ArgsOf<CinMovieArgs>(args);
  MovieRecord* movie = a != nullptr ? ValidateMovie(a->movie) : nullptr;
  if (movie == nullptr) return RecordCallerError(kCoreErrBadMovie);
  for (VisualMedia* medium : {movie->video.get(), movie->textMedia, movie->sprite.get(), movie->mpeg.get()}) {
    if (medium != nullptr) medium->redraw = true;
  }
  // A task due now makes the redraw flags take effect at the next scheduler pass. The background
  // is also marked dirty so it is repainted.
  ScheduleTaskAt(movie->self, timeGetTime());
  movie->backgroundDirty = true;
  return 0;
}

}  // namespace cincore

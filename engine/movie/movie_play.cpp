// Playing attached movies through their controllers, their times, rates,
// loops, volumes and selections, and what the controller reports back
// through the action filter.
#include <algorithm>

#include "movie/movie_layer.h"
#include "movie_state.h"
#include "os/threads/os_threads.h"

namespace vorlak::movie {

// Without a callback nothing happens. Thread switching is held off during the call, and any
// exception is swallowed so that it cannot unwind through the controller; the event is passed by
// the address of a local copy.
void NotifyClient(Movi* movie, std::int16_t event) {
  if (movie->callback == nullptr) return;
  osDisableThreadSwitching();
  try {
    movie->callback(movie, &event, movie->userValue);
  } catch (...) {
    // The client's fault must not unwind through the controller.
  }
  osEnableThreadSwitching();
}

namespace {

std::uint32_t CurrentTimeOf(const Movi* movie) {
  CinMCTimeScaleArgs args{movie->controller, nullptr};
  return static_cast<std::uint32_t>(Controller(kMCGetCurrentTime, &args));
}

std::int32_t PlayRateOf(const Movi* movie) {
  std::int32_t rate = 0;
  Action(movie, mcActionGetPlayRate, reinterpret_cast<std::uintptr_t>(&rate));
  return rate;
}

}  // namespace

// The controller calls this filter with the Movi as its user value. Returning 0 lets the
// controller act on its own, and returning 1 marks the action as handled. Calls for something that
// is not a MOVI are ignored, as are calls made while the layer is issuing its own actions;
// OwnActions marks that state, so the Action calls below are not filtered again.
std::int32_t ActionFilter(ComponentInstance, std::int16_t action, std::uintptr_t parameter, std::uintptr_t userValue) {
  auto* movie = reinterpret_cast<Movi*>(userValue);
  if (!IsMovi(movie) || movie->ownActions != 0) return 0;
  OwnActions own(movie);
  switch (action) {
    case mcActionPlay: {
      const auto rate = static_cast<std::int32_t>(parameter);
      // Starting with a nonzero rate reports Started before the play is forwarded, then remembers
      // the rate and marks the movie as playing.
      if (rate != 0) {
        NotifyClient(movie, kMovieEventStarted);
        movie->rate = rate;
        Action(movie, mcActionPlay, static_cast<std::uint32_t>(rate));
        movie->playing = 1;
        return 1;
      }
      // A rate of 0 means stop. The last nonzero play rate is kept so that a later start uses it.
      // The end is reported as Ended only when the controller's time equals the duration; for
      // example, a 10-frame movie that plays out reads 1000 ms and reports Ended, while an earlier
      // stop reports Stopped.
      if (const std::int32_t playRate = PlayRateOf(movie); playRate != 0) movie->rate = playRate;
      Action(movie, mcActionPlay, 0);
      movie->currentTime = CurrentTimeOf(movie);
      movie->playing = 0;
      NotifyClient(movie, movie->currentTime == movie->duration ? kMovieEventEnded : kMovieEventStopped);
      return 1;
    }
    case mcActionGoToTime:
      // Only the low word of the time record is kept; a null parameter leaves the stored time
      // unchanged. Returning 0 lets the controller still carry out the move.
      if (parameter != 0) movie->currentTime = reinterpret_cast<const CinTimeRecord*>(parameter)->valueLo;
      NotifyClient(movie, kMovieEventTimeSet);
      return 0;
    case mcActionSetVolume: {
      const auto volume = static_cast<std::int16_t>(parameter);
      movie->volume = static_cast<std::int16_t>(volume < 0 ? 0 : volume);
      return 0;
    }
    // The old area is invalidated before the bounds are re-read and the new area afterwards, so
    // both regions repaint.
    case mcActionControllerSizeChanged: {
      InvalidateArea(movie, movie->left, movie->top, movie->right, movie->bottom);
      CinRect bounds{};
      CinMCRectArgs get{movie->controller, &bounds};
      Controller(kMCGetBoundsRect, &get);
      movie->left = bounds.left;
      movie->top = bounds.top;
      movie->right = bounds.right;
      movie->bottom = bounds.bottom;
      InvalidateArea(movie, movie->left, movie->top, movie->right, movie->bottom);
      NotifyClient(movie, kMovieEventResized);
      return 0;
    }
    case mcActionSetSelectionBegin:
      if (parameter != 0) movie->selectionStart = reinterpret_cast<const CinTimeRecord*>(parameter)->valueLo;
      return 0;
    // A zero duration turns play-selection off, which is how a cleared selection stops cutting
    // playback short.
    case mcActionSetSelectionDuration:
      if (parameter != 0) movie->selectionDuration = reinterpret_cast<const CinTimeRecord*>(parameter)->valueLo;
      Action(movie, mcActionSetPlaySelection, movie->selectionDuration != 0 ? 1 : 0);
      return 0;
    default:
      return 0;
  }
}

void SendLoop(Movi* movie) {
  Action(movie, mcActionSetLooping, movie->loop);
  Action(movie, mcActionSetLoopIsPalindrome, movie->palindrome);
}

// The begin is sent before the duration, because the duration's arrival is where the filter
// switches play-selection.
void SendSelection(Movi* movie) {
  CinTimeRecord start = TimeOf(movie, movie->selectionStart);
  CinTimeRecord duration = TimeOf(movie, movie->selectionDuration);
  Action(movie, mcActionSetSelectionBegin, reinterpret_cast<std::uintptr_t>(&start));
  Action(movie, mcActionSetSelectionDuration, reinterpret_cast<std::uintptr_t>(&duration));
}

}  // namespace vorlak::movie

namespace {

using namespace vorlak::movie;

// The MOVI checks every call on an attached movie makes first.
MovieErr CheckAttached(const Movi* movie) {
  if (!IsMovi(movie)) return kMovieErrNotMovi;
  if (movie->attached == 0) return kMovieErrNotAttached;
  return 0;
}

}  // namespace

// The checks run in order: a MOVI, attached, not already playing, then the layer enabled. Preroll
// prepares playback at the current time and rate and then idles the controller 100 times, only
// once per movie because `prerolled` stays set. The `playing` flag and the Started event come from
// ActionFilter when the controller passes this play on.
MovieErr movieStart(Movi* movie, int preroll) {
  if (const MovieErr error = CheckAttached(movie); error != 0) return Answer(error);
  if (movie->playing != 0) return Answer(kMovieErrPlaying);
  if (!Layer().enabled) return Answer(kMovieErrDisabled);
  MovieLock lock;
  CinInstanceArgs idle{movie->controller};
  if (preroll != 0 && movie->prerolled == 0) {
    CinPrepareArgs prepare{movie->movie, static_cast<std::int32_t>(movie->currentTime), movie->rate};
    Core(kCorePrepareMoviePlayback, &prepare);
    for (int i = 0; i < 100; ++i) Controller(kMCRunIdle, &idle);
    movie->prerolled = 1;
  } else {
    Controller(kMCRunIdle, &idle);
  }
  Action(movie, mcActionPlay, static_cast<std::uint32_t>(movie->rate));
  return Answer(0);
}

// Stopping does not require the movie to be playing; the filter records the time and reports
// either Ended or Stopped.
MovieErr movieStop(Movi* movie) {
  if (const MovieErr error = CheckAttached(movie); error != 0) return Answer(error);
  MovieLock lock;
  Action(movie, mcActionPlay, 0);
  return Answer(0);
}

MovieErr movieTask(Movi* movie) {
  if (const MovieErr error = CheckAttached(movie); error != 0) return Answer(error);
  MovieLock lock;
  Action(movie, mcActionIdle, 0);
  return Answer(0);
}

MovieErr movieSetRate(Movi* movie, std::int32_t rate) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  // A rate of 0 is refused because it means stop. The new rate is sent to the controller only
  // while the movie is attached, playing and at a different rate; otherwise it is just stored for
  // the next start.
  if (rate == 0) return Answer(kMovieErrZeroRate);
  if (movie->attached != 0 && movie->playing != 0 && rate != movie->rate) {
    MovieLock lock;
    Action(movie, mcActionPlay, static_cast<std::uint32_t>(rate));
  }
  movie->rate = rate;
  return Answer(0);
}

MovieErr movieSetTime(Movi* movie, std::uint32_t ms) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  // A time past the end still moves the movie, to its end, but answers `kMovieErrOutside`; for
  // example, 5000 ms on a 3000 ms movie leaves the time at 3000. OwnActions keeps the filter from
  // reporting TimeSet for this move.
  if (movie->playing != 0) return Answer(kMovieErrPlaying);
  MovieErr result = 0;
  if (ms > movie->durationMs) {
    movie->currentTime = movie->duration;
    result = kMovieErrOutside;
  } else {
    movie->currentTime = MsToUnits(movie, ms);
  }
  if (movie->attached != 0) {
    MovieLock lock;
    OwnActions own(movie);
    CinTimeRecord time = TimeOf(movie, movie->currentTime);
    Action(movie, mcActionGoToTime, reinterpret_cast<std::uintptr_t>(&time));
    if (movie->currentTime == 0) SendLoop(movie);
  }
  return Answer(result);
}

MovieErr movieSetLoop(Movi* movie, std::uint16_t flags) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  // The flags are kept on the Movi even while detached and are sent to the controller now only if
  // the movie is attached.
  movie->loop = (flags & kMovieLoop) != 0 ? 1 : 0;
  movie->palindrome = (flags & kMoviePalindrome) != 0 ? 1 : 0;
  if (movie->attached != 0) {
    MovieLock lock;
    SendLoop(movie);
  }
  return Answer(0);
}

MovieErr movieSetVolume(Movi* movie, std::uint16_t volume) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  // Only the high byte of the volume is kept: 0x0100 becomes 1, and 0xFFFF becomes 255.
  movie->volume = static_cast<std::int16_t>(volume >> 8);
  if (movie->attached != 0) {
    MovieLock lock;
    Action(movie, mcActionSetVolume, static_cast<std::uint32_t>(movie->volume));
  }
  return Answer(0);
}

MovieErr movieSetSelection(Movi* movie, std::uint32_t startMs, std::uint32_t durationMs) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  MovieErr result = 0;
  // A start past the end clears the selection at the end, so 4000 ms on a 3000 ms movie ends with
  // no selection. A duration running past the end is shortened to reach the end, so 1000 ms plus
  // 5000 ms becomes 1000 ms plus 2000 ms. Both cases answer `kMovieErrOutside`.
  if (startMs > movie->durationMs) {
    startMs = movie->durationMs;
    durationMs = 0;
    result = kMovieErrOutside;
  } else if (durationMs > movie->durationMs - startMs) {
    durationMs = movie->durationMs - startMs;
    result = kMovieErrOutside;
  }
  // After conversion to units the selection is bounded again by the duration in units, so it
  // cannot reach past the movie's end.
  movie->selectionStart = std::min(MsToUnits(movie, startMs), movie->duration);
  movie->selectionDuration = std::min(MsToUnits(movie, durationMs), movie->duration - movie->selectionStart);
  if (movie->attached != 0) {
    MovieLock lock;
    SendSelection(movie);
  }
  return Answer(result);
}

std::int32_t movieGetTime(Movi* movie) {
  if (!IsMovi(movie)) {
    Answer(kMovieErrNotMovi);
    return -1;
  }
  // An attached movie's time is refreshed from the controller; a detached one answers its stored
  // time.
  if (movie->attached != 0) {
    MovieLock lock;
    movie->currentTime = CurrentTimeOf(movie);
  }
  Answer(0);
  return static_cast<std::int32_t>(UnitsToMs(movie, movie->currentTime));
}

std::int32_t movieGetDuration(Movi* movie) {
  if (!IsMovi(movie)) {
    Answer(kMovieErrNotMovi);
    return -1;
  }
  Answer(0);
  return static_cast<std::int32_t>(movie->durationMs);
}

std::int32_t movieGetRate(Movi* movie) {
  if (!IsMovi(movie)) {
    Answer(kMovieErrNotMovi);
    return 0;
  }
  Answer(0);
  // The controller's play rate is preferred when it is nonzero; otherwise the stored rate is
  // returned.
  if (movie->attached != 0) {
    MovieLock lock;
    if (const std::int32_t rate = PlayRateOf(movie); rate != 0) return rate;
  }
  return movie->rate;
}

std::int32_t movieGetStatus(Movi* movie) {
  if (!IsMovi(movie)) {
    Answer(kMovieErrNotMovi);
    return -1;
  }
  std::int32_t status = 0;
  if (movie->attached != 0) status |= kMovieStatusAttached;
  if (movie->playing != 0) status |= kMovieStatusPlaying;
  // A selection counts as present only while its duration is nonzero, whatever its start.
  if (movie->selectionDuration != 0) status |= kMovieStatusSelection;
  if (movie->loop != 0) status |= kMovieStatusLoop;
  if (movie->palindrome != 0) status |= kMovieStatusPalindrome;
  Answer(0);
  return status;
}

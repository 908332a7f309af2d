// Attaching movies to windows: the controller made for the window, the
// window's procedure wrapped so that its movies' controllers see its
// messages first, showing, hiding and moving.
#include <new>

#include "movie/movie_layer.h"
#include "movie_state.h"
#include "win/kernel.h"
#include "win/user.h"

namespace vorlak::movie {

// Walks the layer's window list from its head and answers the first record for the window, or null
// when no movie is attached to it.
WindowRecord* FindWindowRecord(HWND window) {
  for (WindowRecord* record = Layer().windows; record != nullptr; record = record->next) {
    if (record->window == window) return record;
  }
  return nullptr;
}

void InvalidateArea(const Movi* movie, std::int32_t left, std::int32_t top, std::int32_t right,
                    std::int32_t bottom) {
  // A MOVI that was never attached has no window, so nothing is invalidated; FALSE asks for no
  // background erase.
  if (movie->window == nullptr) return;
  const RECT area{left, top, right, bottom};
  InvalidateRect(movie->window, &area, FALSE);
}

// Every movie's controller moves, not only a video track's: an MPEG
// stream has none, and a movie attached out of sight must come into view.
// The library's palette tracking concerns video alone.
void MoveController(Movi* movie, const CinRect& rect) {
  MovieLock lock;
  // Tracking is left alone when there is no video track, when the movie syncs its palette, or for
  // the QkBk codec; only otherwise is it switched off around the positioning.
  const bool leaveTracking = movie->videoTrack == 0 || movie->paletteSync != 0 || (movie->codec & kCodecQkBk) != 0;
  CinPaletteTrackingArgs off{0, 0};
  if (!leaveTracking) Core(kCoreSetPaletteTracking, &off);
  std::uint32_t state = 0;
  CinMCFlagsOutArgs flags{movie->controller, &state};
  // The controller's current state flags go back with the new rectangle, so positioning keeps them
  // as they are.
  Controller(kMCGetStateFlags, &flags);
  CinMCPositionArgs position{movie->controller, &rect, nullptr, state};
  Controller(kMCPositionController, &position);
  if (!leaveTracking) Core(kCoreSetPaletteTracking, &off);
}

}  // namespace vorlak::movie

namespace {

using namespace vorlak::movie;

CinRect Shown(const Movi* movie) { return CinRect{movie->left, movie->top, movie->right, movie->bottom}; }

CinRect OutOfSight(const Movi* movie) {
  // The same width and height as the shown rectangle only when left and top are 0; for example
  // bounds {10,10,42,34} give {-1000,-1000,-958,-966}.
  return CinRect{-1000, -1000, movie->right - 1000, movie->bottom - 1000};
}

bool IsAttachedTo(const WindowRecord* record, const Movi* movie) {
  for (const Movi* attached = record->firstMovie; attached != nullptr; attached = attached->next)
    if (attached == movie) return true;
  return false;
}

LRESULT MovieWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  // A window whose record has gone still gets default handling for messages already on their way.
  if (record == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // A controller's action reaches the client's callback, which may detach
  // movies, the window's last one too: that frees the record, so its
  // procedure is taken now and the record found again after each offer.
  const WNDPROC saved = record->savedProcedure;
  for (Movi* movie = record->firstMovie; movie != nullptr; movie = movie->next) {
    if (!IsMovi(movie) || movie->controller == 0) continue;
    osDisableThreadSwitching();
    std::int32_t taken = 0;
    {
      MovieLock lock;
      CinMCWindowMessageArgs args{movie->controller, window, message, wParam, lParam};
      taken = Controller(kMCHandleWindowMessage, &args);
    }
    osEnableThreadSwitching();
    // A message a controller takes goes no further, neither to the other movies nor to the
    // window's own procedure.
    if (taken != 0) return 0;
    record = FindWindowRecord(window);
    if (record == nullptr) return CallWindowProcA(saved, window, message, wParam, lParam);
    // A movie detached on the way leaves the rest of the list unoffered.
    if (!IsAttachedTo(record, movie)) break;
  }
  if (message == WM_SIZE) {
    // WM_SIZE carries the new client width in the low word and the height in the high word; for
    // example 0x009600C8 gives 200 by 150.
    const auto width = static_cast<std::int16_t>(lParam & 0xFFFF);
    const auto height = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
    for (Movi* movie = record->firstMovie; movie != nullptr; movie = movie->next) {
      if (!IsMovi(movie) || (movie->options & kMovieGrowBox) == 0) continue;
      // Grow-box bounds are measured from the movie's top-left corner: a 200-wide window with the
      // movie at left 10 gives a width of 190.
      CinRect bounds{0, 0, width - movie->left, height - movie->top};
      MovieLock lock;
      Action(movie, mcActionSetGrowBoxBounds, reinterpret_cast<std::uintptr_t>(&bounds));
    }
  }
  return CallWindowProcA(saved, window, message, wParam, lParam);
}

// Puts the MOVI first in its window's list, making the window's record
// when it has none.
bool Link(Movi* movie, HWND window) {
  LayerState& layer = Layer();
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) {
    record = new (std::nothrow) WindowRecord{};
    if (record == nullptr) return false;
    record->window = window;
    // The window's procedure is kept before it is replaced, so that MovieWindowProc can pass
    // messages on and Unlink can put it back.
    record->savedProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWL_WNDPROC));
    SetWindowLongPtrA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&MovieWindowProc));
    record->next = layer.windows;
    if (layer.windows != nullptr) layer.windows->previous = record;
    layer.windows = record;
  }
  movie->windowRecord = record;
  movie->previous = nullptr;
  movie->next = record->firstMovie;
  if (record->firstMovie != nullptr) record->firstMovie->previous = movie;
  record->firstMovie = movie;
  return true;
}

void Unlink(Movi* movie) {
  WindowRecord* record = movie->windowRecord;
  if (record == nullptr) return;
  if (movie->previous != nullptr) movie->previous->next = movie->next;
  else record->firstMovie = movie->next;
  if (movie->next != nullptr) movie->next->previous = movie->previous;
  movie->previous = movie->next = nullptr;
  movie->windowRecord = nullptr;
  // The record and the wrapped procedure stay while any movie is still attached to the window.
  if (record->firstMovie != nullptr) return;
  // A destroyed window is not touched; its record is still taken out of the list and freed.
  if (IsWindow(record->window)) {
    SetWindowLongPtrA(record->window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(record->savedProcedure));
  }
  LayerState& layer = Layer();
  if (record->previous != nullptr) record->previous->next = record->next;
  else layer.windows = record->next;
  if (record->next != nullptr) record->next->previous = record->previous;
  delete record;
}

// The bar's flags as the options ask.
void SetBarFlags(Movi* movie) {
  std::int32_t flags = 0;
  Action(movie, mcActionGetFlags, reinterpret_cast<std::uintptr_t>(&flags));
  // The movie-palette flag is always cleared, with or without a bar.
  flags &= ~kMCMoviePalette;
  Action(movie, mcActionSetFlags, static_cast<std::uint32_t>(flags));
  // Without a bar, the step and volume flags and the grow-box bounds are not sent.
  if ((movie->options & kMovieShowBar) == 0) return;
  flags &= ~(kMCHideStepButtons | kMCHideVolume);
  if ((movie->options & kMovieKeepVolume) == 0) flags |= kMCHideVolume;
  if ((movie->options & kMovieKeepSteps) == 0) flags |= kMCHideStepButtons;
  Action(movie, mcActionSetFlags, static_cast<std::uint32_t>(flags));
  CinRect bounds{};
  if ((movie->options & kMovieGrowBox) != 0) {
    RECT client{};
    GetClientRect(movie->window, &client);
    // The grow box may reach the client area's right and bottom edges, measured from the movie's
    // corner; without the option the bounds stay an empty rectangle.
    bounds = CinRect{0, 0, client.right - movie->left, client.bottom - movie->top};
  }
  Action(movie, mcActionSetGrowBoxBounds, reinterpret_cast<std::uintptr_t>(&bounds));
}

}  // namespace

MovieErr movieAttach(Movi* movie, HWND window, const MovieRect& rect, MovieCallback callback,
                     std::uintptr_t userValue) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (window == nullptr || !IsWindow(window)) return Answer(kMovieErrNotWindow);
  if (movie->attached != 0) return Answer(kMovieErrAttached);
  MovieLock lock;
  movie->left = rect.left;
  movie->top = rect.top;
  movie->right = rect.right;
  movie->bottom = rect.bottom;
  CinRect made = Shown(movie);
  // An empty or inverted rectangle makes the controller out of sight, and a zero width or height
  // takes the natural one: {10,10,10,10} with a 32 x 24 movie keeps bounds {10,10,42,34}.
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    if (rect.right - rect.left == 0) movie->right = movie->left + movie->naturalWidth;
    if (rect.bottom - rect.top == 0) movie->bottom = movie->top + movie->naturalHeight;
    made = OutOfSight(movie);
  }
  movie->window = window;
  movie->callback = callback;
  movie->userValue = userValue;
  // A controller from an earlier attach is used again; detaching does not close it.
  if (movie->controller == 0) {
    const std::uint32_t flags = (movie->options & kMovieShowBar) != 0 ? 3 : 11;
    CinOpenControllerArgs open{movie->movie, &made, flags, window};
    movie->controller = static_cast<ComponentInstance>(Core(kCoreOpenMovieController, &open));
    if (movie->controller == 0) return Answer(kMovieErrLibraryFailed);
  }
  SetBarFlags(movie);
  // When the record cannot be made, the controller is closed and cleared, so a later attach opens
  // a new one.
  if (!Link(movie, window)) {
    CinControllerArgs close{movie->controller};
    Core(kCoreCloseMovieController, &close);
    movie->controller = 0;
    return Answer(kMovieErrNoMemory);
  }
  // The whole state goes to the controller, what is off too: a controller
  // kept from an earlier attach still holds what was on then.
  SendLoop(movie);
  Action(movie, mcActionDeactivate, 0);
  Action(movie, mcActionSetKeysEnabled, 0);
  CinTimeRecord now = TimeOf(movie, movie->currentTime);
  Action(movie, mcActionGoToTime, reinterpret_cast<std::uintptr_t>(&now));
  Action(movie, mcActionSetVolume, static_cast<std::uint32_t>(movie->volume));
  CinMCCallbackArgs filter{movie->controller, &ActionFilter, reinterpret_cast<std::uintptr_t>(movie)};
  Controller(kMCSetActionCallback, &filter);
  // The count starts at zero here, since the filter has only now been installed.
  movie->ownActions = 0;
  // The selection (none too) is sent once the filter hears it, so that it
  // also turns playing the selection on or off, as one made later does.
  SendSelection(movie);
  Action(movie, mcActionSetKeysEnabled, 0);
  Action(movie, mcActionDeactivate, 0);
  // attached is set first because movieSetVisible refuses an unattached movie; visible is set to 1
  // so that the call below sees a change, moves the controller out of sight and invalidates the
  // area. Each attach therefore ends hidden.
  movie->attached = 1;
  movie->visible = 1;
  movieSetVisible(movie, 0);
  // The palette setting held in the MOVI is applied again for the new window.
  movieSetPaletteSync(movie, movie->paletteSync);
  CinMovieActiveArgs active{movie->movie, 1};
  Core(kCoreSetMovieActive, &active);
  return Answer(0);
}

MovieErr movieDetach(Movi* movie) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (movie->attached == 0) return Answer(kMovieErrNotAttached);
  // Unlink runs outside the lock; when this was the window's last movie, the window gets its own
  // procedure back.
  Unlink(movie);
  {
    MovieLock lock;
    CinMovieActiveArgs inactive{movie->movie, 0};
    Core(kCoreSetMovieActive, &inactive);
  }
  movie->attached = 0;
  return Answer(0);
}

MovieErr movieSetVisible(Movi* movie, int visible) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (movie->attached == 0) return Answer(kMovieErrNotAttached);
  const std::int16_t wanted = visible != 0 ? 1 : 0;
  if (movie->visible != wanted) {
    // The controller moves made here are the layer's own, so the action filter lets them pass.
    OwnActions own(movie);
    movie->visible = wanted;
    if (wanted != 0) {
      MoveController(movie, Shown(movie));
    } else {
      MoveController(movie, OutOfSight(movie));
      // The window repaints the area the movie leaves; showing needs no invalidation because the
      // controller draws there.
      InvalidateArea(movie, movie->left, movie->top, movie->right, movie->bottom);
    }
  }
  return Answer(0);
}

MovieErr movieSetBounds(Movi* movie, const MovieRect& rect) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (movie->attached == 0) return Answer(kMovieErrNotAttached);
  movie->left = rect.left;
  movie->top = rect.top;
  movie->right = rect.right;
  movie->bottom = rect.bottom;
  // A hidden movie only keeps the new bounds; they are used when it is next shown.
  if (movie->visible != 0) {
    OwnActions own(movie);
    MoveController(movie, Shown(movie));
  }
  return Answer(0);
}

MovieErr movieGetBounds(Movi* movie, MovieRect* rect) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (rect != nullptr) {
    *rect = MovieRect{static_cast<std::int16_t>(movie->left), static_cast<std::int16_t>(movie->top),
                      static_cast<std::int16_t>(movie->right), static_cast<std::int16_t>(movie->bottom)};
  }
  return Answer(0);
}

MovieErr movieGetNaturalBounds(Movi* movie, MovieRect* rect) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (rect != nullptr) *rect = MovieRect{0, 0, movie->naturalWidth, movie->naturalHeight};
  return Answer(0);
}

MovieErr movieSetPaletteSync(Movi* movie, int on) {
  if (!IsMovi(movie)) return Answer(kMovieErrNotMovi);
  if (movie->attached == 0) return Answer(kMovieErrNotAttached);
  // Only a video track has palette tracking to set, but the setting is kept in any case because
  // MoveController reads it.
  if (movie->videoTrack != 0) {
    MovieLock lock;
    CinPaletteTrackingArgs tracking{0, on};
    Core(kCoreSetPaletteTracking, &tracking);
  }
  movie->paletteSync = static_cast<std::int16_t>(on);
  return Answer(0);
}

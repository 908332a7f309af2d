// The bar ("MCParent"): its creation with the fader and the part windows,
// the layout of the parts by its width, its place under or inside the
// movie's rectangle, binding and unbinding movies, and the badge.
#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

#include "controller.h"
#include "controller_table.h"
#include "library_link.h"
#include "movie_palette.h"
#include "part_windows.h"

namespace cinbar {
namespace {

RECT ToRect(const CinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
CinRect ToCin(const RECT& r) { return CinRect{r.left, r.top, r.right, r.bottom}; }
// A rectangle that is empty or inverted on either axis counts as degenerate.
bool Degenerate(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
void Offset(RECT* r, int dx, int dy) { *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy}; }
RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool GrowBoxShown(const ControllerState& state) {
  // The grow box exists only on an attached bar with a non-degenerate growLimits.
  return (state.state & kAttached) != 0 && !Degenerate(state.growLimits);
}

// The notice goes only to the client, through TellClient; HandleAction does not see it.
void SizeChanged(ControllerState& state) { TellClient(state, mcActionControllerSizeChanged, 0); }

// The bar's window rectangle in its parent's coordinates.
RECT BarRect(const ControllerState& state) {
  RECT rect{};
  if (state.bar == nullptr) return rect;
  GetWindowRect(state.bar, &rect);
  HWND parent = GetParent(state.bar);
  // With no parent, the rectangle stays in screen coordinates.
  if (parent != nullptr) {
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    for (POINT& corner : corners) ScreenToClient(parent, &corner);
    rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  return rect;
}

void PlaceBar(ControllerState& state, const RECT& bar) {
  // A degenerate rectangle hides the bar without moving it.
  if (Degenerate(bar)) {
    ShowWindow(state.bar, SW_HIDE);
    return;
  }
  // A hidden bar is placed without SWP_SHOWWINDOW and keeps its current visibility.
  const UINT show = (state.display & kDisplayHidden) != 0 ? 0 : SWP_SHOWWINDOW;
  // A new size lays the bar out again, which redraws the movie's area; the
  // movie may not have its new rectangle yet, and the place it leaves must
  // stay the window's to paint. The callers redraw the movie once it is placed.
  state.placingBar = true;
  // While placingBar is set, RedrawMovie does not validate the movie's area.
  SetWindowPos(state.bar, nullptr, bar.left, bar.top, Width(bar), Height(bar), SWP_NOZORDER | SWP_NOACTIVATE | show);
  state.placingBar = false;
  // A bar whose size did not change gets no WM_SIZE: its parts stay placed.
}

LRESULT CreateBar(HWND window) {
  auto* state = new (std::nothrow) ControllerState;
  if (state == nullptr) return -1;
  // The state is stored in the bar's slot before the fader and parts are made, so they can find it
  // through StateOfWindow. Returning -1 from WM_CREATE makes the window creation fail.
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
  state->bar = window;
  state->partWidth = PartWidth();
  state->partHeight = PartHeight();
  if (!CreateFader(*state) || !CreateParts(*state)) return -1;
  return 0;
}

void DestroyBar(HWND window) {
  ControllerState* state = StateOfWindow(window);
  if (state == nullptr) return;
  // The slots are cleared first, so messages that arrive during teardown find no state. The
  // fader's slot is cleared before it is destroyed.
  SetWindowLongPtrA(window, 0, 0);
  if (state->fader != nullptr) {
    SetWindowLongPtrA(state->fader, 0, 0);
    DestroyWindow(state->fader);
  }
  FreePartResources(*state);
  if (state->badge != nullptr) DeleteObject(state->badge);
  state->badge = nullptr;
  state->bar = nullptr;
  RemoveController(*state);
  FreeState(state);
}

LRESULT BarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT idleEvent = RegisterWindowMessageA("Cinevo Idle Event");
  ControllerState* state = StateOfWindow(window);
  // The idle message is registered by name, so every bar gets the same number; the bound movie's
  // task runs on it.
  if (message == idleEvent) {
    if (state != nullptr && state->movie != 0) RunMovieTask(state->movie);
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      return CreateBar(window);
    case WM_SIZE:
      // The low word of lParam is the new client width.
      if (state != nullptr) LayOut(*state, LOWORD(static_cast<DWORD_PTR>(lParam)));
      return 0;
    case WM_ACTIVATE:
      // As with mcActionActivate, activation is ignored while the fader is visible.
      if (state != nullptr && !(state->fader != nullptr && IsWindowVisible(state->fader))) {
        SetActive(*state, wParam != 0);
      }
      return 0;
    case WM_CANCELMODE:
      if (state != nullptr) CancelPartModes(*state);
      return 0;
    case WM_NCDESTROY:
      // The state is freed here, and the message still goes on to DefWindowProcA.
      DestroyBar(window);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HMODULE gModule = nullptr;
bool gClassesRegistered = false;

}  // namespace

HMODULE ComponentModule() { return gModule; }
void SetComponentModule(HMODULE module) { gModule = module; }

// Parts are 26 pixels when the system scroll bars are wider than 18, and 18 otherwise.
int PartWidth() { return GetSystemMetrics(SM_CXVSCROLL) > 18 ? 26 : 18; }
int PartHeight() { return GetSystemMetrics(SM_CYHSCROLL) > 18 ? 26 : 18; }

ControllerState* StateOfWindow(HWND window) {
  if (window == nullptr) return nullptr;
  // The bar and the fader hold the state; the parts find it through the bar.
  if (auto* state = reinterpret_cast<ControllerState*>(GetWindowLongPtrA(window, 0))) return state;
  // A part's own slot is 0, so the state is read from its parent bar.
  HWND bar = GetParent(window);
  return bar != nullptr ? reinterpret_cast<ControllerState*>(GetWindowLongPtrA(bar, 0)) : nullptr;
}

bool RegisterClasses() {
  // Registration happens once; a display with one bit per pixel, counting bits times planes, gets
  // white backgrounds instead of light gray.
  if (gClassesRegistered) return true;
  HDC screen = GetDC(nullptr);
  const bool monochrome = screen != nullptr && GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) == 1;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  SetMonochrome(monochrome);
  struct ClassOf {
    const char* name;
    WNDPROC procedure;
    int extra;
  };
  // Only the bar and the fader get a pointer-sized slot, which StateOfWindow reads at offset 0.
  const ClassOf classes[] = {
      {"MCParent", BarProcedure, sizeof(LONG_PTR)},
      {"MCFader", FaderProcedure, sizeof(LONG_PTR)},
      {"MCGrowBox", GrowBoxProcedure, 0},
      {"MCPlay", PlayProcedure, 0},
      {"MCSlider", SliderProcedure, 0},
      {"MCStep", StepProcedure, 0},
      {"MCVolume", VolumeProcedure, 0},
  };
  for (const ClassOf& entry : classes) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = entry.procedure;
    windowClass.cbWndExtra = entry.extra;
    windowClass.hInstance = gModule;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(monochrome ? WHITE_BRUSH : LTGRAY_BRUSH));
    windowClass.lpszClassName = entry.name;
    if (RegisterClassA(&windowClass) == 0) return false;
  }
  gClassesRegistered = true;
  return true;
}

void UnregisterClasses() {
  if (!gClassesRegistered) return;
  for (const char* name : {"MCParent", "MCFader", "MCGrowBox", "MCPlay", "MCSlider", "MCStep", "MCVolume"}) {
    UnregisterClassA(name, gModule);
  }
  gClassesRegistered = false;
}

void LayOut(ControllerState& state, int width) {
  if (state.bar == nullptr) return;
  const int b = state.partWidth;
  const int g = GrowBoxShown(state) ? b - 1 : 0;
  const bool volumeShown = (state.flags & kMCHideVolume) == 0;
  const int v = volumeShown ? b - 1 : 0;
  const int s = (state.flags & kMCHideStepButtons) == 0 ? 1 : 0;
  // The thresholds run from widest to narrowest: all parts; no step buttons; no volume; volume and
  // play without a slider; play alone; the grow box alone. With b 18 and every part shown, they
  // are 121, 87, 70, 52, 35 and 18.
  const int thresholds[6] = {b + 2 * b - 1 + v + g + 2 * s * (b - 1),
                             b + 2 * b - 1 + v + g,
                             b + 2 * b - 1 + g,
                             b + v + g,
                             b + g,
                             GrowBoxShown(state) ? b : 0};
  // The first layout the width reaches is used, so a width of 100 gets volume, play and slider. A
  // width below every threshold leaves the parts where they are. With no grow box the last
  // threshold is 0, and that layout shows no part.
  int layout = -1;
  for (int i = 0; i < 6; ++i) {
    if (width >= thresholds[i]) {
      layout = i;
      break;
    }
  }
  if (layout < 0) return;
  RECT bar{};
  GetClientRect(state.bar, &bar);
  const int h = state.partHeight;
  struct Place {
    HWND part;
    RECT rect;
  };
  std::vector<Place> places;
  const bool withVolume = volumeShown && (layout == 0 || layout == 1 || layout == 3);
  const bool withPlay = layout <= 4;
  const bool withSteps = s != 0 && layout == 0;
  const bool withSlider = layout <= 2;
  int x = 0;
  int r = width;
  if (withVolume) {
    places.push_back({state.volume, RECT{x, 0, x + b, h}});
    // Neighbouring parts overlap by one pixel.
    x += b - 1;
  }
  if (withPlay) places.push_back({state.play, RECT{x, 0, x + b, h}});
  if (g != 0) {
    // The grow box sits at the right edge, and the parts to its left stop one pixel inside it.
    const int left = layout == 5 ? width - b : r - b;
    places.push_back({state.growBox, RECT{left, 0, left + b, h}});
    r -= b - 1;
  }
  if (withSteps) {
    // The step buttons fill in from the right: forward is rightmost, and back overlaps it by a
    // pixel.
    places.push_back({state.stepForward, RECT{r - b, 0, r, h}});
    places.push_back({state.stepBack, RECT{r - 2 * b + 1, 0, r - b + 1, h}});
    r -= 2 * b - 2;
  }
  // The slider fills from the play button's right edge to whatever the right-hand parts leave, and
  // is at least one part high.
  if (withSlider) places.push_back({state.slider, RECT{x + b - 1, 0, r, std::max<int>(bar.bottom, h)}});
  // Each part is either placed and shown or hidden at zero size.
  for (HWND part : {state.volume, state.play, state.growBox, state.stepForward, state.stepBack, state.slider}) {
    const auto placed = std::find_if(places.begin(), places.end(), [&](const Place& p) { return p.part == part; });
    if (placed == places.end()) {
      SetWindowPos(part, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    } else {
      const RECT& rect = placed->rect;
      SetWindowPos(part, nullptr, rect.left, rect.top, Width(rect), Height(rect),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
  RedrawMovie(state, false);
}

void ComputeMinimumBar(ControllerState& state) {
  const int b = state.partWidth;
  // Each part after the play button adds b - 1 because of the one-pixel overlap. With b 18 and all
  // parts shown, the width is 18 + 17 + 17 + 34 = 86.
  int width = b;  // the play button
  if ((state.flags & kMCHideVolume) == 0) width += b - 1;
  if (GrowBoxShown(state)) width += b - 1;
  if ((state.flags & kMCHideStepButtons) == 0) width += 2 * (b - 1);
  state.minimumBar = RECT{0, 0, width, state.partHeight + 1};
}

std::int32_t PositionController(ControllerState& state, const RECT* movieRect, const RECT* barRect,
                                std::uint32_t placement) {
  if (state.bar == nullptr) return CIN_MC_NOT_ONE_PART;
  const int ph = state.partHeight;
  // The top-left and fill bits last only for this call (they are cleared below), while the hidden
  // bit stays.
  state.display |= placement & (kDisplayTopLeft | kDisplayFill | kDisplayHidden);
  RECT area = movieRect != nullptr ? *movieRect : RECT{};
  RECT bar{};
  const bool attached = (state.state & kAttached) != 0;
  // The bar's rows are added below the rectangle when asked, and always
  // for a hidden bar, which takes no rows from the movie: it waits there.
  const bool hiddenBelow = attached && (state.display & kDisplayHidden) != 0;
  // Placement bits 1 and 2 together, or a hidden attached bar, add the bar's rows below the given
  // rectangle.
  if (((placement & 3) == 3 || hiddenBelow) && movieRect != nullptr) area.bottom += ph;
  if (attached) {
    bar = RECT{area.left, area.bottom - ph, area.right, area.bottom};
    area.bottom -= ph;
    // The attached bar takes the area's bottom rows. If the area before this was not degenerate,
    // the movie keeps at least 1 by 1 pixels.
    if (!Degenerate(RECT{area.left, area.top, area.right, area.bottom + ph})) {
      area.bottom = std::max(area.bottom, area.top + 1);
      area.right = std::max(area.right, area.left + 1);
    }
  } else if (barRect != nullptr) {
    // A detached bar is centred in barRect: a height of 30 with parts 18 high puts its top 6
    // pixels down.
    const int top = barRect->top + (Height(*barRect) - ph) / 2;
    bar = RECT{barRect->left, top, barRect->right, top + ph};
  }
  RECT box = area;
  // Without fill, the movie keeps its own size and is centred in the area, or put at its top left
  // when asked.
  if ((placement & kDisplayFill) == 0 && state.movie != 0) {
    const RECT own = ToRect(GetMovieRect(state.movie));
    const int dx = (Width(area) - Width(own)) / 2;
    const int dy = (Height(area) - Height(own)) / 2;
    box = RECT{area.left + dx, area.top + dy, area.left + dx + Width(own), area.top + dy + Height(own)};
    if ((placement & kDisplayTopLeft) != 0)
      box = RECT{area.left, area.top, area.left + Width(own), area.top + Height(own)};
  }
  // An attached bar then sits right under the movie's box, at the box's width.
  if (attached && !Degenerate(box)) bar = RECT{box.left, box.bottom, box.right, box.bottom + ph};
  PlaceBar(state, bar);
  // The movie is moved only when both the new box and its current rectangle are non-degenerate.
  if (state.movie != 0 && !Degenerate(box) && !Degenerate(ToRect(GetMovieRect(state.movie)))) {
    SetMovieRect(state.movie, ToCin(box));
  }
  SizeChanged(state);
  RedrawMovie(state, false);
  state.display &= ~(kDisplayTopLeft | kDisplayFill);
  // The result is 0 only when the bar got exactly one part height. A detached call with no barRect
  // gives an empty bar, which PlaceBar hides.
  return Height(bar) == ph ? 0 : CIN_MC_NOT_ONE_PART;
}

std::int32_t SetControllerRect(ControllerState& state, const RECT& rect) {
  if (state.bar == nullptr) return CIN_MC_NOT_ONE_PART;
  const int ph = state.partHeight;
  RECT bar{};
  // An attached visible bar takes the rectangle's bottom rows. A hidden one goes below the
  // rectangle and leaves all of it to the movie.
  if ((state.state & kAttached) != 0) {
    RECT box = rect;
    if ((state.display & kDisplayHidden) == 0) {
      bar = RECT{rect.left, rect.bottom - ph, rect.right, rect.bottom};
      box.bottom -= ph;
    } else {
      bar = RECT{rect.left, rect.bottom, rect.right, rect.bottom + ph};
    }
    if (state.movie != 0 && !Degenerate(box) && !Degenerate(ToRect(GetMovieRect(state.movie))))
      SetMovieRect(state.movie, ToCin(box));
  } else {
    const int top = rect.top + (Height(rect) - ph) / 2;
    bar = RECT{rect.left, top, rect.right, top + ph};
  }
  PlaceBar(state, bar);
  SizeChanged(state);
  // Unlike PositionController, this redraw runs the movie's task.
  RedrawMovie(state, true);
  return Height(bar) == ph ? 0 : CIN_MC_NOT_ONE_PART;
}

void SetAttachedToMovie(ControllerState& state, bool attached) {
  if (state.movie == 0 || attached == ((state.state & kAttached) != 0)) return;
  if (attached) {
    // Attaching shows the bar and sizes the controller to the movie plus one part height. An
    // unchanged size sends no WM_SIZE, so the parts are laid out here.
    state.state |= kAttached;
    state.display &= ~kDisplayHidden;
    const RECT before = GetBoundsRect(state);
    RECT rect = ToRect(GetMovieRect(state.movie));
    rect.bottom += state.partHeight;
    SetControllerRect(state, rect);
    if (Width(before) == Width(rect) && Height(before) == Height(rect)) LayOut(state, Width(rect));
  } else {
    state.state &= ~kAttached;
    // On detach the grow box goes away, so the parts are laid out again at the bar's current
    // width.
    LayOut(state, Width(BarRect(state)));
  }
  SizeChanged(state);
}

void SetVisible(ControllerState& state, bool visible) {
  // Nothing happens when the bar is missing or is already in the requested state.
  if (state.bar == nullptr || visible == ((state.display & kDisplayHidden) == 0)) return;
  ShowWindow(state.bar, visible ? SW_SHOW : SW_HIDE);
  if (visible) state.display &= ~kDisplayHidden;
  else state.display |= kDisplayHidden;
  SizeChanged(state);
  RedrawMovie(state, false);
}

RECT GetBoundsRect(const ControllerState& state) {
  RECT bounds{};
  // A hidden bar adds nothing; an attached movie's rectangle is joined in, so a hidden attached
  // controller reports just the movie.
  if ((state.display & kDisplayHidden) == 0 && state.bar != nullptr && IsWindowVisible(state.bar))
    bounds = BarRect(state);
  if ((state.state & kAttached) != 0 && state.movie != 0) {
    const RECT movie = ToRect(GetMovieRect(state.movie));
    if (Degenerate(bounds)) bounds = movie;
    else if (!Degenerate(movie)) bounds = Union(bounds, movie);
  }
  return bounds;
}

HRGN DrawBadge(ControllerState& state) {
  if (state.movie == 0 || state.bar == nullptr) return nullptr;
  const RECT movie = ToRect(GetMovieRect(state.movie));
  if (Degenerate(movie)) return nullptr;
  HWND parent = GetParent(state.bar);
  HICON badge = LoadIconA(gModule, MAKEINTRESOURCEA(506));
  if (parent != nullptr && badge != nullptr) {
    HDC dc = GetDC(parent);
    if (dc != nullptr) {
      // The icon goes at the movie's bottom left. The region below matches the area that Click
      // tests for a badge click, and it replaces the region from the previous call.
      DrawIcon(dc, movie.left + 9, movie.bottom - 22, badge);
      ReleaseDC(parent, dc);
    }
  }
  if (badge != nullptr) DestroyIcon(badge);
  if (state.badge != nullptr) DeleteObject(state.badge);
  state.badge = CreateRectRgn(movie.left + 9, movie.bottom - 22, movie.left + 22, movie.bottom - 7);
  return state.badge;
}

void ResetPlayState(ControllerState& state) {
  state.playState &= ~kMCPlaying;
  state.thumbRect = RECT{};
  if (state.movie == 0) return;
  state.duration = GetMovieDuration(state.movie);
  // The movie's current rate is reissued as a play action, so the controller's playing state
  // matches the movie.
  PerformAction(state, mcActionPlay, static_cast<std::uintptr_t>(GetMovieRate(state.movie)), true);
  std::int32_t start = 0;
  std::int32_t length = 0;
  GetMovieSelection(state.movie, &start, &length);
  // The movie's selection is normalized: a start at or below 0 with no length, or a selection of
  // the whole movie (for example 0 for 600 of 600), counts as no selection.
  if (start <= 0 && length == 0) start = -1;
  if (start == 0 && length == state.duration) {
    start = -1;
    length = 0;
  }
  const std::int32_t scale = GetMovieTimeScale(state.movie);
  CinTimeRecord begin{static_cast<std::uint32_t>(start), start < 0 ? -1 : 0, scale, 0};
  CinTimeRecord duration{static_cast<std::uint32_t>(length), 0, scale, 0};
  // Both values go through PerformAction as records in the movie's scale, so their range checks
  // and the client both see them.
  PerformAction(state, mcActionSetSelectionBegin, reinterpret_cast<std::uintptr_t>(&begin), true);
  PerformAction(state, mcActionSetSelectionDuration, reinterpret_cast<std::uintptr_t>(&duration), true);
}

void UnbindMovie(ControllerState& state) {
  // The reset runs while the old movie is still bound, so its state is read before it is dropped.
  ResetPlayState(state);
  state.movie = 0;
  state.playState &= ~kMCPlaying;
  state.duration = 0;
  if (TableEntry* entry = EntryOf(&state)) ReleaseEntryPalette(*entry);
  SizeChanged(state);
}

void BindMovie(ControllerState& state, CinMovie movie, HWND window, int x, int y) {
  if (state.movie != 0) UnbindMovie(state);
  state.movie = movie;
  if (movie != 0) SetMovieWindow(movie, window);
  // The bar lives in the window the movie is shown in; registering it again
  // notes the top-level window it now lies in (its palette is realized there).
  if (window != nullptr && GetParent(state.bar) != window) SetParent(state.bar, window);
  RegisterController(state);
  // A lastShown of 0 makes the next Idle redraw the slider.
  state.lastShown = 0;
  ResetPlayState(state);
  if (movie == 0) return;
  state.videoResult = GetMovieVideoDescription(movie, state.videoDescription);
  const RECT own = ToRect(GetMovieRect(movie));
  state.movieBox = RECT{0, 0, Width(own), Height(own)};
  const std::int32_t sound = GetMovieSoundInfo(movie);
  // kNoTrack marks a missing music or MPEG track.
  state.noMusic = MovieHasTrackOfType(movie, CIN_MEDIA_MUSIC) ? 0 : kNoTrack;
  state.noMpeg = MovieHasTrackOfType(movie, CIN_MEDIA_MPEG) ? 0 : kNoTrack;
  if ((state.flags & kMCMoviePalette) != 0) UpdateMoviePalette(state);
  // An attached controller that is already at x, y only sends the size notice; otherwise its
  // bounds move to x, y. A detached controller moves just the movie and keeps the bar's rectangle.
  if ((state.state & kAttached) != 0) {
    RECT bounds = GetBoundsRect(state);
    if (bounds.left == x && bounds.top == y) {
      SizeChanged(state);
    } else {
      Offset(&bounds, x - bounds.left, y - bounds.top);
      PositionController(state, &bounds, nullptr, state.display & (kDisplayTopLeft | kDisplayFill));
    }
  } else {
    RECT moved = own;
    Offset(&moved, x - own.left, y - own.top);
    const RECT bar = BarRect(state);
    PositionController(state, &moved, &bar, state.display & (kDisplayTopLeft | kDisplayFill));
  }
  // Sound counts as present unless the movie reports a sound state and has no music or MPEG track;
  // kNoSoundOutput is recorded, but it keeps kMCHasSound.
  state.soundState = 0;
  state.playState |= kMCHasSound;
  const bool otherSound = state.noMusic == 0 || state.noMpeg == 0;
  if (sound != 0 && !otherSound) {
    state.soundState = sound == kNoSoundOutput ? kNoSoundOutput : kNoSound;
    if (sound != kNoSoundOutput) state.playState &= ~kMCHasSound;
  }
  RedrawPart(state.volume);
  // One idle action runs at once, so the new movie is drawn and the slider is set.
  PerformAction(state, mcActionIdle, 0, true);
}

void MovieBoxChanged(ControllerState& state) {
  if (state.movie == 0) return;
  RECT area = ToRect(GetMovieRect(state.movie));
  CinRect tracks{};
  GetMovieTracksRect(state.movie, &tracks);
  // Without a tracks rectangle, a zero-height area at the top of the movie rectangle is used, or
  // at the top of the bounds when the movie rectangle is degenerate.
  if (!Degenerate(ToRect(tracks))) {
    area = ToRect(tracks);
  } else {
    RECT base = area;
    if (Degenerate(base)) base = GetBoundsRect(state);
    area = RECT{base.left, base.top, base.right, base.top};
  }
  if ((state.state & kAttached) != 0) {
    // Placement 3 adds the attached bar's rows below the area; placement 2 does not pass that
    // test.
    PositionController(state, &area, nullptr, 3);
  } else {
    const RECT bar = BarRect(state);
    PositionController(state, &area, &bar, 2);
  }
}

void RedrawMovie(ControllerState& state, bool runTask) {
  if (state.movie == 0) return;
  InvalidateMovie(state.movie);
  // With runTask set, the task runs; otherwise, a stopped movie with a hidden bar and a badge has
  // its badge drawn.
  if (runTask) {
    RunMovieTask(state.movie);
  } else if ((state.playState & kMCPlaying) == 0 && (state.display & kDisplayHidden) != 0 &&
             (state.display & kDisplayBadge) != 0) {
    RunMovieTask(state.movie);
    DrawBadge(state);
  }
  // The movie draws its own area, which the window need not paint; while a
  // movie is being bound it is not drawn, and the place it passes through
  // on the way is the window's to paint.
  if (state.bar != nullptr && GetParent(state.bar) != nullptr && (state.state & kBinding) == 0 &&
      !state.placingBar) {
    const RECT movie = ToRect(GetMovieRect(state.movie));
    ValidateRect(GetParent(state.bar), &movie);
  }
}

void SetActive(ControllerState& state, bool active) {
  if (active) state.state |= kActive;
  else state.state &= ~kActive;
  // Every part is redrawn, so each one can show the new active state.
  for (HWND part : {state.growBox, state.play, state.slider, state.stepBack, state.stepForward, state.volume}) {
    RedrawPart(part);
  }
  RedrawMovie(state, false);
}

void DisposeController(ControllerState* state) {
  // The error is reset to 0 before any check.
  RecordError(0);
  // A state that is not in the table is not read: its thread may have
  // ended and the purge freed it.
  if (EntryOf(state) == nullptr || !CheckState(state)) return;
  if (state->bar != nullptr && IsWindow(state->bar)) {
    // Destroying the bar reaches WM_NCDESTROY, whose DestroyBar frees the state.
    DestroyWindow(state->bar);  // its destruction frees the rest
    return;
  }
  // With no bar window left, the state is removed and freed here.
  RemoveController(*state);
  FreeState(state);
}

}  // namespace cinbar

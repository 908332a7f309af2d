// MCHandleAction: everything the controller does to its movie, from the
// client's calls, the bar's parts, the keys and the mouse.
#include <algorithm>
#include <cstdlib>

#include "controller.h"
#include "library_link.h"
#include "movie_palette.h"
#include "win/winmm.h"

namespace cinbar {
namespace {

// The record's own scale and high half are not read; GoToTime and ResetPlayState build their
// records with the movie's time scale, so the low half already holds the time.
std::int32_t ScaledValue(const ControllerState& state, const CinTimeRecord& record) {
  // Values are taken in the movie's time scale; only their low half counts.
  (void)state;
  return static_cast<std::int32_t>(record.valueLo);
}

// Used by the Get actions to hand a result back: the parameter is taken as a pointer to T, and a
// zero parameter is skipped, so no result is written.
template <typename T>
void Store(std::uintptr_t parameter, T value) {
  if (parameter != 0) *reinterpret_cast<T*>(parameter) = value;
}

// A begin of -1 means no selection; SetSelectionBegin also zeroes the duration when it clears the
// begin this way.
bool HasSelection(const ControllerState& state) { return state.selectionBegin != -1; }

// The range play keeps to: the selection when asked for and there is one,
// else the whole movie; an end short of the duration is one unit less.
void PlayRange(const ControllerState& state, bool selection, std::int32_t* start, std::int32_t* end) {
  *start = 0;
  *end = state.duration;
  if (selection && HasSelection(state)) {
    *start = state.selectionBegin;
    *end = state.selectionBegin + state.selectionDuration;
  }
  // For example, with a duration of 600 and a selection of 100 for 50, the range is 100 to 149;
  // the whole movie gives 0 to 600, and a selection that ends exactly at 600 keeps that end.
  if (*end != state.duration) *end -= 1;
}

void SetPlayRangeFromSelection(ControllerState& state) {
  // The pair (-1, 0) is what this code passes throughout to clear the movie's play range.
  if (HasSelection(state)) SetMoviePlayRange(state.movie, state.selectionBegin, state.selectionDuration);
  else SetMoviePlayRange(state.movie, -1, 0);
}

// Routed through PerformAction, so the client sees a play action with rate 0 and may handle it in
// place of the controller.
void Stop(ControllerState& state) { PerformAction(state, mcActionPlay, 0, true); }

std::int32_t Play(ControllerState& state, CinFixed rate, bool bySelf) {
  if (state.movie == 0) return 0;
  if (rate != 0) {
    std::int32_t t = GetMovieCurrentTime(state.movie);
    std::int32_t start = 0;
    std::int32_t end = 0;
    PlayRange(state, (state.state & kPlaySelection) != 0, &start, &end);
    // Both ends count as outside. Forward play from before the start, or from the end, jumps to
    // the start. Reverse play from the start jumps to the end. Forward play that is already at the
    // start does not move.
    if (t >= end || t <= start) {
      const std::int32_t target = rate >= 0 ? start : end;
      if (t != target) GoToTime(state, target);
      t = target;
    }
    // Shift held at a play the controller started itself begins a selection from t that Idle then
    // extends while Shift stays down. In play-selection mode the begin is set to -1 here, so
    // HasSelection reports none.
    if (bySelf) {
      if (ShiftDown()) {
        state.selectionBegin = (state.state & kPlaySelection) != 0 ? -1 : t;
        state.selectionDuration = 0;
        state.selectionAnchor = t;
        state.state |= kExtending;
      }
      PrepareMoviePlayback(state.movie, t);
    }
    state.playState |= kMCPlaying;
    // The play range follows the selection in play-selection mode when no extend is running. With
    // no selection, SetPlayRangeFromSelection clears the range.
    if (((state.state & kPlaySelection) != 0 && (state.state & kExtending) == 0) || !HasSelection(state)) {
      SetPlayRangeFromSelection(state);
    }
    // In every-frame mode the movie's own rate stays 0. The rate is kept for IdleEveryFrame, and a
    // nextStepMs of 0 makes its first step happen at the next idle.
    if ((state.state & kEveryFrame) != 0) {
      state.savedRate = rate;
      state.frameTime = t;
      state.nextStepMs = 0;
    } else {
      SetMovieRate(state.movie, rate);
    }
  } else {
    state.playState &= ~kMCPlaying;
    InvalidateSlider(state);
    if ((state.state & kEveryFrame) != 0) state.savedRate = 0;
    else SetMovieRate(state.movie, 0);
    // A stop in play-selection mode drops the play range; Play sets it again when play starts.
    if ((state.state & kPlaySelection) != 0) SetMoviePlayRange(state.movie, -1, 0);
    // RedrawMovie draws the badge once the movie is stopped and the bar is hidden.
    if ((state.display & kDisplayBadge) != 0) RedrawMovie(state, false);
  }
  // While state.restoring is set, the play button is not redrawn.
  if (!state.restoring) RedrawPart(state.play);
  return 0;
}

// This goes by the rate, not by the kMCPlaying bit; in every-frame mode PlayRate reports the saved
// rate, because the movie's own rate is 0 there.
bool Playing(const ControllerState& state) { return PlayRate(state) != 0; }

// How long, in movie units, the frame at `time` shows when playing in the
// direction: up to the next sample; the whole range for a movie of one frame.
std::int64_t FrameUnits(const ControllerState& state, std::int32_t time, int direction, std::int32_t start,
                        std::int32_t end) {
  const std::int32_t following = StepMovieSampleTimes(state.movie, time, direction);
  // For example, a following sample at 1200 from 1000 gives 200 units; the same distance holds in
  // reverse.
  if (following != time) return std::llabs(static_cast<std::int64_t>(following) - time);
  // The step returns the same time when there is no further sample, and then the whole range is
  // used.
  return static_cast<std::int64_t>(end) - start;
}

// One step of play-every-frame: the controller draws each frame itself.
void IdleEveryFrame(ControllerState& state) {
  const std::uint32_t now = timeGetTime();
  // The signed difference still works when timeGetTime wraps. With now at 0x10 and nextStepMs at
  // 0xFFFFFFF0, the difference is 32, so the step is due.
  if (static_cast<std::int32_t>(now - state.nextStepMs) >= 0 || state.nextStepMs == 0) {
    InvalidateMovie(state.movie);
    RunMovieTask(state.movie);
    const int direction = state.savedRate < 0 ? -1 : 1;
    std::int32_t next = StepMovieSampleTimes(state.movie, state.frameTime, direction);
    // This is the same condition under which Play bound the play range to the selection, so the
    // frames stepped here stay within the range the movie was given.
    const bool selection =
        (state.state & kPlaySelection) != 0 && (state.state & kExtending) == 0 && HasSelection(state);
    std::int32_t start = 0;
    std::int32_t end = 0;
    PlayRange(state, selection, &start, &end);
    // Stepping on from the last frame stays on it: that frame is the end
    // too, though it starts before the end of the range.
    const bool atEnd = direction > 0 ? state.frameTime >= end || next == state.frameTime
                                     : state.frameTime <= start || next == state.frameTime;
    bool jumped = false;
    if (atEnd) {
      // For a palindrome loop the rate is reversed, and the next frame is taken going back from
      // the last one.
      if ((state.playState & kMCLooping) != 0 && (state.playState & kMCPalindrome) != 0) {
        state.savedRate = -state.savedRate;
        next = StepMovieSampleTimes(state.movie, state.frameTime, -direction);
      } else if ((state.playState & kMCLooping) != 0) {
        // A plain loop jumps to the range's other end. Because of the jump, the wait below is
        // measured from the frame landed on.
        next = direction > 0 ? start : end;
        jumped = true;
      } else {
        // Stop ends in Play with a rate of 0, which zeroes savedRate; the return skips scheduling
        // another step.
        Stop(state);
        return;
      }
    }
    GoToMovieTime(state.movie, next, GetMovieTimeScale(state.movie));
    // The frame now shown stays for its own length: after a jump to the
    // other end that is not the distance jumped.
    std::int64_t units = std::llabs(static_cast<std::int64_t>(next) - state.frameTime);
    if (jumped || units == 0) {
      // The direction is taken again from savedRate, because a palindrome may have just reversed
      // it.
      units = FrameUnits(state, next, state.savedRate < 0 ? -1 : 1, start, end);
    }
    // A scale of 0 is taken as 1, so the division below cannot be by zero.
    const std::int32_t scale = std::max(GetMovieTimeScale(state.movie), 1);
    // The product is formed in 64 bits before dividing. For example, 50 units at a scale of 600
    // gives 50 * 1000 / 600 = 83 ms before the rate is applied.
    std::int32_t waitMs = static_cast<std::int32_t>(units * 1000 / scale);
    // The direction lives in the sign, so only the rate's size scales the wait; a rate of 0 leaves
    // the wait as computed.
    const std::int32_t rate = std::abs(state.savedRate);
    if (rate != 0) waitMs = FixedDivide(waitMs, rate);
    state.nextStepMs = MsFromNow(now, waitMs);
    state.frameTime = next;
  }
  // This runs at every idle, whether or not a step was due, with the time of the pending step.
  ScheduleMovieTask(state.movie, state.nextStepMs);
}

std::int32_t Idle(ControllerState& state) {
  if (state.movie == 0) return 0;
  // There are three cases: every-frame play steps frames itself, normal play watches for the
  // movie's end, and a stopped movie only runs its task, and only when no bind is under way.
  if ((state.playState & kMCPlaying) != 0 && (state.state & kEveryFrame) != 0) {
    IdleEveryFrame(state);
  } else if ((state.playState & kMCPlaying) != 0) {
    RunMovieTask(state.movie);
    if (IsMovieDone(state.movie) != 0) {
      if ((state.playState & kMCLooping) != 0 && (state.playState & kMCPalindrome) != 0) {
        // When a palindrome loop ends, the rate is reversed; when it turns forward again, playback
        // is prepared from the current time.
        const CinFixed rate = -GetMovieRate(state.movie);
        if (rate > 0) PrepareMoviePlayback(state.movie, GetMovieCurrentTime(state.movie));
        SetMovieRate(state.movie, rate);
      } else if ((state.playState & kMCLooping) != 0) {
        // A plain loop restarts from the end it left, and honours the selection in play-selection
        // mode; the movie's rate is left as it was.
        if (GetMovieRate(state.movie) < 0) GoToEnd(state, true);
        else GoToStart(state, true);
      } else {
        Stop(state);
      }
    }
  } else if ((state.state & kBinding) == 0) {
    RunMovieTask(state.movie);
  }
  // While a movie is being bound, neither the selection nor the slider is touched.
  if ((state.state & kBinding) != 0) return 0;
  const std::int32_t t = GetMovieCurrentTime(state.movie);
  if ((state.state & kExtending) != 0) {
    // During an extend, the selection follows the playing time for as long as Shift is down;
    // releasing Shift ends the extend.
    if (ShiftDown()) ExtendSelection(state, t);
    else state.state &= ~kExtending;
  }
  // A lastShown of 0 never short-cuts, so at time 0 the slider is redrawn at each idle.
  if (state.lastShown != 0 && t == state.lastShown) return 0;
  RedrawSliderBetween(state, state.lastShown, t);
  state.lastShown = t;
  return 0;
}

// Returns 1 when the click was taken, and 0 when it was not.
std::int32_t Click(ControllerState& state, CinMCEventRecord* event) {
  if (state.movie == 0 || event == nullptr) return 0;
  const POINT point{event->h, event->v};
  // The badge is tested first. The client gets a pointer to a flag holding 1; if it changes the
  // flag, the click is not taken. Otherwise the hidden bar is shown.
  if ((state.state & kActive) != 0 && state.badge != nullptr && PtInRegion(state.badge, point.x, point.y)) {
    std::int32_t flag = 1;
    TellClient(state, mcActionBadgeClick, reinterpret_cast<std::uintptr_t>(&flag));
    if (flag != 1) return 0;
    SetVisible(state, true);
    return 1;
  }
  const CinRect movieRect = GetMovieRect(state.movie);
  // Clicks are taken only while active, and only inside the movie rectangle, whose right and
  // bottom edges are excluded.
  if ((state.state & kActive) == 0 || point.x < movieRect.left || point.x >= movieRect.right ||
      point.y < movieRect.top || point.y >= movieRect.bottom) {
    return 0;
  }
  // A click the client handles, or an event whose what is not 1, is taken with no further action.
  if (TellClient(state, mcActionMovieClick, reinterpret_cast<std::uintptr_t>(event)) != 0 || event->what != 1) {
    return 1;
  }
  // A second click within the system double-click time of a recorded first click counts as a
  // double click.
  if (state.lastClickTime != 0 && event->when - state.lastClickTime < GetDoubleClickTime()) {
    const int dx = point.x - state.lastClick.x;
    const int dy = point.y - state.lastClick.y;
    // The click must be within 5 pixels of the first (squared distance under 25). An offset of 3
    // by 4 gives 25 and fails. In that case only the point is updated, and the first click's time
    // stays recorded.
    if (dx * dx + dy * dy >= 25) {
      state.lastClick = point;
      return 1;
    }
    // The time is cleared so that a third click starts over. The movie then plays at its preferred
    // rate, in reverse when modifier bit 0x200 is set.
    state.lastClickTime = 0;
    const CinFixed rate = GetMoviePreferredRate(state.movie);
    PerformAction(state, mcActionPlay, static_cast<std::uintptr_t>((event->modifiers & 0x200) != 0 ? -rate : rate),
                  true);
  } else {
    // A single click always stops. It arms a double click only when the movie was stopped, so the
    // click that stops play cannot begin a double click.
    if (Playing(state)) state.lastClickTime = 0;
    else state.lastClickTime = event->when;
    Stop(state);
  }
  state.lastClick = point;
  return 1;
}

void SetVolume(ControllerState& state, int volume) {
  // The volume is cut to 16 bits; the mcActionSetVolume case reads the same 16 bits back.
  PerformAction(state, mcActionSetVolume, static_cast<std::uintptr_t>(static_cast<std::int16_t>(volume)), true);
}

std::int32_t Key(ControllerState& state, const CinMCKeyMessage* key) {
  if (key == nullptr) return 0;
  // When bit 15 of keyFlags is set, only the Shift key is handled. Release is taken from bit 31 or
  // bit 15, and repeat from bit 30.
  if ((key->keyFlags & 0x8000) != 0 && key->key != VK_SHIFT) return 0;
  const bool release = (key->keyFlags & 0x80000000u) != 0 || (key->keyFlags & 0x8000) != 0;
  const bool repeat = (key->keyFlags & 0x40000000u) != 0;
  // Control and Shift are read from the live keyboard state, not from the message.
  const bool control = ControlDown();
  const bool shift = ShiftDown();
  switch (key->key) {
    case VK_RETURN:
    case VK_SPACE:
      // Return and Space toggle play on the press; a release does nothing.
      if (release || state.movie == 0) break;
      if (Playing(state)) Stop(state);
      else PerformAction(state, mcActionPlay, static_cast<std::uintptr_t>(GetMoviePreferredRate(state.movie)), true);
      break;
    case VK_SHIFT: {
      if (state.movie == 0) break;
      if (release) {
        // When Shift is released, an empty selection is dropped, and a running extend ends along
        // with the playback that drove it.
        if (state.selectionDuration == 0) {
          state.selectionBegin = -1;
          state.selectionDuration = 0;
        }
        if ((state.state & kExtending) != 0) {
          state.state &= ~kExtending;
          Stop(state);
        }
      } else if (!repeat) {
        const std::int32_t t = GetMovieCurrentTime(state.movie);
        if (HasSelection(state)) {
          // The anchor is the selection edge away from t. With a selection of 100 to 150, t at 200
          // anchors at 100, and t at 50 anchors at 150. With no selection, an empty one starts at
          // t.
          state.selectionAnchor =
              state.selectionBegin < t ? state.selectionBegin : state.selectionBegin + state.selectionDuration;
        } else {
          state.selectionBegin = t;
          state.selectionDuration = 0;
          state.selectionAnchor = t;
        }
      } else {
        break;
      }
      // During a grow-box drag from the left, a mouse move is posted at the cursor so the drag
      // sees the change in modifiers. The wParam carries MK_LBUTTON (1), plus MK_SHIFT (5) or
      // MK_CONTROL (9) while the key is pressed.
      if ((state.state & kGrowDrag) != 0 && (state.state & kGrowLeft) != 0 && state.growBox != nullptr) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(state.growBox, &cursor);
        PostMessageA(state.growBox, WM_MOUSEMOVE, release ? 1 : 5,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y))));
      }
      break;
    }
    case VK_CONTROL:
      if ((state.state & kGrowDrag) != 0 && (state.state & kGrowLeft) != 0 && state.growBox != nullptr) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(state.growBox, &cursor);
        PostMessageA(state.growBox, WM_MOUSEMOVE, release ? 1 : 9,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y))));
      }
      break;
    case VK_END:
      if (release || state.movie == 0) break;
      // Ctrl+End moves to the next selection edge or to the end. Shift+End extends from the
      // selection's begin, or from the current time, to the duration. The move to the end ignores
      // the selection.
      if (control) {
        GoToEdge(state, true);
      } else {
        if (shift) {
          state.selectionAnchor = HasSelection(state) ? state.selectionBegin : GetMovieCurrentTime(state.movie);
          ExtendSelection(state, state.duration);
        }
        GoToEnd(state, false);
      }
      break;
    case VK_HOME:
      if (release || state.movie == 0) break;
      if (control) {
        GoToEdge(state, false);
      } else {
        // This mirrors End: the anchor is the selection's end or the current time, the selection
        // is extended to 0, and the move to the start ignores the selection.
        if (shift) {
          state.selectionAnchor =
              HasSelection(state) ? state.selectionBegin + state.selectionDuration : GetMovieCurrentTime(state.movie);
          ExtendSelection(state, 0);
        }
        GoToStart(state, false);
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      if (release || state.movie == 0) break;
      const bool forward = key->key == VK_RIGHT;
      // Ctrl with an arrow plays at the preferred rate in that direction; a plain arrow steps one
      // frame through mcActionStep, so the client can intercept it.
      if (control) {
        const CinFixed rate = GetMoviePreferredRate(state.movie);
        PerformAction(state, mcActionPlay, static_cast<std::uintptr_t>(forward ? rate : -rate), true);
      } else {
        PerformAction(state, mcActionStep, static_cast<std::uintptr_t>(forward ? 1 : -1), true);
      }
      break;
    }
    case VK_UP: {
      if (release || state.movie == 0) break;
      const int v = GetMovieVolume(state.movie);
      // Each press raises the volume by 64, capped at 256, and a negative volume becomes 0. For
      // example, 100 becomes 164 and 200 becomes 256.
      SetVolume(state, v < 0 ? 0 : v < 192 ? v + 64 : 256);
      break;
    }
    case VK_DOWN: {
      if (release || state.movie == 0) break;
      // Shift+Down clears the selection instead of changing the volume.
      if (shift) {
        SetSelectionBegin(state, -1);
        break;
      }
      const int v = GetMovieVolume(state.movie);
      // Each press lowers the volume by 64, with a floor of 0, so 64 or less becomes 0.
      SetVolume(state, v < 0 ? 0 : v > 64 ? v - 64 : 0);
      break;
    }
    default:
      break;
  }
  return 0;
}

std::int32_t Step(ControllerState& state, std::int32_t count, bool bySelf) {
  if (state.movie == 0) return 0;
  if (Playing(state)) Stop(state);
  const int direction = count < 0 ? -1 : 1;
  // Play is stopped first. The magnitude is at least 1, so a count of 0 steps forward once, and a
  // count of -3 takes three steps back. The loop stops early at the last sample.
  const std::int32_t steps = std::max<std::int32_t>(count < 0 ? -count : count, 1);
  for (std::int32_t i = 0; i < steps; ++i) {
    const std::int32_t now = GetMovieCurrentTime(state.movie);
    const std::int32_t next = StepMovieSampleTimes(state.movie, now, direction);
    if (next == now) break;
    // With Shift held on a step the controller made itself, the selection is extended to each new
    // time before the move.
    if (bySelf && ShiftDown()) ExtendSelection(state, next);
    GoToTime(state, next);
  }
  if ((state.display & kDisplayBadge) != 0) RedrawMovie(state, false);
  return 0;
}

std::int32_t SetPlaySelection(ControllerState& state, bool on) {
  if (!on) {
    state.state &= ~kPlaySelection;
    if (state.movie != 0) SetMoviePlayRange(state.movie, -1, 0);
    return 0;
  }
  state.state |= kPlaySelection;
  if (state.movie == 0) return 0;
  // Turning play-selection on with no selection clears the range. While playing, the range is set
  // and the time is moved inside it if needed, to its end when playing in reverse. While stopped,
  // Play sets the range when play starts.
  if (!HasSelection(state)) {
    SetMoviePlayRange(state.movie, -1, 0);
  } else if (Playing(state)) {
    SetMoviePlayRange(state.movie, state.selectionBegin, state.selectionDuration);
    const std::int32_t t = GetMovieCurrentTime(state.movie);
    if (t < state.selectionBegin || t > state.selectionBegin + state.selectionDuration) {
      GoToTime(state, PlayRate(state) < 0 ? state.selectionBegin + state.selectionDuration : state.selectionBegin);
    }
  }
  return 0;
}

std::int32_t SetPlayEveryFrame(ControllerState& state, bool on) {
  const bool was = (state.state & kEveryFrame) != 0;
  if (on == was) return 0;
  // Turning every-frame on takes the movie's time and rate and stops the movie's own playback,
  // leaving IdleEveryFrame to step frames. Turning it off gives the saved rate back to the movie.
  // Nothing happens when the mode does not change.
  if (on) {
    state.state |= kEveryFrame;
    state.nextStepMs = 0;
    if (state.movie != 0) {
      state.frameTime = GetMovieCurrentTime(state.movie);
      state.savedRate = GetMovieRate(state.movie);
      SetMovieRate(state.movie, 0);
    }
  } else {
    state.state &= ~kEveryFrame;
    if (state.movie != 0) SetMovieRate(state.movie, state.savedRate);
  }
  RedrawPart(state.volume);
  return 0;
}

std::int32_t HandleAction(ControllerState& state, int action, std::uintptr_t parameter, bool bySelf) {
  // The boolean Set actions take any nonzero parameter as on; actions not listed below return 0.
  const auto flag = parameter != 0;
  switch (action) {
    case mcActionIdle:
      return Idle(state);
    case mcActionDraw:
      if (state.movie != 0) {
        InvalidateMovie(state.movie);
        // A hidden bar that shows a badge redraws the badge while the movie is stopped.
        if ((state.display & kDisplayHidden) != 0 && (state.display & kDisplayBadge) != 0 && !Playing(state)) {
          RunMovieTask(state.movie);
          DrawBadge(state);
        }
      }
      if ((state.display & kDisplayHidden) == 0 && state.bar != nullptr) {
        const RECT bounds = GetBoundsRect(state);
        HWND top = GetParent(state.bar);
        // The controller's bounds are removed from the update region of the bar's parent window.
        if (top != nullptr) ValidateRect(top, &bounds);
      }
      return 0;
    case mcActionActivate:
    case mcActionDeactivate:
      // Activation changes are ignored while the fader is visible. Otherwise play flag 0x800 is
      // set on deactivate and cleared on activate.
      if (state.fader != nullptr && IsWindowVisible(state.fader)) return 0;
      if (state.movie != 0) SetMoviePlayFlags(state.movie, action == mcActionActivate ? 0 : 0x800, 0x800);
      SetActive(state, action == mcActionActivate);
      return 0;
    case mcActionMouseDown:
      return Click(state, reinterpret_cast<CinMCEventRecord*>(parameter));
    case mcActionKey:
      return Key(state, reinterpret_cast<const CinMCKeyMessage*>(parameter));
    case mcActionPlay:
      return Play(state, static_cast<CinFixed>(parameter), bySelf);
    case mcActionGoToTime: {
      if (state.movie == 0 || parameter == 0) return 0;
      const std::int32_t value = ScaledValue(state, *reinterpret_cast<const CinTimeRecord*>(parameter));
      // Times outside 0 to duration are refused with CIN_MC_BAD_STATE.
      if (value > state.duration || value < 0) return CIN_MC_BAD_STATE;
      const std::int32_t before = GetMovieCurrentTime(state.movie);
      GoToMovieTime(state.movie, value, GetMovieTimeScale(state.movie));
      // frameTime follows the jump, so that every-frame play goes on from here. The slider is
      // redrawn from the old time to the new one, and Idle updates lastShown later.
      state.frameTime = value;
      RunMovieTask(state.movie);
      RedrawSliderBetween(state, before, value);
      return 0;
    }
    case mcActionSetVolume:
      if (state.movie == 0) return 0;
      SetMovieVolume(state.movie, static_cast<std::int16_t>(parameter));
      RedrawPart(state.volume);
      return 0;
    case mcActionGetVolume:
      Store<std::int16_t>(parameter, state.movie != 0 ? GetMovieVolume(state.movie) : 0);
      return 0;
    case mcActionStep:
      return Step(state, static_cast<std::int32_t>(parameter), bySelf);
    case mcActionSetLooping:
      if (flag) state.playState |= kMCLooping;
      else state.playState &= ~kMCLooping;
      // Looping is also mirrored into bit 2 of the movie's play flags. The palindrome setting
      // stays in the controller, where Idle and IdleEveryFrame read it.
      if (state.movie != 0) SetMoviePlayFlags(state.movie, flag ? 2 : 0, 2);
      return 0;
    case mcActionGetLooping:
      Store<std::int32_t>(parameter, (state.playState & kMCLooping) != 0 ? 1 : 0);
      return 0;
    case mcActionSetLoopIsPalindrome:
      if (flag) state.playState |= kMCPalindrome;
      else state.playState &= ~kMCPalindrome;
      return 0;
    case mcActionGetLoopIsPalindrome:
      Store<std::int32_t>(parameter, (state.playState & kMCPalindrome) != 0 ? 1 : 0);
      return 0;
    case mcActionSetGrowBoxBounds:
      if (parameter != 0) {
        const auto* rect = reinterpret_cast<const CinRect*>(parameter);
        // A degenerate rectangle hides the grow box (see GrowBoxShown). The layout is redone at
        // the bar's current width.
        state.growLimits = RECT{rect->left, rect->top, rect->right, rect->bottom};
        RECT bar{};
        if (state.bar != nullptr) GetClientRect(state.bar, &bar);
        LayOut(state, bar.right);
      }
      return 0;
    case mcActionSetSelectionBegin: {
      if (state.movie == 0 || parameter == 0) return 0;
      const std::int32_t value = ScaledValue(state, *reinterpret_cast<const CinTimeRecord*>(parameter));
      // A begin of -1 clears the selection; any other value must lie in 0 to duration.
      if (value != -1 && (value < 0 || value > state.duration)) return CIN_MC_BAD_STATE;
      SetSelectionBegin(state, value);
      return 0;
    }
    case mcActionSetSelectionDuration: {
      if (state.movie == 0 || parameter == 0) return 0;
      const std::int32_t value = ScaledValue(state, *reinterpret_cast<const CinTimeRecord*>(parameter));
      // The end is formed in 64 bits, and a missing selection counts as a begin of 0. With a begin
      // of 100 and a duration of 600, a value of 550 ends at 650 and is refused.
      const std::int64_t end = static_cast<std::int64_t>(value) + std::max(state.selectionBegin, 0);
      if (value < 0 || end > state.duration) return CIN_MC_BAD_STATE;
      SetSelectionDuration(state, value);
      return 0;
    }
    case mcActionSetKeysEnabled:
      if (flag) state.state |= kKeysEnabled;
      else state.state &= ~kKeysEnabled;
      return 0;
    case mcActionGetKeysEnabled:
      Store<std::int32_t>(parameter, (state.state & kKeysEnabled) != 0 ? 1 : 0);
      return 0;
    case mcActionSetPlaySelection:
      return SetPlaySelection(state, flag);
    case mcActionGetPlaySelection:
      Store<std::int32_t>(parameter, (state.state & kPlaySelection) != 0 ? 1 : 0);
      return 0;
    case mcActionSetUseBadge:
      if (flag) state.display |= kDisplayBadge;
      else state.display &= ~kDisplayBadge;
      RedrawMovie(state, false);
      return 0;
    case mcActionGetUseBadge:
      Store<std::int32_t>(parameter, (state.display & kDisplayBadge) != 0 ? 1 : 0);
      return 0;
    case mcActionSetFlags: {
      // All flags are replaced at once. The palette is realized, updated or released to match, and
      // the parts are laid out again, because the hide flags change which parts fit.
      state.flags = static_cast<std::uint32_t>(parameter);
      if ((state.flags & kMCMoviePalette) != 0) {
        if (HasMoviePalette(state)) RealizeMoviePalettes();
        else UpdateMoviePalette(state);
      } else if (TableEntry* entry = EntryOf(&state)) {
        ReleaseEntryPalette(*entry);
      }
      RedrawMovie(state, false);
      RECT bar{};
      if (state.bar != nullptr) GetClientRect(state.bar, &bar);
      LayOut(state, bar.right);
      return 0;
    }
    case mcActionGetFlags:
      // When the movie has a palette, the reported flags include 8 along with the stored ones.
      Store<std::int32_t>(parameter, static_cast<std::int32_t>(state.flags | (HasMoviePalette(state) ? 8u : 0u)));
      return 0;
    case mcActionSetPlayEveryFrame:
      return SetPlayEveryFrame(state, flag);
    case mcActionGetPlayEveryFrame:
      Store<std::int32_t>(parameter, (state.state & kEveryFrame) != 0 ? 1 : 0);
      return 0;
    case mcActionGetPlayRate:
      Store<std::int32_t>(parameter, state.movie != 0 ? PlayRate(state) : 0);
      return 0;
    case mcActionGetSliderThumbRect:
      if (parameter != 0) {
        // thumbRect is in slider coordinates and is mapped through the screen into the coordinates
        // of the bar's parent; when a window is missing, it is returned unmapped.
        RECT thumb = state.thumbRect;
        if (state.slider != nullptr && state.bar != nullptr && GetParent(state.bar) != nullptr) {
          POINT corners[2] = {{thumb.left, thumb.top}, {thumb.right, thumb.bottom}};
          for (POINT& corner : corners) {
            ClientToScreen(state.slider, &corner);
            ScreenToClient(GetParent(state.bar), &corner);
          }
          thumb = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        }
        *reinterpret_cast<CinRect*>(parameter) = CinRect{thumb.left, thumb.top, thumb.right, thumb.bottom};
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

CinFixed PlayRate(const ControllerState& state) {
  if (state.movie == 0) return 0;
  // In every-frame mode the movie's rate is held at 0, so the saved rate is reported.
  return (state.state & kEveryFrame) != 0 ? state.savedRate : GetMovieRate(state.movie);
}

std::int32_t TellClient(ControllerState& state, int action, std::uintptr_t parameter) {
  if (state.callback == nullptr) return 0;
  // With no callback, every action counts as not handled; the action number is cut to 16 bits.
  return state.callback(state.self, static_cast<std::int16_t>(action), parameter, state.userValue);
}

std::int32_t PerformAction(ControllerState& state, int action, std::uintptr_t parameter, bool bySelf) {
  // The client sees every action first. A nonzero reply means it handled the action, and the
  // controller then skips its own handling and returns 0.
  if (TellClient(state, action, parameter) != 0) return 0;
  return HandleAction(state, action, parameter, bySelf);
}

void GoToTime(ControllerState& state, std::int32_t time) {
  if (state.movie == 0) return;
  const std::int32_t scale = GetMovieTimeScale(state.movie);
  // The time goes in the low half and its sign extension in the high half, with the movie's scale;
  // PerformAction lets the client intercept the move.
  CinTimeRecord record{static_cast<std::uint32_t>(time), time < 0 ? -1 : 0, scale, 0};
  PerformAction(state, mcActionGoToTime, reinterpret_cast<std::uintptr_t>(&record), true);
}

void GoToEnd(ControllerState& state, bool useSelection) {
  // The selection's end is used only when asked for, in play-selection mode, and when there is a
  // selection.
  if (useSelection && (state.state & kPlaySelection) != 0 && HasSelection(state)) {
    GoToTime(state, state.selectionBegin + state.selectionDuration);
  } else {
    GoToTime(state, state.duration);
  }
}

void GoToStart(ControllerState& state, bool useSelection) {
  if (useSelection && (state.state & kPlaySelection) != 0 && HasSelection(state)) GoToTime(state, state.selectionBegin);
  else GoToTime(state, 0);
}

void GoToEdge(ControllerState& state, bool forward) {
  if (state.movie == 0) return;
  const std::int32_t t = GetMovieCurrentTime(state.movie);
  // The edges are 0, the selection's begin and end, and the duration. With duration 600, a
  // selection of 100 to 250 and t at 150, forward goes to 250 and back goes to 100. With no edge
  // beyond t, the target is the other end: back from 0 goes to 600.
  std::int32_t begin = forward ? state.duration : 0;
  std::int32_t end = begin;
  if (HasSelection(state)) {
    begin = state.selectionBegin;
    end = state.selectionBegin + state.selectionDuration;
  }
  const std::int32_t edges[] = {0, begin, end, state.duration};
  std::int32_t target = forward ? 0 : state.duration;
  if (forward) {
    for (std::int32_t edge : edges) {
      if (edge > t) {
        target = edge;
        break;
      }
    }
  } else {
    for (int i = 3; i >= 0; --i) {
      if (edges[i] < t) {
        target = edges[i];
        break;
      }
    }
  }
  if (ShiftDown()) {
    // Shift extends to the target, anchored at t when there is no selection and at the kept anchor
    // when there is one.
    if (!HasSelection(state)) state.selectionAnchor = t;
    ExtendSelection(state, target);
  }
  GoToTime(state, target);
}

void ExtendSelection(ControllerState& state, std::int32_t time) {
  const std::int32_t anchor = state.selectionAnchor;
  // When the selection already starts at the anchor and the time is at or after it, only the
  // duration changes.
  if (HasSelection(state) && state.selectionBegin == anchor && time >= anchor) {
    SetSelectionDuration(state, time - state.selectionBegin);
    return;
  }
  // Otherwise the selection spans from the anchor to the time in either order. An anchor of 100
  // and a time of 40 give a begin of 40 and a duration of 60. The begin is written directly, so
  // SelectionChanged runs once.
  const std::int32_t begin = std::min(anchor, time);
  const std::int32_t duration = anchor > time ? anchor - time : time - anchor;
  state.selectionBegin = begin;
  SetSelectionDuration(state, duration);
}

namespace {

void SelectionChanged(ControllerState& state) {
  InvalidateSlider(state);
  if (state.movie == 0) return;
  SetMovieSelection(state.movie, state.selectionBegin, state.selectionDuration);
  // The play range follows only in play-selection mode when no extend is running, and only while
  // playing or when the selection is cleared; a stopped movie keeps its range until Play.
  if ((state.state & kPlaySelection) != 0 && (state.state & kExtending) == 0 &&
      ((state.playState & kMCPlaying) != 0 || state.selectionBegin == -1)) {
    SetMoviePlayRange(state.movie, state.selectionBegin, state.selectionDuration);
  }
}

}  // namespace

void SetSelectionBegin(ControllerState& state, std::int32_t begin) {
  state.selectionBegin = begin;
  // Clearing the begin also zeroes the duration, so a cleared selection is always (-1, 0).
  if (begin == -1) state.selectionDuration = 0;
  SelectionChanged(state);
}

void SetSelectionDuration(ControllerState& state, std::int32_t duration) {
  state.selectionDuration = duration;
  SelectionChanged(state);
}

}  // namespace cinbar

// The play button, the step buttons and the volume button (with the fader
// it shows).
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "controller.h"
#include "controller_table.h"
#include "library_link.h"
#include "part_windows.h"

namespace cinbar {
namespace {

constexpr UINT_PTR kFirstRepeat = 1;
constexpr UINT_PTR kRepeat = 2;

// A part counts as pressed only while it holds the mouse capture, so releasing capture is what
// ends the pressed look.
bool Pressed(HWND part) { return GetCapture() == part; }

// Presses on any button are ignored unless a state exists, a movie is bound and the controller is
// active.
bool Usable(const ControllerState* state) {
  return state != nullptr && state->movie != 0 && (state->state & kActive) != 0;
}

// The pressed, normal and inactive bitmaps of a part; monochrome screens
// show the normal one for inactive.
int Pick(HWND part, const ControllerState& state, int pressed, int normal, int inactive) {
  if ((state.state & kActive) == 0) return Monochrome() ? normal : inactive;
  return Pressed(part) ? pressed : normal;
}

// The key-repeat delay the system gives: its setting 0 to 3 is 250 ms to 1 s.
UINT RepeatDelayMs() {
  int setting = 1;
  if (SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &setting, 0) == FALSE) setting = 1;
  // Out-of-range settings are clamped first: setting 2 gives (2 + 1) * 250 = 750 ms, and a failed
  // query falls back to setting 1, which is 500 ms.
  return static_cast<UINT>(std::clamp(setting, 0, 3) + 1) * 250;
}

}  // namespace

LRESULT PlayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControllerState* state = StateOfWindow(window);
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      // Bitmaps 7, 9 and 8 are drawn while the movie plays, and 4, 6 and 5 otherwise, as pressed,
      // normal and inactive.
      if ((state->playState & kMCPlaying) != 0) PaintPart(window, Pick(window, *state, 7, 9, 8));
      else PaintPart(window, Pick(window, *state, 4, 6, 5));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Usable(state)) return 0;
      // The capture makes the part draw pressed until the button-up releases it.
      SetCapture(window);
      // A press while playing sends play at rate 0, which stops it; otherwise play starts at the
      // movie's preferred rate.
      if ((state->playState & kMCPlaying) != 0) {
        PerformAction(*state, mcActionPlay, 0, true);
      } else {
        PerformAction(*state, mcActionPlay, static_cast<std::uintptr_t>(GetMoviePreferredRate(state->movie)), true);
      }
      RedrawPart(window);
      return 0;
    case WM_LBUTTONUP:
      // The release only ends the pressed look; the play action already happened on the press.
      if (Pressed(window)) ReleaseCapture();
      RedrawPart(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT StepProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControllerState* state = StateOfWindow(window);
  // One procedure serves both step buttons: the forward one is the window equal to the state's
  // stepForward, and any other steps back.
  const bool forward = state != nullptr && window == state->stepForward;
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      PaintPart(window, forward ? Pick(window, *state, 13, 15, 14) : Pick(window, *state, 10, 12, 11));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Usable(state)) return 0;
      SetCapture(window);
      RedrawPart(window);
      // The first step happens at once on the press; the -1 for backward passes through uintptr_t
      // as its two's-complement bit pattern.
      PerformAction(*state, mcActionStep, static_cast<std::uintptr_t>(forward ? 1 : -1), true);
      // Holding the button starts auto-repeat after the system key-repeat delay.
      SetTimer(window, kFirstRepeat, RepeatDelayMs(), nullptr);
      return 0;
    case WM_TIMER:
      if (state == nullptr) return 0;
      // The first tick of the delay timer swaps it for a 1 ms repeat timer; every tick then steps
      // once and arms the delay timer again.
      if (wParam == kFirstRepeat) {
        KillTimer(window, kFirstRepeat);
        SetTimer(window, kRepeat, 1, nullptr);
      }
      // The step is skipped if the movie was unbound while the button was held.
      if (state->movie != 0) PerformAction(*state, mcActionStep, static_cast<std::uintptr_t>(forward ? 1 : -1), true);
      SetTimer(window, kFirstRepeat, RepeatDelayMs(), nullptr);
      return 0;
    case WM_LBUTTONUP:
      if (Pressed(window)) ReleaseCapture();
      // Both timers are killed so that no repeat step runs after the release.
      KillTimer(window, kFirstRepeat);
      KillTimer(window, kRepeat);
      RedrawPart(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

int VolumeBitmap(HWND window, const ControllerState& state) {
  // "No sound output" and "no sound" (or every-frame playback) each show a fixed bitmap whatever
  // the press state, with a separate choice on monochrome screens.
  if (state.soundState == kNoSoundOutput) return Monochrome() ? 29 : 28;
  if (state.soundState == kNoSound || (state.state & kEveryFrame) != 0) return Monochrome() ? 18 : 17;
  // The level uses the absolute volume, so -100 and 100 pick the same bitmap: 256 picks 16/18/17,
  // 100 picks 19/21/20, 30 picks 22/24/23 and 0 picks 25/27/26.
  const int level = state.movie != 0 ? std::abs(static_cast<int>(GetMovieVolume(state.movie))) : 0;
  if (level > 192) return Pick(window, state, 16, 18, 17);
  if (level > 64) return Pick(window, state, 19, 21, 20);
  if (level > 0) return Pick(window, state, 22, 24, 23);
  return Pick(window, state, 25, 27, 26);
}

void ShowFader(ControllerState& state, HWND button) {
  RECT buttonRect{};
  GetWindowRect(button, &buttonRect);
  RECT faderRect{};
  GetWindowRect(state.fader, &faderRect);
  const int width = faderRect.right - faderRect.left;
  const int height = faderRect.bottom - faderRect.top;
  const int volume = GetMovieVolume(state.movie);
  // The fader is placed just left of the button with a one-pixel gap.
  int x = buttonRect.left - width - 1;
  RECT top{};
  GetWindowRect(TopLevelOf(state.bar), &top);
  // If that puts it wholly left of the top-level window, it is moved so its right edge meets that
  // window's left edge.
  if (x + width <= top.left) x = top.left - width;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  x = std::clamp(x, 0, std::max(screenWidth - width, 0));
  // The knob for the current volume is lined up with the button's vertical middle, then both
  // coordinates are clamped so the fader stays on screen.
  int y = (buttonRect.top + buttonRect.bottom) / 2 - FaderKnobAt(state, volume);
  y = std::clamp(y, 0, std::max(screenHeight - height, 0));
  // Both the press-time volume and the live volume start from the movie's current volume.
  state.faderVolumeAtPress = static_cast<std::int16_t>(volume);
  state.faderVolume = static_cast<std::int16_t>(volume);
  SetWindowPos(state.fader, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(state.fader, nullptr, FALSE);
  UpdateWindow(state.fader);
  // Capture moves from the button to the fader, so the fader receives the drag.
  SetCapture(state.fader);
}

}  // namespace

// Ends a volume drag whichever window holds capture; the movie is redrawn after the fader is
// hidden, since the fader may have covered it.
void EndVolumeDrag(ControllerState& state) {
  ReleaseCapture();
  RedrawPart(state.volume);
  if (state.fader != nullptr) ShowWindow(state.fader, SW_HIDE);
  RedrawMovie(state, false);
}

LRESULT VolumeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControllerState* state = StateOfWindow(window);
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      PaintPart(window, VolumeBitmap(window, *state));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press is refused during every-frame playback or whenever soundState is anything but 0.
      if (!Usable(state) || (state->state & kEveryFrame) != 0 || state->soundState != 0) return 0;
      SetCapture(window);
      RedrawPart(window);
      // The pressed bitmap is painted before the fader appears.
      UpdateWindow(window);
      ShowFader(*state, window);
      return 0;
    case WM_MOUSEMOVE:
      if (state != nullptr && Pressed(window) && state->fader != nullptr) {
        POINT point = MousePoint(lParam);
        ClientToScreen(window, &point);
        RECT fader{};
        GetWindowRect(state->fader, &fader);
        // When the pointer, still captured by the button, enters the fader's screen rectangle,
        // capture passes to the fader.
        if (point.x >= fader.left && point.x < fader.right && point.y >= fader.top && point.y < fader.bottom) {
          SetCapture(state->fader);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      // The drag ends on release whether the button or the fader holds capture.
      if (state != nullptr && (Pressed(window) || (state->fader != nullptr && GetCapture() == state->fader))) {
        EndVolumeDrag(*state);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace cinbar

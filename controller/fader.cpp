// The volume fader: a pop-up beside the volume button whose knob sets the
// movie's volume while it is dragged.
#include <algorithm>
#include <cstdlib>

#include "controller.h"
#include "library_link.h"
#include "part_windows.h"

namespace cinbar {
namespace {

// Copies the background bitmap when there is one, then draws the knob icon at x 0, centred on the
// track position of faderVolume.
void PaintFader(HWND window, ControllerState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(window, &client);
  HDC memory = state.faderBackground != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (memory != nullptr) {
    HGDIOBJ previous = SelectObject(memory, state.faderBackground);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
  }
  if (state.faderKnob != nullptr) {
    DrawIcon(dc, 0, FaderKnobAt(state, state.faderVolume) - state.faderKnobHalf, state.faderKnob);
  }
  EndPaint(window, &paint);
}

}  // namespace

// The volume's magnitude sets the height, so a muted (negative) volume puts the knob where its
// positive value would. With top 10 and length 64, volume 256 gives 64 * 257 >> 8 = 64, so y 10
// (track top), and volume 0 gives y 74 (track bottom).
int FaderKnobAt(const ControllerState& state, int volume) {
  const int length = state.faderTrackLength;
  return state.faderTrackTop + length - ((length * (std::abs(volume) + 1)) >> 8);
}

// The inverse of FaderKnobAt, with y clamped to the track and the length at least 1 so the
// division cannot be by zero. With top 10 and length 64, y 42 gives (74 - 42) * 256 / 64 = 128.
// The sign follows the volume at the press, so a muted movie stays muted.
int FaderVolumeAt(const ControllerState& state, int y) {
  const int length = std::max(state.faderTrackLength, 1);
  const int bottom = state.faderTrackTop + length;
  const int held = std::clamp(y, state.faderTrackTop, bottom);
  const int volume = ((bottom - held) << 8) / length;
  return state.faderVolumeAtPress < 0 ? -volume : volume;
}

LRESULT FaderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ControllerState*>(GetWindowLongPtrA(window, 0));
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      PaintFader(window, *state);
      return 0;
    case WM_MOUSEMOVE: {
      if (state == nullptr || GetCapture() != window || state->movie == 0) return 0;
      const POINT point = MousePoint(lParam);
      RECT client{};
      GetClientRect(window, &client);
      const int w = client.right;
      // Beyond one client width outside the window, the drag reverts to the volume at the press;
      // for a width of 16 that is x < -16 or x > 32.
      const bool far = point.x < -w || point.x > 2 * w || point.y < -w || point.y > client.bottom + w;
      const int volume = far ? state->faderVolumeAtPress : FaderVolumeAt(*state, point.y);
      state->faderVolume = static_cast<std::int16_t>(volume);
      PerformAction(*state, mcActionSetVolume, static_cast<std::uintptr_t>(static_cast<std::int16_t>(volume)), true);
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
      return 0;
    }
    case WM_LBUTTONUP:
      if (state == nullptr) return 0;
      // Re-read from the movie on release, so the knob shows the volume the movie actually holds.
      if (state->movie != 0) state->faderVolume = GetMovieVolume(state->movie);
      EndVolumeDrag(*state);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace cinbar

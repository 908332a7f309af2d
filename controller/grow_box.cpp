// The grow box: dragged with the left button it resizes the movie and its
// bar (Shift keeps the movie's proportions, Ctrl also whole halves of its
// size), with the right button it moves them; an outline shows where.
#include <algorithm>

#include "controller.h"
#include "library_link.h"
#include "part_windows.h"

namespace cinbar {
namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The outline is drawn inverted in the bar's parent, so drawing it twice
// erases it.
void InvertOutline(ControllerState& state) {
  HWND parent = GetParent(state.bar);
  if (parent == nullptr) return;
  HDC dc = GetDC(parent);
  if (dc == nullptr) return;
  const RECT& r = state.growOutline;
  HGDIOBJ previous = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  // The side strips cover only the height between the top and bottom strips, so no pixel is
  // inverted twice and cancelled.
  const int frame = 2;
  PatBlt(dc, r.left, r.top, Width(r), frame, PATINVERT);
  PatBlt(dc, r.left, r.bottom - frame, Width(r), frame, PATINVERT);
  PatBlt(dc, r.left, r.top + frame, frame, Height(r) - 2 * frame, PATINVERT);
  PatBlt(dc, r.right - frame, r.top + frame, frame, Height(r) - 2 * frame, PATINVERT);
  SelectObject(dc, previous);
  ReleaseDC(parent, dc);
  // Tracks whether an outline is on screen, so Release erases it only when it is shown.
  state.outlineShown = !state.outlineShown;
}

void Press(ControllerState& state, HWND window, bool left, POINT point) {
  SetCapture(window);
  state.state |= kGrowDrag | (left ? kGrowLeft : kGrowRight);
  RedrawPart(window);
  // Minimums for the drag: index 0 is the plain bar minimum, 1 (Shift) keeps its width with a
  // height scaled to the movie's proportions plus one part, and 2 (Ctrl) is half the movie plus
  // one part. With a plain width of 100, a 320 x 240 movie and parts 16 high, the Shift minimum's
  // bottom is 100 * 240 / 320 + 16 = 91.
  const int ph = state.partHeight;
  state.growBounds = state.growLimits;
  const RECT own = state.movieBox;
  const int ownWidth = Width(own);
  const int ownHeight = Height(own);
  // A movie with no height limits the drag to the bar's own height.
  if (ownHeight == 0) state.growBounds.bottom = state.growBounds.top + ph;
  RECT plain = state.minimumBar;
  RECT shift = plain;
  if (ownWidth > 0)
    shift.bottom = static_cast<int>(static_cast<std::int64_t>(Width(plain)) * ownHeight / ownWidth) + ph;
  const RECT control{0, 0, ownWidth / 2, ownHeight / 2 + ph};
  state.growMinimum[0] = plain;
  state.growMinimum[1] = shift;
  state.growMinimum[2] = control;
  const CinRect movie = GetMovieRect(state.movie);
  state.growReference = RECT{movie.left, movie.top, movie.right, movie.bottom};
  // With an empty movie rectangle the keys are ignored and sizes start from the bounds rectangle.
  state.growIgnoreKeys = Width(state.growReference) <= 0 || Height(state.growReference) <= 0;
  if (state.growIgnoreKeys) state.growReference = GetBoundsRect(state);
  ClientToScreen(window, &point);
  state.growPress = point;
  // A point far off screen, so the first Resize is not skipped as a repeat.
  state.growLast = POINT{-100000, -100000};
  state.growOutline = GetBoundsRect(state);
  InvertOutline(state);
}

void Resize(ControllerState& state, POINT point, UINT keys) {
  // The same point and keys would draw the same outline, so nothing is redrawn.
  if (point.x == state.growLast.x && point.y == state.growLast.y && keys == state.growLastKeys) return;
  state.growLast = point;
  state.growLastKeys = keys;
  const bool shift = !state.growIgnoreKeys && (keys & MK_SHIFT) != 0;
  const bool control = !state.growIgnoreKeys && (keys & MK_CONTROL) != 0;
  const int ph = state.partHeight;
  // The size is the reference size plus the pointer's travel since the press.
  int width = Width(state.growReference) + point.x - state.growPress.x;
  int height = Height(state.growReference) + point.y - state.growPress.y;
  const int ownWidth = std::max<int>(Width(state.movieBox), 1);
  const int ownHeight = Height(state.movieBox);
  // Whichever side is proportionally larger drives the other. For a 320 x 240 movie, width 200 and
  // height 100 gives kept 150, which is taller, so the height becomes 150.
  if (shift || control) {
    const int kept = static_cast<int>(static_cast<std::int64_t>(width) * ownHeight / ownWidth);
    if (height > kept && ownHeight > 0) {
      width = static_cast<int>(static_cast<std::int64_t>(height) * ownWidth / ownHeight);
    } else {
      height = kept;
    }
    // Ctrl alone rounds the height down to a whole number of half movie heights, at least one. For
    // a movie 240 high the step is 120, so 300 becomes 240 and the width 320.
    if (control && !shift) {
      const int step = std::max(ownHeight / 2, 1);
      height = std::max(height / step, 1) * step;
      if (ownHeight > 0) width = static_cast<int>(static_cast<std::int64_t>(height) * ownWidth / ownHeight);
    }
  }
  // Shift takes precedence over Ctrl; the choice also becomes the bar's minimum.
  const RECT& minimum = state.growMinimum[shift ? 1 : control ? 2 : 0];
  state.minimumBar = minimum;
  // The upper bound is never below the minimum, so the clamp always has a valid range. The height
  // is clamped with the part height included.
  width = std::clamp(width, static_cast<int>(minimum.right), std::max<int>(minimum.right, Width(state.growBounds)));
  height = std::clamp(height + ph, static_cast<int>(minimum.bottom),
                      std::max<int>(minimum.bottom, Height(state.growBounds)));
  // Erases the old outline before the size changes, then draws the new one.
  InvertOutline(state);
  state.growOutline.right = state.growOutline.left + width;
  state.growOutline.bottom = state.growOutline.top + height;
  InvertOutline(state);
}

// growPress advances with each move, so the offset counts only since the last move. An axis moves
// only while the whole outline stays within growBounds; otherwise it stays put.
void Move(ControllerState& state, POINT point) {
  const int dx = point.x - state.growPress.x;
  const int dy = point.y - state.growPress.y;
  state.growPress = point;
  RECT moved = state.growOutline;
  if (moved.left + dx >= state.growBounds.left && moved.right + dx <= state.growBounds.right) {
    moved.left += dx;
    moved.right += dx;
  }
  if (moved.top + dy >= state.growBounds.top && moved.bottom + dy <= state.growBounds.bottom) {
    moved.top += dy;
    moved.bottom += dy;
  }
  InvertOutline(state);
  state.growOutline = moved;
  InvertOutline(state);
}

// The minimum is recomputed and the flags cleared before the controller is resized, and the
// outline is erased only when still shown.
void Release(ControllerState& state, HWND window) {
  ReleaseCapture();
  ComputeMinimumBar(state);
  state.state &= ~(kGrowDrag | kGrowLeft | kGrowRight);
  if (state.outlineShown) InvertOutline(state);
  // What the movie and its bar covered and no longer do is the window's to
  // paint again; the movie's new place is validated as it is drawn there.
  const RECT before = GetBoundsRect(state);
  if (HWND parent = GetParent(state.bar); parent != nullptr) InvalidateRect(parent, &before, TRUE);
  SetControllerRect(state, state.growOutline);
  RedrawPart(window);
}

}  // namespace

LRESULT GrowBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControllerState* state = StateOfWindow(window);
  switch (message) {
    case WM_PAINT:
      if (state == nullptr) break;
      // Inactive parts are painted with image 2 (1 on monochrome displays); active ones with 3
      // during a drag, else 1.
      if ((state->state & kActive) == 0) PaintPart(window, Monochrome() ? 1 : 2);
      else PaintPart(window, (state->state & kGrowDrag) != 0 ? 3 : 1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // A press starts a drag only with a movie and an active controller.
      if (state == nullptr || state->movie == 0 || (state->state & kActive) == 0) return 0;
      Press(*state, window, message == WM_LBUTTONDOWN, MousePoint(lParam));
      return 0;
    case WM_MOUSEMOVE: {
      if (state == nullptr || GetCapture() != window || (state->state & kGrowDrag) == 0) return 0;
      POINT point = MousePoint(lParam);
      ClientToScreen(window, &point);
      // A left-button drag resizes, with the keys taken from wParam; a right-button drag moves.
      if ((state->state & kGrowLeft) != 0) Resize(*state, point, static_cast<UINT>(wParam));
      else Move(*state, point);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (state != nullptr && GetCapture() == window) Release(*state, window);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace cinbar

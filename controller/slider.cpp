// The time slider: its groove, the selection blackened on it, the thumb at
// the movie's time, and dragging the thumb to move through the movie.
#include <algorithm>
#include <initializer_list>

#include "controller.h"
#include "library_link.h"
#include "part_windows.h"
#include "slider_geometry.h"

namespace cinbar {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Draws a raised panel: a light grey fill (white in monochrome), grey bottom and right edges,
// white left and top. The groove version adds a grey track framed in black, inset trackInset from
// each side and trackTop from top and bottom. If no memory DC can be made, the undrawn bitmap is
// returned, possibly null.
HBITMAP MakeSliderBitmap(HDC dc, const ControllerState& state, int width, int height, bool groove) {
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HDC memory = bitmap != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (memory == nullptr) return bitmap;
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(Monochrome() ? WHITE_BRUSH : LTGRAY_BRUSH)));
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
  HPEN white = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
  HGDIOBJ oldPen = SelectObject(memory, grey);
  MoveToEx(memory, 0, height - 1, nullptr);
  LineTo(memory, width - 1, height - 1);
  // Ends at -1 because LineTo excludes its end point, so the right edge reaches row 0.
  LineTo(memory, width - 1, -1);
  SelectObject(memory, white);
  MoveToEx(memory, 0, height - 1, nullptr);
  LineTo(memory, 0, 0);
  LineTo(memory, width - 1, 0);
  SelectObject(memory, oldPen);
  DeleteObject(grey);
  DeleteObject(white);
  if (groove) {
    const RECT track{state.trackInset, state.trackTop, width - state.trackInset, height - state.trackTop};
    HBRUSH fill = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    FillRect(memory, &track, fill);
    DeleteObject(fill);
    FrameRect(memory, &track, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  return bitmap;
}

// Composes the slider off screen in a client-sized buffer: the plain or groove picture, the
// blackened selection, then the thumb icon. Only the paint area is then copied to the screen. It
// also records thumbX and thumbRect, which the button-down hit test reads.
void DrawSlider(HWND window, HDC dc, ControllerState& state, const RECT& area) {
  RECT client{};
  GetClientRect(window, &client);
  if (state.sliderBuffer == nullptr || !SameRect(state.sliderBufferRect, client)) {
    if (state.sliderBuffer != nullptr) DeleteObject(state.sliderBuffer);
    // At least 1 by 1, so a collapsed slider still gets a buffer; the buffer is remade whenever
    // the client size changes.
    state.sliderBuffer = CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    state.sliderBufferRect = client;
  }
  HDC buffer = CreateCompatibleDC(dc);
  HDC source = CreateCompatibleDC(dc);
  if (buffer == nullptr || source == nullptr || state.sliderBuffer == nullptr) {
    if (buffer != nullptr) DeleteDC(buffer);
    if (source != nullptr) DeleteDC(source);
    return;
  }
  const bool active = (state.state & kActive) != 0 && state.movie != 0;
  HGDIOBJ previousBuffer = SelectObject(buffer, state.sliderBuffer);
  HGDIOBJ previousSource = SelectObject(source, active ? state.sliderGroove : state.sliderPlain);
  BitBlt(buffer, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  SelectObject(source, previousSource);
  // Scales the selection by trackLength over duration in 64 bits. With duration 600, trackLength
  // 100, begin 150 and length 60, left is trackInset+25 and width is 10. Anything under one pixel
  // is drawn one pixel wide.
  if (active && state.selectionBegin != -1 && state.selectionDuration > 0 && state.duration > 0) {
    const std::int64_t length = state.trackLength;
    const int left = state.trackInset + static_cast<int>(state.selectionBegin * length / state.duration);
    const int width = std::max(1, static_cast<int>(state.selectionDuration * length / state.duration));
    const RECT selection{left, state.trackTop, left + width, state.trackTop + state.trackHeight};
    FillRect(buffer, &selection, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  const std::int32_t time = state.movie != 0 ? GetMovieCurrentTime(state.movie) : 0;
  const int x = SliderXAt(state, time);
  // The inactive icon when there is no movie or the bar is inactive, the pressed icon during a
  // drag, the normal one otherwise.
  HICON thumb = !active                            ? state.thumbInactive
                : (state.state & kSliderDrag) != 0 ? state.thumbPressed
                                                   : state.thumbNormal;
  if (thumb != nullptr) DrawIcon(buffer, x, 0, thumb);
  state.thumbX = x;
  state.thumbRect = RECT{x, 0, x + state.thumbWidth, state.partHeight};
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, buffer, area.left, area.top, SRCCOPY);
  SelectObject(buffer, previousBuffer);
  DeleteDC(buffer);
  DeleteDC(source);
}

// The selection while the thumb is dragged with Shift, then the time.
void FollowPointer(ControllerState& state, int x, bool press) {
  const std::int32_t time = SliderTimeAt(state, x);
  if (ShiftDown()) {
    // On a Shift press with an existing selection, the anchor becomes the far end. A press before
    // the selection anchors at its end, otherwise at its begin, so extending keeps that end fixed.
    if (press && state.selectionBegin != -1) {
      const std::int32_t end = state.selectionBegin + state.selectionDuration;
      if (time < state.selectionBegin) {
        state.selectionAnchor = end;
      } else {
        state.selectionAnchor = state.selectionBegin;
      }
    }
    ExtendSelection(state, time);
  } else if (press) {
    // A plain press clears the selection before the jump.
    SetSelectionBegin(state, -1);
  }
  GoToTime(state, time);
}

}  // namespace

int SliderXAt(const ControllerState& state, std::int32_t time) {
  // The thumb's left edge, computed from time, duration and trackLength alone.
  return ThumbLeftAt(time, state.duration, state.trackLength);
}

std::int32_t SliderTimeAt(const ControllerState& state, int x) {
  return TimeAtSliderX(x, state.trackInset, state.trackLength, state.duration);
}

void SizeSlider(ControllerState& state, int width, int height) {
  const bool large = state.partHeight == 26;
  state.thumbWidth = large ? 12 : 10;
  state.trackInset = large ? 6 : 5;
  state.trackTop = large ? 6 : 4;
  state.trackHeight = large ? 12 : 8;
  // Small width 200 gives 200-10+1 = 191; large gives 200-12+1+1 = 190.
  state.trackLength = width - 2 * state.trackInset + 1 + (large ? 1 : 0);
  const WORD base = large ? 503 : 500;
  for (HICON* icon : {&state.thumbNormal, &state.thumbPressed, &state.thumbInactive}) {
    // Old icons are destroyed and every one is reloaded just below.
    if (*icon != nullptr) DestroyIcon(*icon);
  }
  state.thumbNormal = LoadIconA(ComponentModule(), MAKEINTRESOURCEA(base));
  state.thumbPressed = LoadIconA(ComponentModule(), MAKEINTRESOURCEA(static_cast<WORD>(base + 1)));
  // In monochrome the inactive thumb uses the normal icon.
  state.thumbInactive =
      LoadIconA(ComponentModule(), MAKEINTRESOURCEA(static_cast<WORD>(Monochrome() ? base : base + 2)));
  for (HBITMAP* bitmap : {&state.sliderPlain, &state.sliderGroove}) {
    if (*bitmap != nullptr) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  // Both bitmaps stay null for a zero width or height.
  if (width <= 0 || height <= 0) return;
  HDC dc = GetDC(state.slider);
  if (dc == nullptr) return;
  state.sliderPlain = MakeSliderBitmap(dc, state, width, height, false);
  state.sliderGroove = MakeSliderBitmap(dc, state, width, height, true);
  ReleaseDC(state.slider, dc);
}

void InvalidateSlider(ControllerState& state) {
  if (state.slider != nullptr) InvalidateRect(state.slider, nullptr, FALSE);
}

void RedrawSliderBetween(ControllerState& state, std::int32_t from, std::int32_t to) {
  if (state.slider == nullptr) return;
  const int a = SliderXAt(state, from);
  const int b = SliderXAt(state, to);
  const int half = state.thumbWidth / 2;
  RECT client{};
  GetClientRect(state.slider, &client);
  // Covers both thumb positions with half a thumb to the left and a thumb and a half plus one to
  // the right. For example, thumbWidth 10 and x values 40 and 60 give 35 to 76.
  const RECT strip{std::min(a, b) - half, 0, std::max(a, b) + half + state.thumbWidth + 1, client.bottom};
  InvalidateRect(state.slider, &strip, FALSE);
}

LRESULT SliderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControllerState* state = StateOfWindow(window);
  switch (message) {
    case WM_SIZE:
      if (state != nullptr) {
        SizeSlider(*state, LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
      }
      return 0;
    case WM_PAINT: {
      if (state == nullptr) break;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) DrawSlider(window, dc, *state, paint.rcPaint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Clicks are ignored with no movie or an inactive bar.
      if (state == nullptr || state->movie == 0 || (state->state & kActive) == 0) return 0;
      SetCapture(window);
      state->state |= kSliderDrag;
      // Remembers the rate to resume at: savedRate in every-frame mode, else the current play
      // rate. The play action below then passes rate 0.
      state->restoreRate = (state->state & kEveryFrame) != 0 ? state->savedRate : PlayRate(*state);
      state->restoring = true;
      state->timeAtPress = GetMovieCurrentTime(state->movie);
      PerformAction(*state, mcActionPlay, 0, true);
      // Flag bit 1 stays set for the drag and is cleared on release.
      SetMoviePlayFlags(state->movie, 1, 1);
      const POINT point = MousePoint(lParam);
      // A plain press on the thumb itself only anchors at the current time and does not move; a
      // press anywhere else jumps to the pointer.
      if (!ShiftDown() && point.x >= state->thumbRect.left && point.x < state->thumbRect.right) {
        state->selectionAnchor = state->timeAtPress;
        InvalidateSlider(*state);
        return 0;
      }
      FollowPointer(*state, point.x, true);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (state == nullptr || GetCapture() != window || (state->state & kSliderDrag) == 0) return 0;
      const POINT point = MousePoint(lParam);
      RECT client{};
      GetClientRect(window, &client);
      const int h = client.bottom;
      // More than one client height beyond the left, right or top edge, or below twice the height,
      // returns the movie to its time at press. With height 18 that means x < -18 or y > 36.
      // Coming back in resumes following.
      if (point.x < -h || point.x > client.right + h || point.y < -h || point.y > 2 * h) {
        GoToTime(*state, state->timeAtPress);
      } else if (ShiftDown()) {
        ExtendSelection(*state, SliderTimeAt(*state, point.x));
        GoToTime(*state, SliderTimeAt(*state, point.x));
      } else {
        GoToTime(*state, SliderTimeAt(*state, point.x));
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (state == nullptr || GetCapture() != window) return 0;
      ReleaseCapture();
      state->state &= ~kSliderDrag;
      if (state->movie != 0) SetMoviePlayFlags(state->movie, 0, 1);
      const CinFixed rate = state->restoreRate;
      state->restoring = false;
      state->restoreRate = 0;
      // Resumes at the remembered rate; restoreRate is already cleared.
      PerformAction(*state, mcActionPlay, static_cast<std::uintptr_t>(rate), true);
      // A selection left empty is removed.
      if (state->selectionDuration == 0) state->selectionBegin = -1;
      InvalidateSlider(*state);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace cinbar

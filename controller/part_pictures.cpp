// Creating the parts and the fader, and drawing a part from its bitmap.
#include <initializer_list>
#include <new>

#include "controller.h"
#include "library_link.h"
#include "part_windows.h"

namespace cinbar {
namespace {

// Process-wide; read by the slider's background brush and its inactive thumb choice.
bool gMonochrome = false;

// Created at zero size as a child of the bar, with id as its control id.
HWND MakePart(ControllerState& state, const char* name, int id) {
  return CreateWindowExA(0, name, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 0, 0, state.bar,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), ComponentModule(), nullptr);
}

}  // namespace

void SetMonochrome(bool monochrome) { gMonochrome = monochrome; }
bool Monochrome() { return gMonochrome; }

// Each 16-bit half is sign-extended, so a pointer 3 pixels left of the window gives x = -3 rather
// than 65533.
POINT MousePoint(LPARAM lParam) {
  const auto word = static_cast<std::uint32_t>(lParam);
  return POINT{static_cast<std::int16_t>(word & 0xFFFF), static_cast<std::int16_t>(word >> 16)};
}

bool CreateFader(ControllerState& state) {
  // A part width of exactly 26 selects the 26 by 128 fader and resource 508; any other width gives
  // the 20 by 90 fader and resource 507.
  const bool large = state.partWidth == 26;
  const int width = large ? 26 : 20;
  const int height = large ? 128 : 90;
  state.fader =
      CreateWindowExA(0, "MCFader", "", WS_POPUP, 0, 0, width, height, state.bar, nullptr, ComponentModule(), nullptr);
  if (state.fader == nullptr) return false;
  // The fader's first window slot holds a pointer to state, so state must outlive the fader.
  SetWindowLongPtrA(state.fader, 0, reinterpret_cast<LONG_PTR>(&state));
  const int id = large ? 508 : 507;
  state.faderBackground = LoadBitmapA(ComponentModule(), MAKEINTRESOURCEA(static_cast<WORD>(id)));
  state.faderKnob = LoadIconA(ComponentModule(), MAKEINTRESOURCEA(static_cast<WORD>(id)));
  state.faderKnobHalf = large ? 10 : 8;
  state.faderTrackTop = large ? 19 : 15;
  state.faderTrackLength = large ? 97 : 66;
  return true;
}

bool CreateParts(ControllerState& state) {
  state.growBox = MakePart(state, "MCGrowBox", 2);
  state.play = MakePart(state, "MCPlay", 3);
  state.slider = MakePart(state, "MCSlider", 4);
  state.stepBack = MakePart(state, "MCStep", 5);
  state.stepForward = MakePart(state, "MCStep", 6);
  state.volume = MakePart(state, "MCVolume", 7);
  // False if any one part failed; parts already made are not destroyed here.
  return state.growBox != nullptr && state.play != nullptr && state.slider != nullptr && state.stepBack != nullptr &&
         state.stepForward != nullptr && state.volume != nullptr;
}

void FreePartResources(ControllerState& state) {
  // Each handle is nulled after it is freed, so a second call frees nothing twice.
  for (HBITMAP* bitmap : {&state.sliderPlain, &state.sliderGroove, &state.faderBackground, &state.sliderBuffer}) {
    if (*bitmap != nullptr) DeleteObject(*bitmap);
    *bitmap = nullptr;
  }
  for (HICON* icon : {&state.thumbNormal, &state.thumbPressed, &state.thumbInactive, &state.faderKnob}) {
    if (*icon != nullptr) DestroyIcon(*icon);
    *icon = nullptr;
  }
  if (state.growBrush != nullptr) DeleteObject(state.growBrush);
  state.growBrush = nullptr;
}

void PaintPart(HWND part, int bitmapId) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(part, &paint);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(part, &client);
  const ControllerState* state = StateOfWindow(part);
  // Adds 100 when the state's part width is 26, so id 20 becomes 120; a window with no state uses
  // the small bitmap.
  const int id = state != nullptr && state->partWidth == 26 ? bitmapId + 100 : bitmapId;
  HBITMAP bitmap = LoadBitmapA(ComponentModule(), MAKEINTRESOURCEA(static_cast<WORD>(id)));
  HDC memory = bitmap != nullptr ? CreateCompatibleDC(dc) : nullptr;
  if (memory != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies inside the one-pixel frame drawn below, starting at (1,1). The bitmap is loaded and
    // deleted on every paint.
    BitBlt(dc, 1, 1, client.right - 2, client.bottom - 2, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(part, &paint);
}

void RedrawPart(HWND part) {
  if (part == nullptr) return;
  InvalidateRect(part, nullptr, FALSE);
}

// Acts only when one of this state's windows holds the capture. The fader is also hidden, and a
// slider or grow-box holder has its drag flags cleared and is redrawn.
void CancelPartModes(ControllerState& state) {
  HWND holder = GetCapture();
  if (holder == nullptr) return;
  if (holder == state.fader) {
    ReleaseCapture();
    ShowWindow(state.fader, SW_HIDE);
  } else if (holder == state.growBox || holder == state.slider) {
    ReleaseCapture();
    InvalidateRect(holder, nullptr, FALSE);
    state.state &= ~(kSliderDrag | kGrowDrag | kGrowLeft | kGrowRight);
  } else if (holder == state.play || holder == state.stepBack || holder == state.stepForward ||
             holder == state.volume) {
    ReleaseCapture();
  }
}

}  // namespace cinbar

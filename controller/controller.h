// The controller's operations, shared by its entry, its actions and its
// bar's windows.
#pragma once

#include <cstdint>

#include "controller_state.h"

namespace cinbar {

// ---- Actions ------------------------------------------------------------
// Runs an action: the client's callback first (a non-zero answer ends it
// with 0), then the controller's own handling. `bySelf` marks actions the
// bar asks for itself (a Shift-play starts a selection).
std::int32_t PerformAction(ControllerState& state, int action, std::uintptr_t parameter, bool bySelf = false);
// Only tells the client's callback (the actions the controller sends and
// does not handle); its answer.
std::int32_t TellClient(ControllerState& state, int action, std::uintptr_t parameter);
void GoToTime(ControllerState& state, std::int32_t time);
void GoToStart(ControllerState& state, bool useSelection);
void GoToEnd(ControllerState& state, bool useSelection);
void GoToEdge(ControllerState& state, bool forward);
void ExtendSelection(ControllerState& state, std::int32_t time);
void SetSelectionBegin(ControllerState& state, std::int32_t begin);
void SetSelectionDuration(ControllerState& state, std::int32_t duration);
// The rate the movie plays at: the controller's own in play-every-frame.
CinFixed PlayRate(const ControllerState& state);
bool ShiftDown();
bool ControlDown();

// ---- The bar -------------------------------------------------------------
HMODULE ComponentModule();
void SetComponentModule(HMODULE module);
bool RegisterClasses();
void UnregisterClasses();

void BindMovie(ControllerState& state, CinMovie movie, HWND window, int x, int y);
void UnbindMovie(ControllerState& state);
void ResetPlayState(ControllerState& state);
std::int32_t PositionController(ControllerState& state, const RECT* movieRect, const RECT* barRect,
                                std::uint32_t placement);
std::int32_t SetControllerRect(ControllerState& state, const RECT& rect);
void SetAttachedToMovie(ControllerState& state, bool attached);
void SetVisible(ControllerState& state, bool visible);
RECT GetBoundsRect(const ControllerState& state);
HRGN DrawBadge(ControllerState& state);
void MovieBoxChanged(ControllerState& state);
// Places the parts for the bar's width.
void LayOut(ControllerState& state, int width);
void ComputeMinimumBar(ControllerState& state);
void RedrawMovie(ControllerState& state, bool runTask);
void SetActive(ControllerState& state, bool active);
void RedrawPart(HWND part);
// The slider's thumb moved from one time to another.
void RedrawSliderBetween(ControllerState& state, std::int32_t from, std::int32_t to);
void InvalidateSlider(ControllerState& state);
// The state of a part window (through its bar) or of the bar or fader.
ControllerState* StateOfWindow(HWND window);
// Destroys the controller: its bar, or (without one) its table entry and memory.
void DisposeController(ControllerState* state);

// The part size by the system's scroll-bar sizes.
int PartWidth();
int PartHeight();

// 16.16 arithmetic in 64 bits.
inline std::int32_t FixedMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * b) >> 16);
}
inline std::int32_t FixedDivide(std::int32_t a, std::int32_t b) {
  return b == 0 ? 0 : static_cast<std::int32_t>((static_cast<std::int64_t>(a) * 65536) / b);
}

}  // namespace cinbar

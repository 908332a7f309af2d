// The bar's part windows and its fader: their classes' procedures, their
// creation with the bar, their pictures and their drags.
#pragma once

#include "controller_state.h"

namespace cinbar {

LRESULT FaderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GrowBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PlayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SliderProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StepProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT VolumeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Made by the bar's creation; false when one cannot be made.
bool CreateFader(ControllerState& state);
bool CreateParts(ControllerState& state);
// Frees the bitmaps and icons the parts and the fader loaded.
void FreePartResources(ControllerState& state);
// The volume button's or the fader's release: the fader goes.
void EndVolumeDrag(ControllerState& state);
// Ends whatever drag a part or the fader holds the capture for.
void CancelPartModes(ControllerState& state);

void SetMonochrome(bool monochrome);
bool Monochrome();

// A part's picture: the bitmap of the id (18-pixel parts; +100 for
// 26-pixel ones) inside a one-pixel black frame.
void PaintPart(HWND part, int bitmapId);
// Mouse positions as signed client coordinates.
POINT MousePoint(LPARAM lParam);

// The slider's geometry from its size and the part size.
void SizeSlider(ControllerState& state, int width, int height);
// Volume from a fader y, and the knob's y for a volume.
int FaderVolumeAt(const ControllerState& state, int y);
int FaderKnobAt(const ControllerState& state, int volume);
// Slider x for a time, and the time for a slider x.
int SliderXAt(const ControllerState& state, std::int32_t time);
std::int32_t SliderTimeAt(const ControllerState& state, int x);

}  // namespace cinbar

// Where a dialog's parts lie. The layer draws a dialog's frame and caption
// inside its window (a window has no frame of its own here), so its
// controls sit below the caption and inside the frame.
//
// Dialog units are fixed: 4 units are 6 pixels across, 8 units 13 pixels
// down, whatever the font, so templates lay out the same everywhere.
#pragma once

#include "win/user.h"

namespace platform::user {

inline constexpr int kDialogBaseX = 6;
inline constexpr int kDialogBaseY = 13;
// The frame's width on each side.
inline constexpr int kDialogFrame = 3;

inline int DialogUnitsToPixelsX(int units) { return units * kDialogBaseX / 4; }
inline int DialogUnitsToPixelsY(int units) { return units * kDialogBaseY / 8; }

// The caption bar's height for a dialog of that style (0 without WS_CAPTION).
int DialogCaptionHeight(DWORD style);
// The controls' origin inside the dialog's window.
POINT DialogClientOrigin(DWORD style);

// The class of dialog windows, and the standard controls' classes; made on
// first use.
inline constexpr const char* kDialogClass = "#32770";
void EnsureDialogClasses();

}  // namespace platform::user

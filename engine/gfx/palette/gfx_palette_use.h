// Switching the system palette between static and no-static use.
#pragma once

#include "win/gdi.h"

namespace vorlak::gfx {

// Reads the system colours the no-static switch repaints, so that the
// static switch can put them back.
void SaveSystemColors();
// Applies the wanted use (SYSPAL_STATIC or SYSPAL_NOSTATIC) on an 8-bit
// display and marks every palette not realized; elsewhere only records it.
// Returns the use applied before.
UINT SwitchPaletteUse(HDC dc, UINT wanted);
UINT SwitchScreenPaletteUse(UINT wanted);
bool ScreenInNoStaticUse();

}  // namespace vorlak::gfx

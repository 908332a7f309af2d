// Colour translations as the core hands them out: which table a source of
// a given depth uses, which builder a display mode takes, and the display's
// shared translation for the depths that need none of their own.
#pragma once

#include <cstdint>
#include <span>

#include "win/user.h"

namespace cincore {

// The translation of a colour table for a source depth on a display mode
// (0 for the current one). Depths 2, 4 and 8 use the table given, unless its
// id is above 0 (the default table of that id) or -1 (the default table of
// the depth); a missing table counts as -1. Grey depths 34, 36 and 40 use
// their default tables. Any other depth gets the display's shared
// translation and nothing is built. `refill` is an indexed translation to
// fill again in place. Null when the table cannot be had or the mode has no
// builder.
std::uint8_t* MakeColorTranslation(int depth, int displayMode, std::span<const std::uint8_t> table,
                                   std::uint8_t* refill = nullptr);
// Frees a translation, unless it is the display's shared one.
void DisposeColorTranslation(std::uint8_t* translation);

// The library's window hook: a change of the system palette is noted for
// the next translation update.
void VidWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace cincore

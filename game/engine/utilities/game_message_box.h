// A message box over the game: movies pause and the foreground sound holds
// while it shows, and the pointer is the arrow.
#pragma once

#include "win/types.h"

namespace game {

// The game's frame window, which owns its messages; null before it exists.
HWND FrameWindow();

// Owned by the frame window when there is one; the MessageBoxA result.
int GameMessageBox(const char* text, const char* caption, UINT type);

}  // namespace game

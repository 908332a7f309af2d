// A message box over the game: movies pause and the foreground sound holds
// while it shows, and the pointer is the arrow.
#pragma once

#include "win/types.h"

namespace game {

// Owned by the frame window when there is one; the MessageBoxA result.
int GameMessageBox(const char* text, const char* caption, UINT type);

}  // namespace game

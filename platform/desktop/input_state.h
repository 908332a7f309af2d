// The desktop's key, button and pointer state as its events last told it.
#pragma once

#include "win/user.h"

namespace platform::desktop {

void NoteKeyTransition(BYTE virtualKey, BYTE sidedKey, bool down);
bool IsKeyDown(BYTE virtualKey);
void NoteCursor(POINT screenPoint);
// MK_ flags for mouse messages from the buttons and keys down now.
WPARAM MouseKeyFlags();
// Everything up, pointer at 0,0 (for tests).
void ResetInputState();

}  // namespace platform::desktop

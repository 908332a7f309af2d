// The characters keys type, as the desktop showed them (learnt from its
// text input) or from a US layout where the desktop has not shown one yet.
#pragma once

#include "win/types.h"

namespace platform::user {

// The character a key types with Shift up or down and Caps Lock as given
// (neither Ctrl nor Alt); 0 for a key that types none.
BYTE KeyCharacter(BYTE virtualKey, bool shift, bool capsLock);
// Forgets what the desktop typed, leaving the US layout (for tests).
void ForgetLearntCharacters();

}  // namespace platform::user

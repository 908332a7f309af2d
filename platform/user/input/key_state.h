// Key state arrays: 256 bytes, one per virtual key; bit 7 down, bit 0
// toggled by each press (meaningful for the lock keys).
#pragma once

#include "win/user.h"

namespace platform::user {

inline constexpr BYTE kKeyDown = 0x80;
inline constexpr BYTE kKeyToggled = 0x01;

// The left or right key behind a Shift, Ctrl or Alt key message (told apart
// by scan code or the extended flag); 0 for other keys.
BYTE SidedVirtualKey(BYTE virtualKey, BYTE scanCode, bool extended);
// A key went down or up. With a sided key the generic Shift, Ctrl or Alt
// entry is down while either side is.
void ApplyKeyTransition(BYTE* state, BYTE virtualKey, BYTE sidedKey, bool down);
// Lock keys toggled (Caps Lock, Num Lock, Scroll Lock in bits 0..2).
void ApplyLockToggles(BYTE* state, int lockToggles);

// The calling thread retrieved (and removed) an input message.
void NoteRetrievedInput(const MSG& msg, int lockToggles);

}  // namespace platform::user

// While DirectSound objects exist, the application's activation (the
// engine's hidden window gets WM_ACTIVATEAPP) is also passed to the
// procedure the focus window had when DirectSound was first given it, so
// that the library hears of the application coming back to the front.
#pragma once

#include "win/user.h"

namespace vorlak::audio::drivers {

// Subclasses the hidden window (null: nothing). Subclassing it again keeps
// the procedure saved the first time.
void RelayActivation(HWND hiddenWindow);
// Forgets the focus window. The hidden window keeps the relay procedure
// (another subclass may sit on top of it), which then only passes messages on.
void StopRelayingActivation(HWND hiddenWindow);

// The window DirectSound objects are made for; its procedure is saved the
// first time. Null when there is no main window.
HWND FocusWindowForDirectSound();
// Counted by the shared DirectSound objects.
void DirectSoundObjectMade();
void DirectSoundObjectGone();

}  // namespace vorlak::audio::drivers

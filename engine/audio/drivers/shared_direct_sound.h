// DirectSound objects, one per device GUID, shared by every driver on that
// device: the object, its caps and its primary buffer, which the first
// driver to open sets to its format and starts.
#pragma once

#include "audio/drivers/com_ref.h"
#include "win/dsound.h"

namespace vorlak::audio::drivers {

struct SharedDirectSound {
  GUID device{};
  ComRef<IDirectSound> object;
  ComRef<IDirectSoundBuffer> primary;
  DSCAPS caps{};
  bool primaryPlaying = false;
  int users = 0;
};

// The device's shared object, made when none exists; null when it cannot be
// made (no main window, the library refuses, an uncertified driver where
// only certified ones are wanted).
SharedDirectSound* AcquireDirectSound(const GUID& device);
// The last release ends the object.
void ReleaseDirectSound(SharedDirectSound* shared);

}  // namespace vorlak::audio::drivers

// The DirectSound library as the drivers reach it: loaded by name when the
// settings allow (section DirectSound, fEnable: on by default on Windows
// NT only), with its two entry points and the version of its file.
#pragma once

#include <cstdint>

#include "win/dsound.h"

namespace vorlak::audio::drivers {

struct DirectSoundLibrary {
  decltype(&DirectSoundCreate) create = nullptr;
  decltype(&DirectSoundEnumerateA) enumerate = nullptr;
  bool certifiedDriversOnly = false;
  std::uint16_t versionBcd = 0;
};

// Loads the library; the layer stays unavailable when the settings say
// no or it cannot be loaded. Also watches the engine's hidden window for
// the application's activation (see activation_relay.h).
void StartDirectSoundLayer();
void StopDirectSoundLayer();
// Null while the layer is unavailable.
const DirectSoundLibrary* CurrentDirectSound();

// A file's version from its version information, as BCD major.minor; 0
// when it has none.
std::uint16_t FileVersionBcd(const char* fileName);

}  // namespace vorlak::audio::drivers

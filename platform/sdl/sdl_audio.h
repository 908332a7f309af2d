// The SDL sound driver's two calls, each in a file of its own; the driver's
// table (sdl_audio_driver.cpp) holds them. This header carries no SDL types.
#pragma once

#include <string>
#include <vector>

#include "audio/audio_output.h"

namespace platform::audio {

// The names of the desktop's sound outputs, in SDL's order; empty when it
// has none or SDL's sound system cannot start.
std::vector<std::string> SdlAudioOutputNames();

// The desktop's output (one SDL audio device), opened at the first call and
// kept; null when no device opens (a later call tries again).
AudioOutput* SdlAudioOutput();

}  // namespace platform::audio

// The desktop's sound outputs, as the wave device calls list them. This
// header carries no SDL types: only platform/sdl/ includes SDL.
#pragma once

#include <string>
#include <vector>

namespace platform::audio {

// The names of the desktop's sound outputs, in its order; empty when it has
// none or the sound system cannot start.
std::vector<std::string> AudioOutputDeviceNames();

}  // namespace platform::audio

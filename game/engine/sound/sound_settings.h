// The sound manager's settings from velmor.ini, section "SoundSettings".
#pragma once

#include <cstdint>

namespace game {

class AIniFile;

struct SoundSettings {
  // Volumes are in units of 1 / divisor of full gain.
  std::int32_t volumeDivisor = 256;
  // The head buffer of a streamed background sound.
  std::uint32_t streamBufferMs = 8000;
};

// Missing keys keep their defaults; a divisor below 1 would divide by zero
// (or turn every gain over), so it keeps the default too, and a negative
// stream buffer is taken as the default.
SoundSettings ReadSoundSettings(const AIniFile& settings);

}  // namespace game

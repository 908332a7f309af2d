/*
 * Reads the sound settings, keeping each default when its key fails to read or its value is out of
 * range.
 */
#include "sound/sound_settings.h"

#include "settings/ini_file.h"

namespace game {

SoundSettings ReadSoundSettings(const AIniFile& settings) {
  SoundSettings result;
  std::int32_t value = 0;
  if (settings.ReadInt("SoundSettings", "VolumeDivisorWin", &value) == 0 && value >= 1) result.volumeDivisor = value;
  if (settings.ReadInt("SoundSettings", "StreamBuffer", &value) == 0 && value >= 0)
    result.streamBufferMs = static_cast<std::uint32_t>(value);
  return result;
}

}  // namespace game

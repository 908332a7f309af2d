// What a running script asks of the game's sounds: a card's ambient set,
// the foreground sound, and stopping them.
#pragma once

#include <cstdint>

#include "carddata/sound_set.h"

namespace game {

class SoundServices {
 public:
  virtual ~SoundServices() = default;

  virtual void PlaySoundSet(const SoundSet& set) = 0;
  virtual void PlayForeground(std::int16_t soundId, std::int16_t volume, std::int16_t deferred) = 0;
  virtual void StopAllSounds() = 0;
  virtual void StopForeground() = 0;
  virtual void StopBackground(std::int16_t fade) = 0;
};

// A game without its sound manager: scripts play on in silence.
class NoSounds final : public SoundServices {
 public:
  void PlaySoundSet(const SoundSet&) override {}
  void PlayForeground(std::int16_t, std::int16_t, std::int16_t) override {}
  void StopAllSounds() override {}
  void StopForeground() override {}
  void StopBackground(std::int16_t) override {}
};

}  // namespace game

// The cluster's sound service: the game's sound manager behind the calls
// scripts make. Until the cluster has made the manager scripts play on in
// silence.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "script/sound_services.h"
#include "sound/sound_manager.h"

namespace game {

class ClusterSounds final : public SoundServices {
 public:
  // The manager the cluster made.
  void Start(std::unique_ptr<ASoundManager> manager) { manager_ = std::move(manager); }
  ASoundManager* GetManager() const { return manager_.get(); }

  void PlaySoundSet(const SoundSet& set) override;
  void PlayForeground(std::int16_t soundId, std::int16_t volume, std::int16_t deferred) override;
  void StopAllSounds() override;
  void StopForeground() override;
  void StopBackground(std::int16_t fade) override;

  // The main thread's idle step and the display flush's deferred start.
  void Poll();
  // The opens a thread waits for, at once; whether there were any.
  bool OpenWaitedFor();
  void StartDeferredForeground();
  // With the application's activation.
  void SetActive(bool active);

 private:
  std::unique_ptr<ASoundManager> manager_;
};

}  // namespace game

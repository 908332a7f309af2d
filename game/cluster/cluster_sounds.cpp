/*
 * Forwards scripts' sound calls and the cluster's polling to the sound manager handed over in
 * Start. While none is held, each call does nothing or answers false.
 */
#include "cluster/cluster_sounds.h"

namespace game {

void ClusterSounds::PlaySoundSet(const SoundSet& set) {
  // An empty set plays nothing. The count is narrowed to 16 bits for the manager.
  if (manager_ == nullptr || set.Count() == 0) return;
  const auto count = static_cast<std::int16_t>(set.Count());
  // Volumes and balances are passed only when they hold at least one entry per sound, else null.
  // For example, a set of 3 sounds with 2 volumes sends no volumes.
  manager_->PlaySoundSet(set.hold, count, set.soundIds.data(), set.loop, set.volumeScale,
                         set.volumes.size() >= set.Count() ? set.volumes.data() : nullptr,
                         set.balances.size() >= set.Count() ? set.balances.data() : nullptr, set.fadeFlags);
}

void ClusterSounds::PlayForeground(std::int16_t soundId, std::int16_t volume, std::int16_t deferred) {
  if (manager_ != nullptr) manager_->PlayForeground(soundId, volume, deferred);
}

void ClusterSounds::StopAllSounds() {
  if (manager_ != nullptr) manager_->StopAll();
}

void ClusterSounds::StopForeground() {
  if (manager_ != nullptr) manager_->StopForeground();
}

void ClusterSounds::StopBackground(std::int16_t fade) {
  if (manager_ != nullptr) manager_->StopBackground(fade);
}

void ClusterSounds::Poll() {
  if (manager_ != nullptr) manager_->Poll();
}

bool ClusterSounds::OpenWaitedFor() { return manager_ != nullptr && manager_->OpenWaitedFor(); }

void ClusterSounds::StartDeferredForeground() {
  if (manager_ != nullptr) manager_->StartDeferredForeground();
}

void ClusterSounds::SetActive(bool active) {
  if (manager_ != nullptr) manager_->SetActive(active);
}

}  // namespace game

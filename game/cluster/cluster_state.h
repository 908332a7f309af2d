// The state service the cluster hands out: the game's variables, which the
// cluster makes at Init and a new or loaded game replaces, and the main
// controller's zip list.
#pragma once

#include <memory>
#include <utility>

#include "cluster/zip_list.h"
#include "script/state_services.h"
#include "state/state_mgr.h"

namespace game {

class ClusterState final : public StateServices {
 public:
  explicit ClusterState(ZipList& zipList) : zipList_(zipList) {}

  AStateMgr& Variables() override { return *state_; }
  std::optional<std::int16_t> FindZipCard(const char* hotspotName) override { return zipList_.Find(hotspotName); }
  void AddZipDestination(const char* cardName, std::int16_t cardIndex) override { zipList_.Add(cardName, cardIndex); }

  AStateMgr* GetManager() const { return state_.get(); }
  void Replace(std::unique_ptr<AStateMgr> state) { state_ = std::move(state); }
  std::unique_ptr<AStateMgr> Exchange(std::unique_ptr<AStateMgr> state) {
    return std::exchange(state_, std::move(state));
  }

 private:
  ZipList& zipList_;
  std::unique_ptr<AStateMgr> state_;
};

}  // namespace game

// What the game's utilities (blocking plays, message boxes, the main
// controller's pauses) ask of the cluster's movies and sounds, installed
// while the cluster lives.
#pragma once

#include <cstdint>

#include "utilities/game_media.h"

namespace game {

class ClusterMovies;
class ClusterSounds;

class ClusterMedia final : public GameMedia {
 public:
  ClusterMedia(ClusterMovies& movies, ClusterSounds& sounds) : movies_(movies), sounds_(sounds) {}

  void PauseAllMovies() override;
  void ResumeAllMovies() override;
  void EnableMovies(bool enable) override;
  void SuspendForeground() override;
  void ResumeForeground() override;
  BlockingMovie* FindMovie(std::int16_t code) override;
  std::uint32_t CurrentForegroundSound() override;
  bool IsForegroundPlaying(std::uint32_t serial) override;

 private:
  ClusterMovies& movies_;
  ClusterSounds& sounds_;
};

}  // namespace game

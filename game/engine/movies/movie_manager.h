// AMovieManager: the game's movie slots, one per movie code, made on
// demand; the lock ("MovieMutex") that keeps the script thread and the main
// thread's poll off each other's walk of the slots; and the movie region,
// the part of the view the shown movies cover, which card drawing leaves
// alone. It starts the engine's movie layer and stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/region/region.h"
#include "movies/movie_settings.h"
#include "movies/movie_slot.h"
#include "os/threads/os_threads.h"

namespace game {

class MovieStage;

class AMovieManager {
 public:
  struct tError {
    std::int16_t code;  // 1 the movie layer failed or is too old, 2 no lock
  };

  AMovieManager(const MovieSettings& settings, MovieStage* stage);
  ~AMovieManager();
  AMovieManager(const AMovieManager&) = delete;
  AMovieManager& operator=(const AMovieManager&) = delete;

  // The slot of the code, made empty when there is none.
  AMovie* GetMovie(std::int16_t code);
  AMovie* FindMovie(std::int16_t code);

  void Enable(bool enable);
  bool IsEnabled() const { return enabled_ != 0; }
  // Nested: each slot counts its pauses. The lock is not taken.
  void PauseAll();
  void ResumeAll();
  void HideAll();
  void ReleaseAll();
  void CloseAll();
  void PollAll();
  // The opens other threads asked for and nothing more; whether there were
  // any.
  bool OpenAllAsked();
  void CaptureAll();

  // The bounds of every shown slot; the stage's screen region is the view
  // less them.
  GfxRegion UpdateRegion();
  GfxRegion GetMovieRegion() const { return region_; }
  void Lock();
  void Unlock();

  MovieStage* Stage() const { return stage_; }
  std::uint32_t GetVolumeDivisor() const { return settings_.volumeDivisor; }
  // A movie that cannot open is reported once per tMOV id; the game plays on.
  void ReportOpenFailure(std::int16_t code, std::uint16_t error);

 private:
  struct Slot {
    std::int16_t code;
    std::unique_ptr<AMovie> movie;
  };
  template <class Visit>
  void ForEachLocked(Visit visit);

  std::int16_t enabled_ = 1;
  OsMutex* lock_ = nullptr;
  std::vector<Slot> slots_;
  GfxRegion region_ = 0;
  MovieSettings settings_;
  MovieStage* stage_;
  std::vector<std::int16_t> reportedFailures_;
};

}  // namespace game

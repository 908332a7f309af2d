/*
 * Owns the game's movie slots, each an AMovie keyed by a 16-bit code and made on the first
 * GetMovie for that code, along with the lock that guards walks of the slot list and the region
 * the visible movies cover. The constructor starts the movie layer, and the destructor closes
 * every slot before stopping it. The batch calls go through ForEachLocked, which does nothing
 * while movies are disabled. UpdateRegion rebuilds the region from the visible slots and hands it
 * to the stage.
 */
#include "movies/movie_manager.h"

#include <algorithm>

#include "movie/movie_layer.h"
#include "movies/movie_stage.h"
#include "os/threads/os_lock_holds.h"
#include "report/game_report.h"

namespace game {

AMovieManager::AMovieManager(const MovieSettings& settings, MovieStage* stage) : settings_(settings), stage_(stage) {
  // A zero divisor falls back to the default, since LayerVolume divides by it.
  if (settings_.volumeDivisor == 0) settings_.volumeDivisor = MovieSettings{}.volumeDivisor;
  std::uint16_t version = 0;
  // Once movieInit has succeeded, each later failure calls movieTerm before throwing, so the layer
  // is not left started.
  if (movieInit(&version) != 0) throw tError{1};
  if (version < 0x2A00) {
    movieTerm();
    throw tError{1};
  }
  lock_ = vorlak::threads::CreateRankedMutex(platform::LockRank::kGameMovies);
  if (lock_ == nullptr) {
    movieTerm();
    throw tError{2};
  }
  osSetObjectName(lock_, "MovieMutex");
  region_ = rgnNew();
}

AMovieManager::~AMovieManager() {
  {
    vorlak::threads::MutexHold hold(lock_);
    // Closed while the list stands: a closing slot updates the region over it.
    for (Slot& slot : slots_) slot.movie->Close();
    // Destroying the slots runs each AMovie's Release again, which finds nothing left to free
    // after Close.
    slots_.clear();
  }
  osDeleteObject(lock_);
  if (region_ != 0) rgnDispose(region_);
  // The layer stops last, after every handle has been disposed through it.
  movieTerm();
}

AMovie* AMovieManager::FindMovie(std::int16_t code) {
  vorlak::threads::MutexHold hold(lock_);
  for (Slot& slot : slots_) {
    if (slot.code == code) return slot.movie.get();
  }
  return nullptr;
}

AMovie* AMovieManager::GetMovie(std::int16_t code) {
  vorlak::threads::MutexHold hold(lock_);
  // FindMovie takes the lock again inside this hold, so the lookup and the insert happen under one
  // hold and two threads cannot add the same code twice.
  if (AMovie* movie = FindMovie(code)) return movie;
  slots_.push_back(Slot{code, std::make_unique<AMovie>(*this)});
  return slots_.back().movie.get();
}

void AMovieManager::Enable(bool enable) {
  const std::int16_t wanted = enable ? 1 : 0;
  if (wanted == enabled_) return;
  enabled_ = wanted;
  movieEnable(wanted);
}

void AMovieManager::PauseAll() {
  if (enabled_ == 0) return;
  for (Slot& slot : slots_) slot.movie->Pause();
}

void AMovieManager::ResumeAll() {
  if (enabled_ == 0) return;
  for (Slot& slot : slots_) slot.movie->Resume();
}

template <class Visit>
void AMovieManager::ForEachLocked(Visit visit) {
  if (enabled_ == 0) return;
  vorlak::threads::MutexHold hold(lock_);
  for (Slot& slot : slots_) visit(*slot.movie);
}

void AMovieManager::HideAll() {
  ForEachLocked([](AMovie& movie) { movie.Hide(); });
}

void AMovieManager::ReleaseAll() {
  ForEachLocked([](AMovie& movie) { movie.Release(); });
}

void AMovieManager::CloseAll() {
  ForEachLocked([](AMovie& movie) { movie.Close(); });
}

void AMovieManager::PollAll() {
  ForEachLocked([](AMovie& movie) { movie.Poll(); });
}

bool AMovieManager::OpenAllAsked() {
  bool opened = false;
  // OpenIfAsked is called before the ||, so every pending slot is opened rather than stopping at
  // the first success.
  ForEachLocked([&opened](AMovie& movie) { opened = movie.OpenIfAsked() || opened; });
  return opened;
}

void AMovieManager::CaptureAll() {
  ForEachLocked([](AMovie& movie) { movie.CaptureFrame(); });
}

GfxRegion AMovieManager::UpdateRegion() {
  if (region_ == 0) return 0;
  // Emptied first, so hidden or closed slots drop out; when movies are disabled, the stage is
  // still given the empty region.
  rgnSetEmpty(region_);
  if (enabled_ != 0) {
    vorlak::threads::MutexHold hold(lock_);
    for (Slot& slot : slots_) {
      if (!slot.movie->IsVisible()) continue;
      const Rect bounds = slot.movie->GetBounds();
      rgnUnionRect(region_, &bounds);
    }
  }
  if (stage_ != nullptr) stage_->ExcludeFromScreen(region_);
  return region_;
}

// For callers that must keep the walks out across several calls, such as a script setting up a
// slot; each Lock needs an Unlock.
void AMovieManager::Lock() { osWaitForObject(lock_, -1); }

void AMovieManager::Unlock() { osReleaseMutex(lock_); }

void AMovieManager::ReportOpenFailure(std::int16_t code, std::uint16_t error) {
  // Codes are remembered for the manager's life, so two slots failing on the same tMOV id report
  // once.
  if (std::find(reportedFailures_.begin(), reportedFailures_.end(), code) != reportedFailures_.end()) return;
  reportedFailures_.push_back(code);
  ReportError("AMovie::Open", error, "The movie could not be opened; the game plays on without it");
}

}  // namespace game

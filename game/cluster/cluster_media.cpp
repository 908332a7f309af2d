/*
 * Forwards the game utilities' movie and sound requests to the managers held by the cluster's
 * movie and sound services. Each call fetches the manager anew, so before Start, or after the
 * movies' Stop, a call does nothing or answers with zero, false or null.
 */
#include "cluster/cluster_media.h"

#include "cluster/cluster_movies.h"
#include "cluster/cluster_sounds.h"

namespace game {

void ClusterMedia::PauseAllMovies() {
  if (AMovieManager* manager = movies_.GetManager()) manager->PauseAll();
}

void ClusterMedia::ResumeAllMovies() {
  if (AMovieManager* manager = movies_.GetManager()) manager->ResumeAll();
}

void ClusterMedia::EnableMovies(bool enable) {
  if (AMovieManager* manager = movies_.GetManager()) manager->Enable(enable);
}

void ClusterMedia::SuspendForeground() {
  if (ASoundManager* manager = sounds_.GetManager()) manager->SuspendForeground();
}

void ClusterMedia::ResumeForeground() {
  if (ASoundManager* manager = sounds_.GetManager()) manager->ResumeForeground();
}

std::uint32_t ClusterMedia::CurrentForegroundSound() {
  const ASoundManager* manager = sounds_.GetManager();
  return manager != nullptr ? manager->GetForegroundSerial() : 0;
}

// A serial of 0 never matches, so the zero that CurrentForegroundSound gives without a manager
// cannot count as playing. The sound itself is asked only once the serial equals the manager's
// current foreground serial.
bool ClusterMedia::IsForegroundPlaying(std::uint32_t serial) {
  const ASoundManager* manager = sounds_.GetManager();
  return manager != nullptr && serial != 0 && manager->GetForegroundSerial() == serial &&
         manager->GetForegroundSound()->IsPlaying();
}

BlockingMovie* ClusterMedia::FindMovie(std::int16_t code) {
  AMovieManager* manager = movies_.GetManager();
  return manager != nullptr ? manager->FindMovie(code) : nullptr;
}

}  // namespace game

/*
 * Wraps movie and sound lookups for stack commands so that each failure is reported with the
 * caller's place and the command returns without it.
 */
#include "stack_media.h"

#include <string>

#include "cluster/cluster.h"
#include "movies/movie_manager.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "stack_utilities.h"
#include "utilities/blocking_media.h"

namespace game {

AMovie* SetUpStackMovie(std::int16_t code, const char* place, const char* text) {
  ACluster* cluster = ACluster::Get();
  AMovieManager* manager = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr;
  AMovie* movie = manager != nullptr ? manager->FindMovie(code) : nullptr;
  // A slot whose code is negative counts as empty and is reported like a missing one.
  if (movie == nullptr || movie->GetCode() < 0) {
    ReportError(place, code, text);
    return nullptr;
  }
  return movie;
}

void ShowAndPlayMovieOnce(ScriptServices& services, AStack& stack, AMovie* movie) {
  if (movie == nullptr) return;
  // Set before showing, so the play runs once at normal speed whatever the slot held.
  movie->SetRate(1.0);
  movie->SetLoop(false);
  movie->Show();
  PlayMovieBlocking(movie, kPlayWholeMovie, services, &stack);
}

void PlayCardSoundNow(ScriptServices& services, const char* name, const char* place) {
  const std::int16_t id = FindCardSound(name);
  if (id < 0) {
    const std::string text = std::string("the card has no sound ") + name;
    ReportError(place, 0, text.c_str());
    return;
  }
  // Volume 255, the foreground sound's full volume.
  ForeSoundCommand(id, 255, 0).Run(services);
}

}  // namespace game

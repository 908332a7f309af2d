/*
 * Building blocks for stack machines: fetching a movie slot, opening, rewinding and starting it,
 * playing it to its end while the script waits, and jumping to a card by running a word script
 * through the parser. PlayMovieFromStart chains RewindAndShow and PlayMovieToItsEnd; GoToCardOfId
 * builds its script with RunWords.
 */
#include "stack_movies.h"

#include "cluster/cluster.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/make_command.h"
#include "script/script_services.h"
#include "stack/stack.h"
#include "utilities/blocking_media.h"

namespace game {

AMovie* StackMovie(std::int16_t code) {
  ACluster* cluster = ACluster::Get();
  AMovieManager* manager = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr;
  // Every call without a manager reports again; callers get null, and each movie step here returns
  // at once on null.
  if (manager == nullptr) {
    ReportError("AMovieManager::GetMovie", code, "no movie manager: the movie does not play");
    return nullptr;
  }
  return manager->GetMovie(code);
}

void RewindAndShow(AMovie* movie) {
  if (movie == nullptr) return;
  movie->Open(true);
  movie->SetTime(0);
  movie->Show();
}

void StartMovie(AMovie* movie) {
  if (movie == nullptr) return;
  movie->Play();
  // Three polls right after Play, so the movie already reports playing when the caller first
  // checks.
  for (int i = 0; i < 3; ++i) movie->Poll();
}

void PlayMovieToItsEnd(ScriptServices& services, AStack& stack, AMovie* movie) {
  if (movie == nullptr) return;
  // Opened only when needed, so a movie already open keeps its place.
  if (!movie->IsOpen()) movie->Open(true);
  PlayMovieBlocking(movie, kPlayWholeMovie, services, &stack);
}

void PlayMovieFromStart(ScriptServices& services, AStack& stack, AMovie* movie) {
  RewindAndShow(movie);
  PlayMovieToItsEnd(services, stack, movie);
}

void RunWords(ScriptServices& services, std::initializer_list<std::int16_t> words) {
  services.Parser().Run(MakeCommandListFromWords(words), false);
}

void GoToCardOfId(ScriptServices& services, const AStack& stack, std::int32_t globalId) {
  const std::int32_t index = stack.RemapIDToIndex(globalId);
  // The index is passed on as a 16-bit word, so only 1 to 0x7FFF fits; an ID the stack does not
  // map into that range is reported and no script runs.
  if (index < 1 || index > 0x7FFF) {
    ReportError("GoToCard", globalId, "the stack has no card of that ID");
    return;
  }
  RunWords(services, {1, 2, 1, static_cast<std::int16_t>(index)});
}

}  // namespace game

// The creatures of the jungle's lagoon ("sollars"): on four lagoon cards
// they show themselves at random moments while the player stands there,
// and a click while one shows moves the player closer. Disturbed by the
// cards' scripts ("alert"), they flee: the first disturbance that the
// player clicks during marks them ("jSollars" 1), the next one drives them
// away for good ("jSollars" 2).
//
// The next appearance is a time on the game's clock (in its 60ths of a
// second), shared by the four cards; 0 plans none.
#include "cluster/cluster.h"
#include "cursors/cursor_manager.h"
#include "jungle_stack.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "parser/script_waits.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/random_range.h"
#include "utilities/time_units.h"

namespace game {
namespace {

constexpr std::int16_t kLagoonCursor = 3000;
constexpr std::int32_t kLagoon700CardId = 31165;
constexpr std::int32_t kLagoon800CardId = 31723;
constexpr std::int32_t kLagoon1500CardId = 46794;

// Set for the program's life, cleared by a new game: the game they were
// set in.
struct ProgramFlag {
  bool set = false;
  std::uint32_t game = 0;
};
ProgramFlag gLagoonFlags[2];

ProgramFlag* FlagOf(int lagoon) {
  if (lagoon == 600) return &gLagoonFlags[0];
  if (lagoon == 700) return &gLagoonFlags[1];
  return nullptr;
}

// The row of the idle table: the next appearance's delay in ms, drawn.
std::int32_t NextAppearanceDelayMs(int lagoon) {
  if (lagoon == 600) return RandomRange(2000, 15000);
  if (lagoon == 700) return RandomRange(1000, 10000);
  return RandomRange(1, 30000);
}

// A time that many ms after now on the game's clock, never 0 (which plans
// nothing).
std::int32_t AppearanceTime(std::int32_t now, std::int32_t delayMs) {
  const std::int32_t time = GameTimeAfter(now, static_cast<std::int32_t>(MsToTicks(static_cast<std::uint32_t>(delayMs))));
  return time != 0 ? time : 1;
}

}  // namespace

bool LagoonFlagSet(int lagoon) {
  const ProgramFlag* flag = FlagOf(lagoon);
  return flag != nullptr && flag->set && flag->game == GamesStarted();
}

void SetLagoonFlag(int lagoon) {
  if (ProgramFlag* flag = FlagOf(lagoon)) *flag = ProgramFlag{true, GamesStarted()};
}

void Jungle::WatchCreatureMovie(std::int16_t code, std::int32_t globalCardId, bool disturbs) {
  AMovie* movie = StackMovie(code);
  ClearMousePressed();
  if (movie == nullptr) return;
  const std::int32_t duration = movie->GetDuration();
  // A movie just started by the card's list gets its first turns before it
  // is asked whether it plays.
  for (int i = 0; i < 3; ++i) movie->Poll();
  for (;;) {
    if (!movie->IsPlaying() || movie->GetTime() >= duration) return;
    if (!WaitTurn()) return;
    movie->Poll();
    if (IsMousePressed()) break;
  }
  movie->Stop();
  if (disturbs) Variables().GetValue("jSollars").Set(1);
  GoToCardOfId(Services(), *this, globalCardId);
}

bool Jungle::SollarAppearanceDue(int lagoon) {
  const bool waitsForTheCardsMovie = lagoon == 600 || lagoon == 700;
  if (waitsForTheCardsMovie && !LagoonFlagSet(lagoon)) {
    ACluster* cluster = ACluster::Get();
    AMovieManager* movies = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr;
    AMovie* first = movies != nullptr ? movies->FindMovie(1) : nullptr;
    // A movie that stopped short of its end no longer holds them back.
    if (first != nullptr && first->IsOpen() && first->IsVisible() && first->IsPlaying() &&
        first->GetTime() < first->GetDuration())
      return false;
  }
  if (lagoon != 1500 && Variables().GetValue("jSollars").Get() != 0) return false;
  if (waitsForTheCardsMovie) SetLagoonFlag(lagoon);
  StateValue planned = Variables().GetValue("jSollarTime");
  const std::int32_t now = GameClockNow(Variables());
  if (planned.Get() == 0) planned.Set(AppearanceTime(now, NextAppearanceDelayMs(lagoon)));
  // The time was planned on this game's clock: it comes, however the
  // process clock stands.
  return planned.Get() != now && IsGameTimeDue(planned.Get(), now);
}

void Jungle::SollarIdle(int lagoon) {
  if (SollarAppearanceDue(lagoon)) {
    PlaySollars(lagoon);
    Variables().GetValue("jSollarTime").Set(AppearanceTime(GameClockNow(Variables()), NextAppearanceDelayMs(lagoon)));
  }
}

void Jungle::PlaySollars(int lagoon) {
  switch (lagoon) {
    case 600: {
      const auto code = static_cast<std::int16_t>(RandomRange(1, 3));
      AMovie* movie = StackMovie(code);
      if (movie == nullptr) return;
      movie->Hide();
      RewindAndShow(movie);
      // Started, or the watch would end at once on a movie not playing.
      StartMovie(movie);
      WatchCreatureMovie(code, kLagoon700CardId, false);
      movie->Hide();
      return;
    }
    case 700: {
      Services().Cursors().CursorSet(kLagoonCursor);
      const std::int32_t r = RandomRange(1, 6);
      const std::int16_t code = r == 5 ? 2 : r == 6 ? 3 : 4;
      AMovie* movie = StackMovie(code);
      if (movie == nullptr) return;
      movie->Hide();
      movie->Open(true);
      movie->SetTime(0);
      movie->Poll();
      Services().Parser().Sleep(0);
      movie->Show();
      StartMovie(movie);
      WatchCreatureMovie(code, kLagoon800CardId, false);
      movie->Hide();
      return;
    }
    case 800: {
      const auto code = static_cast<std::int16_t>(RandomRange(1, 3) + 2);
      if (ACard* card = GetCard()) card->ActivateMlst(code, false);
      WatchCreatureMovie(code, kLagoon1500CardId, false);
      if (AMovie* movie = StackMovie(code)) {
        movie->Hide();
        movie->SetTime(0);
      }
      return;
    }
    default: {
      if (Variables().GetValue("jSollars").Get() != 0) return;
      const auto code = static_cast<std::int16_t>(RandomRange(1, 6) + 2);
      if (ACard* card = GetCard()) card->ActivateMlst(code, false);
      AMovie* movie = StackMovie(code);
      PlayMovieToItsEnd(Services(), *this, movie);
      if (movie != nullptr) {
        movie->Hide();
        movie->SetTime(0);
      }
      return;
    }
  }
}

void Jungle::AlertWithFirstMovie(std::int32_t globalCardId) {
  AMovie* movie = StackMovie(1);
  if (movie == nullptr) return;
  movie->Open(true);
  if (!movie->IsPlaying()) {
    movie->Show();
    StartMovie(movie);
  }
  Services().Cursors().CursorSet(kLagoonCursor);
  CursorShow();
  WatchCreatureMovie(1, globalCardId, true);
}

namespace {

// Opened and shown, started unless it plays already; then played to its
// end.
void PlayOnToTheEnd(ScriptServices& services, AStack& stack, AMovie* movie) {
  if (movie == nullptr) return;
  movie->Open(true);
  if (!movie->IsPlaying()) {
    movie->Show();
    StartMovie(movie);
  }
  PlayMovieToItsEnd(services, stack, movie);
}

void CaptureAndHideAll() {
  ACluster* cluster = ACluster::Get();
  AMovieManager* movies = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr;
  if (movies == nullptr) return;
  movies->CaptureAll();
  movies->HideAll();
}

}  // namespace

void Jungle::LagoonAlert(int lagoon) {
  StateValue sollars = Variables().GetValue("jSollars");
  if (lagoon == 700) {
    if (sollars.Get() == 0) AlertWithFirstMovie(kLagoon800CardId);
    return;
  }
  if (lagoon == 800) {
    if (sollars.Get() == 1) {
      AMovie* flight = StackMovie(6);
      if (flight != nullptr) {
        flight->Hide();
        flight->Open(true);
        flight->SetTime(0);
      }
      PlayOnToTheEnd(Services(), *this, StackMovie(2));
      if (flight != nullptr) {
        flight->Show();
        StartMovie(flight);
        PlayMovieToItsEnd(Services(), *this, flight);
      }
      sollars.Set(2);
      CaptureAndHideAll();
    } else if (sollars.Get() == 0) {
      AlertWithFirstMovie(kLagoon1500CardId);
    }
    return;
  }
  if (sollars.Get() == 1) {
    PlayOnToTheEnd(Services(), *this, StackMovie(2));
    sollars.Set(2);
    CaptureAndHideAll();
  } else if (sollars.Get() == 0) {
    PlayOnToTheEnd(Services(), *this, StackMovie(3));
    CaptureAndHideAll();
  }
}

}  // namespace game

/*
 * Builds the garden's dome stack from its setup and maps its script command names onto members,
 * and the lambda entries read their own argument. The plateau's pools, the creature's answers and
 * songs, the imager and the scribe's timing play through the card's movies and sounds and the
 * game's variables. Idle runs the idle command once the shared idle check reaches the idle card,
 * and RunIdle then moves the player out of the stack.
 */
#include "garden_stack.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "dome_stacks.h"
#include "external_arguments.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "stack_utilities.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {
namespace {

constexpr std::int32_t kIdleCardId = 70065;
constexpr std::int32_t kOfficeCardId = 11894;
constexpr std::int16_t kCreatureMovie = 31;
// The creature's count stops here; at this count it neither answers nor sings.
constexpr std::int32_t kGrulkLast = 5;
// The scribe is done 40 seconds (in ticks) after his time was taken.
constexpr std::int32_t kScribeTicks = 2400;


}  // namespace

// idleCard_ holds IdleCardOf's result for the fixed card id, taken once at construction.
Garden::Garden(ScriptServices& services) : FMDStack(services, kGardenDome), idleCard_(IdleCardOf(kIdleCardId)) {}

// Compared in this order; then the dome's names.
std::span<const StackCommand> Garden::Commands() const {
  static constexpr StackCommand kCommands[] = {
      {"xgPlateau3160_DoPools", RunMember<&Garden::DoPools>},
      {"xgPlayGrulk", RunMember<&Garden::PlayGrulk>},
      {"xgRViewer", RunMember<&Garden::RightViewer>},
      {"xgGrulkSnd", RunMember<&Garden::GrulkSong>},
      {"xgimager_watchit", RunMember<&Garden::WatchImager>},
      {"xgWT200_ScribeTime", RunMember<&Garden::ScribeTime>},
      {"xgWT900_Scribe", RunMember<&Garden::ScribeCheck>},
      {"xgRotatePins", RunMember<&Garden::RotatePins>},
      {"xgPinControls", RunMember<&Garden::PinControls>},
      {"xgLowerPins",
       [](VelmorStack& stack, const ExternalArguments& words) {
         // A missing argument does nothing; the argument is passed on as the pattern.
         if (words.Has(1)) As<Garden>(stack).LowerPins(words[1]);
       }},
      {"xgRaisePins",
       [](VelmorStack& stack, const ExternalArguments& words) {
         if (words.Has(1)) As<Garden>(stack).RaisePins(words[1]);
       }},
      {"xgResetPins",
       [](VelmorStack& stack, const ExternalArguments&) {
         Garden& garden = As<Garden>(stack);
         // Lowers whatever is raised; with nothing raised LowerPins gets 0, which it reports.
         garden.LowerPins(garden.Variables().GetValue("gPinUp").Get());
       }},
      {"xgLView_PrisonOn", RunMember<&Garden::PrisonOn>},
      {"xgLView_PrisonOff", RunMember<&Garden::PrisonOff>},
      {"xgLView_DoLissan", RunMember<&Garden::DoLissan>},
      {"xgLView_LissanIdle", RunMember<&Garden::LissanIdle>},
      {"xgLView_VillageOn", RunMember<&Garden::VillageOn>},
      {"xgLView_VillageOff", RunMember<&Garden::VillageOff>},
      {"xgLViewer", RunMember<&Garden::LeftViewer>},
  };
  return kCommands;
}

void Garden::Idle() {
  if (IdleReachesIdleCard({idleCard_})) RunIdleCommand();
}

void Garden::RunIdle() {
  // Runs only on the idle card; an idleCard_ below 1 matches no card.
  if (idleCard_ < 1 || CurrentCardIndex() != idleCard_) return;
  ScriptServices& services = Services();
  services.Parser().Sleep(300);
  ForeSoundCommand(0, 255, 0).Run(services);
  // The stack is left: nothing of it is touched after.
  GoStackCommand::ByNumber(1, kOfficeCardId)->Run(services);
}

// ---- The plateau, the creature, the imager, the scribe ----

void Garden::DoPools() {
  const std::int32_t buttons = Variables().GetValue("gLkBtns").Get();
  // Buttons 1 to 5 choose the pools' movie 2, 4, 6, 8 or 10; with no button set (0) nothing plays.
  if (buttons < 1 || buttons > 5) return;
  AMovie* movie = StackMovie(static_cast<std::int16_t>(2 * buttons));
  if (movie == nullptr) return;
  movie->Open(true);
  movie->SetRate(1.0);
  movie->SetLoop(false);
  movie->Show();
  StartMovie(movie);
  PlayMovieBlocking(movie, kPlayWholeMovie, Services(), this);
}

void Garden::PlayGrulk() {
  // Only while gGrulkTime is 1. Each call raises the count by one, capped at 5, and reaching 5
  // plays nothing.
  if (Variables().GetValue("gGrulkTime").Get() != 1) return;
  StateValue grulk = Variables().GetValue("gGrulk");
  grulk.Set(std::min(grulk.Get() + 1, kGrulkLast));
  if (grulk.Get() == kGrulkLast) return;
  // The answer depends on the count: 1 gives 3, 2 gives 4 or 5 at random, 3 gives 6 or 7, and 4
  // gives 8.
  std::int16_t answer = 8;
  switch (grulk.Get()) {
    case 1:
      answer = 3;
      break;
    case 2:
      answer = static_cast<std::int16_t>(RandomRange(4, 5));
      break;
    case 3:
      answer = static_cast<std::int16_t>(RandomRange(6, 7));
      break;
    default:
      break;
  }
  if (ACard* card = GetCard()) card->ActivateMlst(answer, false);
  AMovie* movie = StackMovie(kCreatureMovie);
  PlayMovieToItsEnd(Services(), *this, movie);
  if (movie != nullptr) movie->Hide();
}

void Garden::GrulkSong() {
  const std::int32_t grulk = Variables().GetValue("gGrulk").Get();
  // Waits out the foreground sound first, even once the creature is done. A draw of 1 to 36 sings
  // only when it is below 10, a chance of 9 in 36. That same draw picks solo 1 to 9 after a pause
  // of 121 to 150.
  WaitForForegroundSound(Services());
  if (grulk >= kGrulkLast) return;
  const std::int32_t draw = RandomRange(1, 36);
  if (draw >= 10) return;
  Services().Parser().Sleep(static_cast<std::uint32_t>(120 + RandomRange(1, 30)));
  char name[24];
  std::snprintf(name, sizeof name, "gGrulkSolo%d", static_cast<int>(draw));
  ForeSoundCommand(FindCardSound(name), 255, 0).Run(Services());
}

void Garden::WatchImager() {
  StateValue current = Variables().GetValue("gImageCurr");
  // A number outside 1 to 0x7FFF fits no 16-bit movie code, so it is reported and reset to 1
  // before playing.
  if (current.Get() < 1 || current.Get() > 0x7FFF) {
    ReportError("xgimager_watchit", current.Get(), "no picture of that number");
    current.Set(1);
  }
  AMovie* movie = StackMovie(static_cast<std::int16_t>(current.Get()));
  if (movie != nullptr) {
    movie->Open(true);
    movie->Show();
    StartMovie(movie);
    PlayMovieBlocking(movie, kPlayWholeMovie, Services(), this);
    movie->Hide();
  }
  // Advances after playing and wraps to 1 past gImageMax; with a maximum of 3 it goes 1, 2, 3, 1.
  current.Add(1);
  if (current.Get() > Variables().GetValue("gImageMax").Get()) current.Set(1);
}

void Garden::ScribeTime() { Variables().GetValue("gScribeTime").Set(GameClockNow(Variables())); }

void Garden::ScribeCheck() {
  if (Variables().GetValue("gScribe").Get() != 1) return;
  // Runs only while gScribe is 1. The scribe is done 2400 ticks after the time taken, added
  // without overflow by GameTimeAfter.
  const std::int32_t done = GameTimeAfter(Variables().GetValue("gScribeTime").Get(), kScribeTicks);
  // Example: with the time taken at 1000, a now of 3400 equals done and leaves gScribe at 1, while
  // 3401 sets it to 2.
  const std::int32_t now = GameClockNow(Variables());
  // Strictly after the 40 seconds.
  if (now != done && IsGameTimeDue(done, now)) Variables().GetValue("gScribe").Set(2);
}

}  // namespace game

#include "garden_stack.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "dome_stacks.h"
#include "external_arguments.h"
#include "movies/movie_manager.h"
#include "named_commands.h"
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
constexpr std::int32_t kGrulkLast = 5;
// The scribe is done 40 seconds (in ticks) after his time was taken.
constexpr std::int32_t kScribeTicks = 2400;

enum class Command {
  kDoPools,
  kPlayGrulk,
  kRViewer,
  kGrulkSnd,
  kOpenCard,
  kDomeCheck,
  kSliderMouseDown,
  kSliderMouseWithin,
  kResetSliders,
  kImager,
  kScribeTime,
  kScribe,
  kRotatePins,
  kPinControls,
  kLowerPins,
  kRaisePins,
  kResetPins,
  kPrisonOn,
  kPrisonOff,
  kDoLissan,
  kLissanIdle,
  kVillageOn,
  kVillageOff,
  kLViewer,
  kScpBtn,
};

struct NamedCommand {
  const char* name;
  Command command;
};

// Compared in this order.
constexpr std::array<NamedCommand, 25> kCommands{{
    {"xgPlateau3160_DoPools", Command::kDoPools},
    {"xgPlayGrulk", Command::kPlayGrulk},
    {"xgRViewer", Command::kRViewer},
    {"xgGrulkSnd", Command::kGrulkSnd},
    {"xgisland25_opencard", Command::kOpenCard},
    {"xgisland1490_domecheck", Command::kDomeCheck},
    {"xgisland25_slidermd", Command::kSliderMouseDown},
    {"xgisland25_slidermw", Command::kSliderMouseWithin},
    {"xgisland25_resetsliders", Command::kResetSliders},
    {"xgimager_watchit", Command::kImager},
    {"xgWT200_ScribeTime", Command::kScribeTime},
    {"xgWT900_Scribe", Command::kScribe},
    {"xgRotatePins", Command::kRotatePins},
    {"xgPinControls", Command::kPinControls},
    {"xgLowerPins", Command::kLowerPins},
    {"xgRaisePins", Command::kRaisePins},
    {"xgResetPins", Command::kResetPins},
    {"xgLView_PrisonOn", Command::kPrisonOn},
    {"xgLView_PrisonOff", Command::kPrisonOff},
    {"xgLView_DoLissan", Command::kDoLissan},
    {"xgLView_LissanIdle", Command::kLissanIdle},
    {"xgLView_VillageOn", Command::kVillageOn},
    {"xgLView_VillageOff", Command::kVillageOff},
    {"xgLViewer", Command::kLViewer},
    {"xgScpBtn", Command::kScpBtn},
}};

}  // namespace

Garden::Garden(ScriptServices& services) : FMDStack(services, kGardenDome), idleCard_(IdleCardOf(kIdleCardId)) {}

void Garden::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) {
  const char* name = ExternalName(nameIndex);
  const NamedCommand* found = FindNamedCommand(name, kCommands);
  if (found == nullptr) {
    FMDStack::ExternalCommand(nameIndex, argumentCount, arguments);
    return;
  }
  const ExternalArguments words(name, argumentCount, arguments);
  switch (found->command) {
    case Command::kDoPools:
      return DoPools();
    case Command::kPlayGrulk:
      return PlayGrulk();
    case Command::kRViewer:
      return RightViewer();
    case Command::kGrulkSnd:
      return GrulkSong();
    case Command::kOpenCard:
    case Command::kDomeCheck:
    case Command::kSliderMouseDown:
    case Command::kSliderMouseWithin:
    case Command::kResetSliders:
    case Command::kScpBtn:
      RunDomeCommand(name);
      return;
    case Command::kImager:
      return WatchImager();
    case Command::kScribeTime:
      return ScribeTime();
    case Command::kScribe:
      return ScribeCheck();
    case Command::kRotatePins:
      return RotatePins();
    case Command::kPinControls:
      return PinControls();
    case Command::kLowerPins:
      if (words.Has(1)) LowerPins(words[1]);
      return;
    case Command::kRaisePins:
      if (words.Has(1)) RaisePins(words[1]);
      return;
    case Command::kResetPins:
      return LowerPins(Variables().GetValue("gPinUp").Get());
    case Command::kPrisonOn:
      return PrisonOn();
    case Command::kPrisonOff:
      return PrisonOff();
    case Command::kDoLissan:
      return DoLissan();
    case Command::kLissanIdle:
      return LissanIdle();
    case Command::kVillageOn:
      return VillageOn();
    case Command::kVillageOff:
      return VillageOff();
    case Command::kLViewer:
      return LeftViewer();
  }
}

void Garden::Idle() {
  if (IdleReachesIdleCard({idleCard_})) RunIdleCommand();
}

void Garden::RunIdle() {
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
  if (Variables().GetValue("gGrulkTime").Get() != 1) return;
  StateValue grulk = Variables().GetValue("gGrulk");
  grulk.Set(std::min(grulk.Get() + 1, kGrulkLast));
  if (grulk.Get() == kGrulkLast) return;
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
  current.Add(1);
  if (current.Get() > Variables().GetValue("gImageMax").Get()) current.Set(1);
}

void Garden::ScribeTime() { Variables().GetValue("gScribeTime").Set(GameClockNow(Variables())); }

void Garden::ScribeCheck() {
  if (Variables().GetValue("gScribe").Get() != 1) return;
  const std::int32_t done = GameTimeAfter(Variables().GetValue("gScribeTime").Get(), kScribeTicks);
  const std::int32_t now = GameClockNow(Variables());
  // Strictly after the 40 seconds.
  if (now != done && IsGameTimeDue(done, now)) Variables().GetValue("gScribe").Set(2);
}

}  // namespace game

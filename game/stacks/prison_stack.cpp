/*
 * Runs the prison island's scripted extras and keeps all their progress in state variables. The
 * elevator command plays the button's chime and waits. It then counts the matched digits of
 * pCorrectOrder in pElevCombo, and resets that count while Vashk is not caught. Idle only queues a
 * PrisonIdleCommand once an idle card is reached; that command later calls RunIdle if this is
 * still the cluster's stack. RunIdle either runs the Lissan timer, which schedules random
 * appearances through pLissanTime, or moves the player on to the Vashks stack.
 */
#include "prison_stack.h"

#include <cstdio>

#include "cluster/cluster.h"
#include "external_arguments.h"
#include "names/name_compare.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/movie_services.h"
#include "script/script_services.h"
#include "sound/sound_manager.h"
#include "stack_scenes.h"
#include "stack_utilities.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/random_range.h"

namespace game {
namespace {

constexpr std::int32_t kLissanCardId = 14981;
constexpr std::int32_t kExitCardId = 16648;
constexpr std::int16_t kVashksStack = 1;
constexpr std::int32_t kVashksArrivalId = 11894;
constexpr std::int16_t kVashkCaught = 4;
constexpr std::uint32_t kChimeMs = 500;
// In ticks of the game clock.
constexpr std::int32_t kFirstAppearanceWithin = 2000;
// Later appearances therefore fall 1801 to 9000 ticks after the last one.
constexpr std::int32_t kNextAppearanceAfter = 1800;
constexpr std::int32_t kNextAppearanceWithin = 7200;

}  // namespace

// The two card ids are turned into card indices once, for RunIdle to compare against.
Prison::Prison(ScriptServices& services)
    : FMDStack(services, kPrisonDome), idleCard1_(IdleCardOf(kLissanCardId)), idleCard2_(IdleCardOf(kExitCardId)) {}

std::span<const StackCommand> Prison::Commands() const {
  static constexpr StackCommand kCommands[] = {
      {"xpisland990_elevcombo", RunMember<&Prison::ElevatorPress>},
  };
  return kCommands;
}

void Prison::ElevatorPress(const ExternalArguments& words) {
  if (!words.InRange(1, 1, 3)) return;
  const std::int16_t button = words[1];
  // Button 2, for example, yields the chime name "aelev2".
  char chime[] = "aelev0";
  chime[5] = static_cast<char>('0' + button);
  const std::string sound = CardSoundNameString(chime);
  ASoundManager* sounds = ACluster::Get() != nullptr ? ACluster::Get()->GetSounds().GetManager() : nullptr;
  if (sounds != nullptr && !sound.empty()) sounds->PlayForegroundNamed(sound.c_str(), 255, 0);
  Services().Parser().Sleep(kChimeMs);

  StateValue pressed = Variables().GetValue("pElevCombo");
  // Before Vashk is caught, every press clears the progress counter.
  if (Variables().GetValue("aVashk").Get() != kVashkCaught) {
    pressed.Set(0);
    return;
  }
  char order[16];
  // The combination becomes decimal text, so order[p] is the next digit due: 21331 gives "21331".
  std::snprintf(order, sizeof order, "%lu",
                static_cast<unsigned long>(static_cast<std::uint32_t>(Variables().GetValue("pCorrectOrder").Get())));
  const std::int32_t p = pressed.Get();
  const char digit = static_cast<char>('0' + button);
  // Past the text's end (a combination already complete) the press is
  // compared with its terminator: a fresh start, or nothing.
  const std::int32_t length = static_cast<std::int32_t>(std::char_traits<char>::length(order));
  // With order "21331" and p at 2, pressing 3 makes p 3; pressing 2 instead restarts at 1, since 2
  // is the first digit.
  if (p >= 0 && p <= length && order[p] == digit) pressed.Add(1);
  else pressed.Set(digit == order[0] ? 1 : 0);
}

void Prison::Idle() {
  if (!IdleReachesIdleCard({idleCard1_, idleCard2_})) return;
  ACommandList list;
  list.Append(std::make_unique<PrisonIdleCommand>(*this));
  PostFromTick(list);
}

void Prison::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  if (current < 1) return;
  if (current == idleCard1_) LissanTimer();
  else if (current == idleCard2_) GoOnToStack(Services(), kVashksStack, kVashksArrivalId);
}

RunCost PrisonIdleCommand::Run(ScriptServices&) {
  // Queued for a stack the game may have left meanwhile.
  const ACluster* cluster = ACluster::Get();
  // A stale command does nothing; with no cluster at all, the routine still runs.
  if (cluster != nullptr && cluster->GetStack() != &stack_) return RunCost::kQuick;
  stack_.RunIdle();
  return RunCost::kMayTakeTime;
}

void Prison::LissanTimer() {
  const std::int32_t now = GameClockNow(Variables());
  StateValue due = Variables().GetValue("pLissanTime");
  // Zero means unscheduled: the first appearance is set 1 to 2000 ticks from now.
  if (due.Get() == 0) due.Set(GameTimeAfter(now, RandomRange(1, kFirstAppearanceWithin)));
  if (!IsGameTimePast(due.Get(), now)) return;
  LissanAppears();
  due.Set(GameTimeAfter(now, RandomRange(1, kNextAppearanceWithin) + kNextAppearanceAfter));
}

void Prison::LissanAppears() {
  static constexpr std::int16_t kFirst[] = {5, 6, 7, 8};
  static constexpr std::int16_t kAfterState1[] = {11, 14};
  static constexpr std::int16_t kAfterState2[] = {9, 10, 12, 13};
  StateValue check = Variables().GetValue("pLissanCheck");
  StateValue state = Variables().GetValue("aLissanState");
  std::int16_t entry = 0;
  if (check.Get() == 0) {
    check.Set(1);
    entry = kFirst[RandomRange(0, 3)];
  } else if (state.Get() == 1) {
    entry = kAfterState1[RandomRange(0, 1)];
  } else {
    entry = kAfterState2[RandomRange(0, 3)];
  }
  // Entries 5, 7, 11 and 14 leave state 2 and the rest leave state 1, which steers the next pick.
  state.Set(entry == 5 || entry == 7 || entry == 11 || entry == 14 ? 2 : 1);
  Services().Movies().HideAllMovies();
  if (ACard* card = GetCard()) card->ActivateMlst(entry, false);
  // Played to its end, then hidden.
  Services().Movies().PlayMovieToEnd(entry);
}

}  // namespace game

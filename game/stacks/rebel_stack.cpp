/*
 * Runs the rebels' village stack's external commands and its idle work. Idle() queues a
 * RebelIdleCommand once an idle card is reached, and that command calls RunIdle(), which links on
 * to the jungle or runs the village timer. WindowSetUp() and the timer share "rVillageTime": the
 * setup may push it to an offered time, and the timer plays a random view once it has passed.
 * CreditTime() plays the ending movie to a stop chosen by "aVashk", then hands over to
 * FinishEnding.
 */
#include "rebel_stack.h"

#include <array>

#include "cluster/cluster.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "script/movie_services.h"
#include "stack_scenes.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {
namespace {

constexpr std::int32_t kWindowCardId = 11955;
constexpr std::int32_t kPassageCardId = 13016;
constexpr std::int16_t kJungleStack = 7;
constexpr std::int32_t kJungleArrivalId = 115828;
constexpr std::int16_t kVillageViews = 12;
// In ticks of the game clock.
constexpr std::int32_t kFirstViewWithin = 1200;
// Added to a fresh draw of 1 to kFirstViewWithin, so each later view waits 2281 to 3480 ticks.
constexpr std::int32_t kNextViewAfter = 2280;
constexpr std::int32_t kOfferedViewAfter = 2160;
constexpr std::int32_t kOfferedViewWithin = 600;
// The ending movie's stop, in 1/600 s.
constexpr std::int32_t kEndingStopCaptured = 28200;
constexpr std::int32_t kEndingStop = 21750;
constexpr std::int16_t kEndingMovie = 1;

}  // namespace

Rebel::Rebel(ScriptServices& services)
    : VelmorStack(services, "rstak", 3), idleCard1_(IdleCardOf(kWindowCardId)), idleCard2_(IdleCardOf(kPassageCardId)) {}

// Compared in this order.
std::span<const StackCommand> Rebel::Commands() const {
  static constexpr StackCommand kCommands[] = {
      {"xrLinktoJungle", RunMember<&Rebel::LinkToJungle>},
      {"xrWindow_PlayVillage", RunMember<&Rebel::PlayVillage>},
      {"xrWindow_VillageIdle", RunMember<&Rebel::VillageTimer>},
      {"xrWindowSetUp", RunMember<&Rebel::WindowSetUp>},
      {"xrCreditTime", RunMember<&Rebel::CreditTime>},
      // The strip is the inventory's own business here.
      {"xrShowInventory", RunNothing},
      {"xrHideInventory", RunNothing},
  };
  return kCommands;
}

void Rebel::Idle() {
  // The idle work is queued as a command, not done in this call.
  if (!IdleReachesIdleCard({idleCard1_, idleCard2_})) return;
  ACommandList list;
  list.Append(std::make_unique<RebelIdleCommand>(*this));
  PostFromTick(list);
}

void Rebel::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  if (current < 1) return;
  if (current == idleCard2_) LinkToJungle();
  else if (current == idleCard1_) VillageTimer();
}

RunCost RebelIdleCommand::Run(ScriptServices&) {
  // Queued for a stack the game may have left meanwhile.
  const ACluster* cluster = ACluster::Get();
  // A quick no-op when another stack is current, so a stale command never links on or plays views
  // for a stack the player has left.
  if (cluster != nullptr && cluster->GetStack() != &stack_) return RunCost::kQuick;
  stack_.RunIdle();
  return RunCost::kMayTakeTime;
}

void Rebel::LinkToJungle() { GoOnToStack(Services(), kJungleStack, kJungleArrivalId); }

void Rebel::PlayVillage() {
  // A draw of 1 to 12 becomes movie-list entry 2 to 13; for example, a draw of 12 plays entry 13.
  const auto entry = static_cast<std::int16_t>(RandomRange(1, kVillageViews) + 1);
  Services().Movies().HideAllMovies();
  if (ACard* card = GetCard()) card->ActivateMlst(entry, false);
  Services().Movies().PlayMovieToEnd(entry);
}

void Rebel::VillageTimer() {
  const std::int32_t now = GameClockNow(Variables());
  StateValue due = Variables().GetValue("rVillageTime");
  // An unset or zero time means the timer was never armed: this call arms it 1 to kFirstViewWithin
  // ticks ahead, which is not yet past, so nothing plays.
  if (due.IsUnset() || due.Get() == 0) due.Set(GameTimeAfter(now, RandomRange(1, kFirstViewWithin)));
  if (!IsGameTimePast(due.Get(), now)) return;
  PlayVillage();
  // `now` is taken before the blocking view, so the next time counts from when the view began.
  due.Set(GameTimeAfter(now, RandomRange(1, kFirstViewWithin) + kNextViewAfter));
}

void Rebel::WindowSetUp() {
  const StateValue tamrek = Variables().GetValue("rTamrek");
  StateValue view = Variables().GetValue("rRebelView");
  // The draw comes first, whatever "rTamrek" holds: the game's draws stay
  // in step.
  if (RandomRange(1, 3) == 1 && (tamrek.IsUnset() || tamrek.Get() == 0)) {
    view.Set(0);
    const std::int32_t now = GameClockNow(Variables());
    // Only an offer moves the village time, to 2161 to 2760 ticks ahead; otherwise "rVillageTime"
    // keeps its value.
    Variables().GetValue("rVillageTime").Set(GameTimeAfter(now, RandomRange(1, kOfferedViewWithin) + kOfferedViewAfter));
    return;
  }
  view.Set(1);
}

void Rebel::CreditTime() {
  const StateValue vashk = Variables().GetValue("aVashk");
  // Only "aVashk" equal to 4 picks the later stop (28200 in 1/600 s, 47 s); unset or any other
  // value uses 21750.
  const std::int32_t stop = !vashk.IsUnset() && vashk.Get() == 4 ? kEndingStopCaptured : kEndingStop;
  AMovie* movie = StackMovie(kEndingMovie, "xrCreditTime");
  if (movie != nullptr) {
    movie->Show();
    PlayMovieBlocking(movie, stop, Services(), this);
  }
  // Runs even without a movie slot, so the view still turns black and a new game still starts.
  FinishEnding(Services(), *this, movie);
}

}  // namespace game

// The jungle's carriage: the ride out, the turn, and the stop. While
// "jGallows" is 0 the player may click during the stop or within five
// seconds after it to ride on to the far side; otherwise, and always while
// it is not 0, the carriage comes back to where it left.
#include "cluster/cluster.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "jungle_stack.h"
#include "movies/movie_manager.h"
#include "os/os_core.h"
#include "parser/command_parser.h"
#include "parser/script_waits.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"

namespace game {
namespace {

constexpr std::int16_t kRideCursor = 3000;
constexpr std::uint32_t kWaitForAClickMs = 5000;
constexpr std::int32_t kPassCardId = 101709;
constexpr std::int32_t kFarSideCardId = 101045;
constexpr std::int32_t kArrivalCardId = 94567;
constexpr std::int16_t kFadeTransition = 12;

ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

// What the display shows is drawn at once, without the card's display
// scripts.
void FlushWithoutDisplayScripts(ADisplay& display) {
  display.SetRunDisplayScripts(0);
  display.UnlockUpdate(0);
  display.SetRunDisplayScripts(1);
}

}  // namespace

void Jungle::Carriage() {
  ScriptServices& services = Services();
  ADisplay* display = Display();
  AMovie* out = StackMovie(1);
  PlayMovieFromStart(services, *this, out);
  if (display != nullptr) {
    display->LockUpdate();
    if (out != nullptr) out->Hide();
    display->QueueEffect(15, kViewRect);
    if (ACard* card = GetCard()) card->ActivatePlst(7, false);
    FlushWithoutDisplayScripts(*display);
  }
  AMovie* turn = StackMovie(4);
  PlayMovieFromStart(services, *this, turn);
  if (display != nullptr) {
    display->LockUpdate();
    display->QueueEffect(14, kViewRect);
    if (ACard* card = GetCard()) {
      card->ActivatePlst(1, false);
      card->RunDisplayScripts();
    }
    FlushWithoutDisplayScripts(*display);
  }
  if (turn != nullptr) turn->Hide();

  services.Cursors().CursorSet(kRideCursor);
  ClearMousePressed();
  AMovie* stop = StackMovie(2);
  AMovie* back = StackMovie(3);
  if (Variables().GetValue("jGallows").Get() == 0) {
    bool clicked = false;
    if (stop != nullptr) {
      RewindAndShow(stop);
      StartMovie(stop);
      const std::int32_t duration = stop->GetDuration();
      while (stop->IsPlaying() && stop->GetTime() < duration) {
        if (IsMousePressed()) {
          clicked = true;
          break;
        }
        stop->Poll();
        if (!WaitTurn()) return;
      }
      stop->Stop();
    }
    if (clicked) CursorHide();
    // The card changes: nothing of this card is touched after the ride on.
    if (CarriageWaitsForAClick(clicked)) return;
    PlayMovieFromStart(services, *this, back);
    if (ACard* card = GetCard()) card->Open(false);
    return;
  }
  PlayMovieFromStart(services, *this, stop);
  services.Parser().Sleep(kWaitForAClickMs);
  if (back != nullptr) back->SetTime(0);
  if (stop != nullptr) stop->Hide();
  PlayMovieFromStart(services, *this, back);
  if (ACard* card = GetCard()) card->Open(false);
}

bool Jungle::CarriageWaitsForAClick(bool clicked) {
  ScriptServices& services = Services();
  const std::uint32_t start = osGetTime();
  while (osGetTime() - start < kWaitForAClickMs) {
    if (!clicked) {
      if (!WaitTurn()) return true;
      if (IsMousePressed()) {
        CursorHide();
        clicked = true;
      }
    }
    if (!clicked) continue;
    const std::int32_t pass = RemapIDToIndex(kPassCardId);
    const std::int32_t farSide = RemapIDToIndex(kFarSideCardId);
    if (pass < 1 || pass > 0x7FFF || farSide < 1 || farSide > 0x7FFF) {
      // Reported; the ride cannot go on without its cards.
      GoToCardOfId(services, *this, pass < 1 || pass > 0x7FFF ? kPassCardId : kFarSideCardId);
      CursorShow();
      return false;
    }
    RunWords(services, {3, 2, 1, static_cast<std::int16_t>(pass), 18, 1, kFadeTransition, 2, 1,
                        static_cast<std::int16_t>(farSide)});
    AMovie* ride = StackMovie(1);
    if (ride != nullptr) {
      RewindAndShow(ride);
      // The two-word cue is refused as on the lift.
      RunWords(services, {1, 38, 2, 40, 2});
      PlayMovieToItsEnd(services, *this, ride);
    }
    GoToCardOfId(services, *this, kArrivalCardId);
    CursorShow();
    return true;
  }
  return false;
}

}  // namespace game

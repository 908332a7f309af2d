// The school toy: two sides take turns; each turn draws 1 to 10 and moves
// the side's marker down its drop by that many places, 608 movie units a
// place, until a side reaches 20; then that side's end plays and both
// start again. "jGrulkPos" (the card's scripts set it) says whose turn it
// is.
#include <algorithm>

#include "cluster/cluster.h"
#include "display/display.h"
#include "jungle_stack.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {
namespace {

// A side that reaches this wins; positions are capped at it.
constexpr std::int32_t kPlaces = 20;
constexpr std::int32_t kPlaceTime = 608;
// The drop's target time is capped here. For example, 19 places give 11552, and 20 places (12160)
// are cut to 11560.
constexpr std::int32_t kDropEnd = 11560;

// One side's movie codes, its turn picture's PLST entry and the names of its state variables and
// hotspots. The two sides swap own and other hotspot.
struct Side {
  std::int16_t turnMovie;
  std::int16_t dropMovie;
  std::int16_t endMovie;
  std::int16_t turnPicture;
  const char* position;
  const char* dropStart;
  const char* ownHotspot;
  const char* otherHotspot;
};

constexpr Side kLeft{1, 3, 4, 12, "jLeftPos", "dropLeftStart", "rotateLeft", "rotateRight"};
constexpr Side kRight{2, 5, 6, 13, "jRightPos", "dropRightStart", "rotateRight", "rotateLeft"};

const Side& SideOf(bool left) { return left ? kLeft : kRight; }

// Null when there is no cluster; callers then skip the display lock.
ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

// Polls the movie so that a new time or visibility takes effect, then sleeps the parser for zero.
void Settle(ScriptServices& services, AMovie* movie) {
  movie->Poll();
  services.Parser().Sleep(0);
}

}  // namespace

void Jungle::SchoolPlayGrulk() {
  ScriptServices& services = Services();
  // The draw r is 1 to 10; "jGrulkPos" equal to 1 gives the turn to the left side.
  const std::int32_t r = RandomRange(1, 10);
  const bool left = Variables().GetValue("jGrulkPos").Get() == 1;
  const Side& side = SideOf(left);
  if (ACard* card = GetCard()) {
    // The side that just played can't play again; the other side's hotspot is enabled.
    if (AHotspot* own = card->FindHotspotByName(side.ownHotspot)) own->Disable();
    if (AHotspot* other = card->FindHotspotByName(side.otherHotspot)) other->Enable();
  }
  if (AMovie* turn = StackMovie(side.turnMovie)) {
    turn->Open(true);
    turn->Attach();
    turn->Hide();
    turn->SetTime(0);
    turn->Show();
    PlayMovieToItsEnd(services, *this, turn);
    turn->Stop();
    turn->Hide();
  }
  if (ADisplay* display = Display()) {
    display->LockUpdate();
    if (ACard* card = GetCard()) {
      card->ActivatePlst(side.turnPicture, false);
      // Shows the draw's picture: entry r + 1, so a draw of 3 shows PLST 4.
      card->ActivatePlst(static_cast<std::int16_t>(r + 1), false);
    }
    display->UnlockUpdate(0);
  }
  StateValue position = Variables().GetValue(side.position);
  // For example, position 15 with a draw of 8 gives 20. "NewPos" must be set before SchoolDrop,
  // which reads it.
  const std::int32_t reached = std::min(position.Get() + r, kPlaces);
  Variables().GetValue("NewPos").Set(reached);
  SchoolDrop(left);
  if (reached == kPlaces) {
    SchoolEnd(left);
    // On a win this side's end plays, the other side's drop is reset, and both positions go to 0.
    SchoolRestart(!left);
    Variables().GetValue("jLeftPos").Set(0);
    Variables().GetValue("jRightPos").Set(0);
  } else {
    position.Set(reached);
  }
}

void Jungle::SchoolDrop(bool left) {
  ScriptServices& services = Services();
  const Side& side = SideOf(left);
  AMovie* drop = StackMovie(side.dropMovie);
  if (drop == nullptr) return;
  drop->Open(true);
  drop->Attach();
  const std::int32_t duration = drop->GetDuration();
  // The target is the smaller of NewPos × 608, kDropEnd and the movie's duration. For example,
  // NewPos 7 gives 4256.
  std::int32_t target = std::min(Variables().GetValue("NewPos").Get() * kPlaceTime, kDropEnd);
  target = std::min(target, duration);
  StateValue start = Variables().GetValue(side.dropStart);
  // First drop of a game: the start is set to 0 with the movie hidden.
  if (start.IsUnset()) {
    drop->Hide();
    start.Set(0);
    drop->SetTime(0);
    Settle(services, drop);
  }
  drop->Show();
  drop->SetTime(start.Get());
  Settle(services, drop);
  // Plays to 10 units before the target, unless the target is the movie's end. The stop and
  // SetTime below then place the movie exactly at the target.
  PlayMovieBlocking(drop, target == duration ? target : target - 10, services, this);
  drop->Stop();
  drop->SetTime(target);
  Settle(services, drop);
  drop->Hide();
  // The next drop starts where this one stopped, or at 0 once the drop's end is reached.
  start.Set(target >= kDropEnd ? 0 : target);
}

void Jungle::SchoolEnd(bool left) {
  const Side& side = SideOf(left);
  AMovie* drop = StackMovie(side.dropMovie);
  AMovie* end = StackMovie(side.endMovie);
  if (drop == nullptr || end == nullptr) return;
  for (AMovie* movie : {drop, end}) {
    movie->Open(true);
    movie->Attach();
  }
  end->Show();
  drop->Hide();
  // Resets this side's start so its next drop begins at the top.
  Variables().GetValue(side.dropStart).Set(0);
  PlayMovieToItsEnd(Services(), *this, end);
  end->Hide();
  end->SetTime(0);
  drop->SetTime(0);
}

void Jungle::SchoolRestart(bool left) {
  const Side& side = SideOf(left);
  AMovie* drop = StackMovie(side.dropMovie);
  if (drop == nullptr) return;
  drop->Open(true);
  drop->Attach();
  drop->SetTime(0);
  drop->Show();
  drop->SetTime(0);
  drop->Poll();
  Variables().GetValue(side.dropStart).Set(0);
  // Captures the frame at time 0 before the drop is hidden.
  drop->CaptureFrame();
  drop->Hide();
}

}  // namespace game

// The jungle's lift: three levels, moved by dragging the handle of the
// level the player stands on up or down by more than a pixel. Each move
// plays the lift's movies and ends on the card of the level reached; when
// the mouth is open ("jWMouth") the ride shows it closing.
#include "cluster/cluster.h"
#include "cursors/cursor_manager.h"
#include "jungle_stack.h"
#include "movies/movie_manager.h"
#include "os/os_core.h"
#include "parser/command_parser.h"
#include "parser/script_waits.h"
#include "script/script_services.h"
#include "stack_movies.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

constexpr std::int16_t kHandleCursor = 2004;
constexpr std::int32_t kBottomCardId = 123548;
constexpr std::int32_t kMiddleCardId = 123764;
constexpr std::int32_t kTopCardId = 124311;
// The lift's sound comes this long into its arrival from the top.
constexpr std::uint32_t kArrivalSoundMs = 3333;

}  // namespace

void Jungle::DragLiftHandle(LiftHandle handle) {
  ScriptServices& services = Services();
  services.Cursors().CursorSet(kHandleCursor);
  const Point start = GetClickPoint();
  services.Parser().Sleep(0);
  while (IsMousePressed()) {
    if (!WaitTurn()) return;
    const int dy = GetMousePoint().y - start.y;
    const bool up = dy < -1;
    const bool down = dy > 1;
    void (Jungle::*move)() = nullptr;
    if (handle == LiftHandle::kDown && up) move = &Jungle::LiftMidFromDown;
    else if (handle == LiftHandle::kMiddle && up) move = &Jungle::LiftUpFromMid;
    else if (handle == LiftHandle::kMiddle && down) move = &Jungle::LiftDownFromMid;
    else if (handle == LiftHandle::kUp && down) move = &Jungle::LiftMidFromUp;
    if (move == nullptr) continue;
    CursorHide();
    (this->*move)();
    CursorShow();
    ClearMousePressed();
    return;
  }
}

void Jungle::LiftMidFromDown() {
  PlayMovieFromStart(Services(), *this, StackMovie(1));
  PlayMovieFromStart(Services(), *this, StackMovie(2));
  GoToCardOfId(Services(), *this, kMiddleCardId);
}

void Jungle::LiftMidFromUp() {
  ScriptServices& services = Services();
  if (AMovie* first = StackMovie(1)) {
    first->Hide();
    PlayMovieFromStart(services, *this, first);
  }
  if (AMovie* movie = StackMovie(2)) {
    movie->Hide();
    RewindAndShow(movie);
    StartMovie(movie);
    const std::uint32_t started = osGetTime();
    bool sounded = false;
    const std::int32_t duration = movie->GetDuration();
    while (movie->IsPlaying() && movie->GetTime() < duration) {
      if (!sounded && osGetTime() - started >= kArrivalSoundMs) {
        sounded = true;
        if (ACard* card = GetCard()) card->ActivateSlst(1, -1, false);
      }
      movie->Poll();
      if (!WaitTurn()) return;
    }
  }
  GoToCardOfId(services, *this, kMiddleCardId);
}

void Jungle::LiftMouth() {
  if (Variables().GetValue("jWMouth").Get() != 1) return;
  AMovie* mouth = StackMovie(3);
  AMovie* closing = StackMovie(8);
  if (mouth == nullptr || closing == nullptr) return;
  for (AMovie* movie : {mouth, closing}) {
    movie->Open(true);
    movie->SetTime(0);
  }
  for (AMovie* movie : {mouth, closing}) {
    movie->Show();
    PlayMovieToItsEnd(Services(), *this, movie);
    movie->Stop();
  }
  mouth->Hide();
  closing->Hide();
}

void Jungle::LiftUpFromMid() {
  ScriptServices& services = Services();
  // Opened before it plays, as every movie is.
  PlayMovieFromStart(services, *this, StackMovie(7));
  LiftMouth();
  if (AMovie* ride = StackMovie(5)) {
    RewindAndShow(ride);
    // A movie cue of two words: the cue needs five, so it is refused
    // (reported) and nothing is armed; the ride plays on to its end.
    RunWords(services, {1, 38, 2, 40, 2});
    PlayMovieToItsEnd(services, *this, ride);
  }
  Variables().GetValue("jWMouth").Set(0);
  GoToCardOfId(services, *this, kTopCardId);
}

void Jungle::LiftDownFromMid() {
  ScriptServices& services = Services();
  PlayMovieFromStart(services, *this, StackMovie(6));
  LiftMouth();
  PlayMovieFromStart(services, *this, StackMovie(4));
  Variables().GetValue("jWMouth").Set(0);
  GoToCardOfId(services, *this, kBottomCardId);
}

}  // namespace game

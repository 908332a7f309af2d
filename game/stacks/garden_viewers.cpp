// The garden's two viewers. Each turns its movie by the digit its hovered
// hotspot's name ends in, from one position of its table to another. The
// left one also shows the prison, where Lissan comes and goes in clips
// chosen at random at times planned on the game's clock, or the village.
#include <cctype>
#include <initializer_list>
#include <span>
#include <string>

#include "cluster/cluster.h"
#include "garden_pins.h"
#include "garden_stack.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/script_services.h"
#include "sound/sound_manager.h"
#include "stack_movies.h"
#include "stack_utilities.h"
#include "state/game_clock.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"
#include "utilities/random_range.h"

namespace game {
namespace {

constexpr std::int16_t kViewerMovie = 1;
constexpr std::int16_t kIdleClip = 30;
constexpr std::int16_t kVillageMovie = 8;
constexpr std::int16_t kPrisonOffMovie = 5;
constexpr std::int16_t kPrisonShown = 8;
constexpr std::int32_t kViewerPositions = 6;

// Does nothing when there is no cluster or no movie manager.
void HideAllMovies() {
  ACluster* cluster = ACluster::Get();
  if (AMovieManager* movies = cluster != nullptr ? cluster->GetMovies().GetManager() : nullptr) movies->HideAll();
}

// The idle clip's duration's low 16 bits, a tenth of it; 600 for none.
std::int32_t IdleClipWait() {
  AMovie* clip = StackMovie(kIdleClip);
  const std::int32_t duration = clip != nullptr ? (clip->GetDuration() & 0xFFFF) / 10 : 0;
  return duration != 0 ? duration : 600;
}

bool IsOneOf(std::int32_t value, std::initializer_list<std::int32_t> values) {
  for (std::int32_t v : values)
    if (v == value) return true;
  return false;
}

}  // namespace

// Reads the turn's size from the final digit of the hovered hotspot's name and looks the old and
// new positions up in the chosen viewer's time table. It then plays movie 1 between those two
// times, blocking until the end. Returns false after a report when the name has no final digit or
// either time is missing, and false with no report when the movie is missing.
bool Garden::TurnViewer(const char* place, const char* positionVariable, bool left) {
  const AHotspot* hovered = GetCard() != nullptr ? GetCard()->GetHoveredHotspot() : nullptr;
  const char* name = hovered != nullptr ? HotspotName(hovered->GetNameIndex()) : nullptr;
  const std::size_t length = name != nullptr ? std::char_traits<char>::length(name) : 0;
  if (length == 0 || !std::isdigit(static_cast<unsigned char>(name[length - 1]))) {
    ReportError(place, 0, "the hotspot under the pointer names no turn");
    return false;
  }
  StateValue position = Variables().GetValue(positionVariable);
  const std::int32_t from = position.Get();
  // A name ending in '2' with the position at 5 asks for position 7.
  const std::int32_t to = from + (name[length - 1] - '0');
  const std::optional<std::int32_t> start = left ? LeftViewerTime(from) : RightViewerTime(from);
  const std::optional<std::int32_t> end = left ? LeftViewerTime(to) : RightViewerTime(to);
  if (!start || !end) {
    ReportError(place, to, "the turn leaves the viewer's positions");
    return false;
  }
  AMovie* movie = StackMovie(kViewerMovie);
  if (movie == nullptr) return false;
  movie->Open(true);
  movie->Attach();
  // The position is written before playing and wrapped into 0 to 5: that turn stores 1 while the
  // movie runs between the times of 5 and 7.
  position.Set(to % kViewerPositions);
  movie->SetTime(*start);
  movie->SetRange(*start, *end);
  movie->Show();
  StartMovie(movie);
  PlayMovieBlocking(movie, *end, Services(), this);
  movie->Stop();
  HideAllMovies();
  return true;
}

// When gRView is 1 it is reset to 0 first: the card's gScpBtnUp sound plays, the card reopens, and
// the turn waits for that sound to end.
void Garden::RightViewer() {
  StateValue view = Variables().GetValue("gRView");
  if (view.Get() == 1) {
    view.Set(0);
    ACluster* cluster = ACluster::Get();
    ASoundManager* sounds = cluster != nullptr ? cluster->GetSounds().GetManager() : nullptr;
    const std::string sound = CardSoundNameString("gScpBtnUp");
    if (sounds != nullptr && !sound.empty()) sounds->PlayForegroundNamed(sound.c_str(), 255, 1);
    if (ACard* card = GetCard()) card->Open(false);
    WaitForForegroundSound(Services());
  }
  if (!TurnViewer("xgRViewer", "gRViewPos", false)) return;
  if (ACard* card = GetCard()) card->Open(false);
}

// The picture list is the position plus 2, so positions 0 to 5 show lists 2 to 7. VillageOff and
// PrisonOff return to list 1.
void Garden::LeftViewer() {
  if (!TurnViewer("xgLViewer", "gLViewPos", true)) return;
  if (ACard* card = GetCard())
    card->ActivatePlst(static_cast<std::int16_t>(Variables().GetValue("gLViewPos").Get() + 2), false);
}

// gLView is 2 for the village, 1 for the prison and 0 for neither.
void Garden::VillageOn() {
  Variables().GetValue("gLView").Set(2);
  if (ACard* card = GetCard())
    card->ActivatePlst(static_cast<std::int16_t>(Variables().GetValue("gLViewPos").Get() + 2), false);
  if (AMovie* village = StackMovie(kVillageMovie)) village->Hide();
}

void Garden::VillageOff() {
  Variables().GetValue("gLView").Set(0);
  if (ACard* card = GetCard()) card->ActivatePlst(1, false);
  HideAllMovies();
}

void Garden::PrisonOff() {
  Variables().GetValue("gLView").Set(0);
  if (ACard* card = GetCard()) {
    card->ActivatePlst(1, false);
    card->ActivateMlst(kPrisonOffMovie, false);
  }
  AMovie* movie = StackMovie(kPrisonOffMovie);
  PlayMovieToItsEnd(Services(), *this, movie);
  if (movie != nullptr) movie->Hide();
  HideAllMovies();
}

std::int32_t Garden::LissanWait() { return IdleClipWait(); }

// Draws clip 8 to 23 and derives gLissanState from it: 1 for 8, 10, 13, 15 to 18 and 20; 2 for 14,
// 19, 21 and 23; 3 for 9, 11, 12 and 22. Clips 14 and 15 open with movies 6 and 7, the rest with
// 4.
void Garden::PrisonOn() {
  Variables().GetValue("gLView").Set(1);
  const std::int32_t clip = 8 + RandomRange(0, 15);
  std::int16_t opening = 4;
  std::int32_t state = 3;
  if (IsOneOf(clip, {8, 10, 13, 16, 17, 18, 20})) {
    state = 1;
  } else if (IsOneOf(clip, {19, 21, 23})) {
    state = 2;
  } else if (clip == 14) {
    opening = 6;
    state = 2;
  } else if (clip == 15) {
    opening = 7;
    state = 1;
  }
  Variables().GetValue("gLissanState").Set(state);
  ACard* card = GetCard();
  if (card != nullptr) card->ActivateMlst(opening, false);
  PlayMovieToItsEnd(Services(), *this, StackMovie(opening));
  // Clips 8 and 13 to 16 also activate their own movie list and play the idle clip, movie 30,
  // before the prison list shows.
  if (IsOneOf(clip, {8, 13, 14, 15, 16})) {
    if (card != nullptr) card->ActivateMlst(static_cast<std::int16_t>(clip), false);
    AMovie* idle = StackMovie(kIdleClip);
    PlayMovieToItsEnd(Services(), *this, idle);
    if (idle != nullptr) idle->Hide();
  }
  if (card != nullptr) card->ActivatePlst(kPrisonShown, false);
  // With the idle wait at 600, two draws of 1 to 300 plan the first visit 602 to 1200 units ahead.
  const std::int32_t now = GameClockNow(Variables());
  Variables().GetValue("gLissanTime").Set(
      GameTimeAfter(now, LissanWait() + RandomRange(1, 300) + RandomRange(1, 300)));
}

void Garden::DoLissan() {
  // Repeats weight the draw: 19 and 21 each come 2 times in 6.
  static constexpr std::int32_t kCalm[] = {9, 10, 19, 19, 21, 21};
  static constexpr std::int32_t kRestless[] = {18, 20, 22};
  static constexpr std::int32_t kOther[] = {11, 11, 12, 17, 17, 17, 17, 23};
  StateValue state = Variables().GetValue("gLissanState");
  std::span<const std::int32_t> clips = kOther;
  if (state.Get() == 1) clips = kCalm;
  else if (state.Get() == 2) clips = kRestless;
  const std::int32_t clip = clips[static_cast<std::size_t>(RandomRange(0, static_cast<std::int32_t>(clips.size()) - 1))];
  // In state 2 the draw is 18, 20 or 22; a 22 makes the state 3, which sends the next draw to
  // kOther.
  if (IsOneOf(clip, {10, 17, 18, 20})) state.Set(1);
  else if (IsOneOf(clip, {19, 21, 23})) state.Set(2);
  else state.Set(3);
  HideAllMovies();
  if (ACard* card = GetCard()) card->ActivateMlst(static_cast<std::int16_t>(clip), false);
  PlayMovieToItsEnd(Services(), *this, StackMovie(static_cast<std::int16_t>(clip)));
}

// gLissanTime 0 means no visit is planned, so one is planned from now. The clip plays only once
// the clock's own test finds the planned time due and that time differs from now.
void Garden::LissanIdle() {
  StateValue planned = Variables().GetValue("gLissanTime");
  const std::int32_t now = GameClockNow(Variables());
  const std::int32_t wait = LissanWait();
  if (planned.Get() == 0)
    planned.Set(GameTimeAfter(now, wait + 120 + RandomRange(1, 1800) + RandomRange(1, 1800)));
  if (planned.Get() == now || !IsGameTimeDue(planned.Get(), now)) return;
  DoLissan();
  // The next visit is planned from the clock read after the clip, not from the earlier now.
  planned.Set(GameTimeAfter(GameClockNow(Variables()), wait + 120 + RandomRange(1, 1800) + RandomRange(1, 1800)));
}

}  // namespace game

/*
 * Runs the Vashks stack's script commands and its idle routing. Commands() maps each command name
 * the card scripts send to a member or lambda, and the base class's ExternalCommand finds and runs
 * it. The constructor turns five global card IDs into card indices. Idle checks those indices
 * against the current card and queues RunIdle, which sends the player on to another stack.
 * BookClick polls the linking-book movie until one of three things happens: the trap book passes
 * its fatal time and FinishEnding ends the game, a touch in time calls Capture, or the movie runs
 * out. Every method reads and writes shared game variables through Variables().
 */
#include "vashks_stack.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "cluster/cluster.h"
#include "cluster/inventory.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "external_arguments.h"
#include "movies/movie_manager.h"
#include "names/name_compare.h"
#include "parser/command_parser.h"
#include "parser/script_waits.h"
#include "prison_combination.h"
#include "report/game_report.h"
#include "res/res.h"
#include "script/movie_services.h"
#include "script/picture_services.h"
#include "script/script_services.h"
#include "sound/sound_manager.h"
#include "stack_scenes.h"
#include "stack_utilities.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

constexpr std::int16_t kHandCursor = 3000;
constexpr std::int16_t kVashkPages = 13;
// Movie time, in the same units as BookClick's start and end, past which the trap book's movie
// ends the game instead of running on.
constexpr std::int32_t kTrapBookFatalTime = 39650;
// A global card ID: Capture remaps it to this stack's card index before loading it.
constexpr std::int32_t kCageCardId = 10373;
// Milliseconds that the dark picture stays up before the cage scene, passed to the parser's Sleep.
constexpr std::uint32_t kCaughtDarkMs = 12000;
constexpr std::uint32_t kStripShownMs = 2000;
constexpr std::uint32_t kChimeMs = 500;
constexpr std::int16_t kViewTransition = 16;
constexpr std::int16_t kCaughtPicture = 3;
constexpr std::int16_t kCageMovieEntry = 7;
constexpr std::int16_t kStackSound = 0;

// Idle card's global ID, and where it sends the player.
struct IdleRoute {
  std::int32_t cardId;
  std::int16_t stack;
  std::int32_t toCardId;
};
// Entry i pairs with idleCards_[i], and through GetIdleCard with n = i + 1.
constexpr std::array<IdleRoute, Vashks::kIdleCards> kIdleRoutes{{
    {24333, 2, 15456},
    {18186, 7, 86413},
    {23634, 6, 69098},
    {23912, 5, 10439},
    {24137, 4, 18867},
}};

// The final ending's movie and its stop (1/600 s) by Vashk's fate.
struct FinalMovie {
  std::int16_t code;
  std::int32_t stop;
};
FinalMovie FinalMovieFor(std::int32_t vashk) {
  // Only fates 0 and 4 have their own movie; any other value, such as 2, gets movie 3 stopped at
  // 34175.
  if (vashk == 0) return {1, 48910};
  if (vashk == 4) return {2, 22280};
  return {3, 34175};
}

// Null when no cluster exists, so every caller checks the result before using it.
ASoundManager* Sounds() { return ACluster::Get() != nullptr ? ACluster::Get()->GetSounds().GetManager() : nullptr; }

}  // namespace

bool IsTrapBookMovieName(const char* resourceName) {
  // A null name, or one with no underscore, gives null here and so false.
  const char* underscore = resourceName != nullptr ? std::strchr(resourceName, '_') : nullptr;
  // Only the text after the first underscore is compared. "6__ogr_b.mov" compares "_ogr_b.mov" and
  // fails, and "12_OGR_B.MOV" matches because case is ignored.
  return underscore != nullptr && CompareNames(underscore + 1, "ogr_b.mov") == 0;
}

Vashks::Vashks(ScriptServices& services) : VelmorStack(services, "ostak", 1) {
  // Each ID is remapped once, here. An ID this stack lacks becomes -1, which no card index equals,
  // so that route is never taken.
  for (std::size_t i = 0; i < kIdleRoutes.size(); ++i) idleCards_[i] = IdleCardOf(kIdleRoutes[i].cardId);
}

// Compared in this order.
std::span<const StackCommand> Vashks::Commands() const {
  // FindCommand walks this array with CompareNames and the first match wins, so duplicate names
  // would shadow later entries. The array is static, so the returned span stays valid.
  static constexpr StackCommand kCommands[] = {
      {"xoOffice30_CloseBook", RunMember<&Vashks::CloseOfficeBook>},
      {"xoBedroom5_CloseDrawer", RunMember<&Vashks::CloseDrawer>},
      {"xBookClick",
       [](VelmorStack& stack, const ExternalArguments& words) {
         // Four words are needed and the first, the movie code, must be 1 to 0x7FFF; otherwise the
         // command is dropped without a report. The words are passed on in order: movie code,
         // touch window start, window end, book number.
         if (!words.Has(4) || !words.InRange(1, 1, 0x7FFF)) return;
         As<Vashks>(stack).BookClick(words[1], words[2], words[3], words[4]);
       }},
      {"xoSetPrisonCombo", [](VelmorStack& stack, const ExternalArguments&) {
         MakePrisonCombination(As<Vashks>(stack).Variables());
       }},
      {"xgWatch", RunMember<&Vashks::ChimeWatch>},
      {"xoVashkOpenBook", RunMember<&Vashks::ShowVashkPage>},
      {"xoVashkBookPrevPage", [](VelmorStack& stack, const ExternalArguments&) { As<Vashks>(stack).TurnVashkPages(-1); }},
      {"xoVashkBookNextPage", [](VelmorStack& stack, const ExternalArguments&) { As<Vashks>(stack).TurnVashkPages(1); }},
      {"xoRollCreditTime", RunMember<&Vashks::RollCreditTime>},
  };
  return kCommands;
}

void Vashks::Idle() {
  // IdleReachesIdleCard first runs the card's own idle scripts and returns true only when no
  // script is pending and the current card is in this list.
  if (IdleReachesIdleCard({idleCards_[0], idleCards_[1], idleCards_[2], idleCards_[3], idleCards_[4]}))
    RunIdleCommand();
}

void Vashks::RunIdle() {
  const std::int16_t current = CurrentCardIndex();
  // Without a current card the index is -1, so nothing is routed.
  if (current < 1) return;
  for (std::size_t i = 0; i < kIdleRoutes.size(); ++i) {
    if (idleCards_[i] != current) continue;
    // The first matching route is used, and its stack and card come from the same row as the
    // index.
    GoOnToStack(Services(), kIdleRoutes[i].stack, kIdleRoutes[i].toCardId);
    return;
  }
}

void Vashks::EnableHotspot(const char* name, bool enable) {
  // A missing card is reported the same way as a missing hotspot.
  AHotspot* hotspot = GetCard() != nullptr ? GetCard()->FindHotspotByName(name) : nullptr;
  if (hotspot == nullptr) {
    ReportError(name, 0, "the card has no hotspot of that name");
    return;
  }
  if (enable) hotspot->Enable();
  else hotspot->Disable();
}

// ---- The office book and the drawer ----

void Vashks::CloseOfficeBook() {
  // The StateValue is kept so the same variable can be cleared after the movie.
  StateValue open = Variables().GetValue("odeskbook");
  // Runs only while the desk book is open (1). With the book closed the command does nothing, and
  // no movie plays.
  if (open.Get() != 1) return;
  AMovie* movie = StackMovie(1, "xoOffice30_CloseBook");
  if (movie != nullptr) {
    // Rewound so that a second close plays from the first frame.
    movie->SetTime(0);
    movie->Show();
  }
  // The hotspots are switched before the blocking playback, so they are already right while the
  // movie plays.
  EnableHotspot("closeBook", false);
  EnableHotspot("null", false);
  EnableHotspot("openBook", true);
  if (movie != nullptr) PlayMovieBlocking(movie, kPlayWholeMovie, Services(), this);
  // Picture 1 is activated while the movie's last frame is still up; only then is the movie
  // hidden.
  if (ACard* card = GetCard()) card->ActivatePlst(1, false);
  if (movie != nullptr) movie->Hide();
  // The book counts as closed only after its movie has finished.
  open.Set(0);
  CursorSet(kHandCursor);
}

void Vashks::CloseDrawer() {
  AMovie* open = StackMovie(1, "xoBedroom5_CloseDrawer");
  // Movie 1 is the open drawer and movie 2 the closing one. Either may be missing, and each use
  // checks for null.
  AMovie* closing = StackMovie(2, "xoBedroom5_CloseDrawer");
  if (closing != nullptr) {
    closing->SetTime(0);
    closing->Show();
  }
  // The closing movie is shown before the open one is hidden, so one drawer picture is always on
  // screen.
  if (open != nullptr) open->Hide();
  if (closing != nullptr) PlayMovieBlocking(closing, kPlayWholeMovie, Services(), this);
  // Cleared after playback but before the closing movie is hidden.
  Variables().GetValue("oStandDrawer").Set(0);
  if (closing != nullptr) closing->Hide();
  EnableHotspot("closeDrawer", false);
  EnableHotspot("openDrawer", true);
}

// ---- Vashk's book ----

void Vashks::ShowVashkPage() {
  const std::int32_t page = Variables().GetValue("oVashkPage").Get();
  // Valid pages run from 1 to 13. A page of 14, for example, is reported and no picture is
  // activated.
  if (page < 1 || page > kVashkPages) {
    ReportError("xoVashkOpenBook", page, "the book's page is outside the book");
    return;
  }
  // The page number is used directly as the picture-list entry, so page 3 activates entry 3.
  if (ACard* card = GetCard()) card->ActivatePlst(static_cast<std::int16_t>(page), false);
}

void Vashks::TurnVashkPages(std::int16_t step) {
  StateValue page = Variables().GetValue("oVashkPage");
  // The body runs once and then repeats, a page at a time, for as long as the mouse stays pressed.
  for (bool first = true; first || IsMousePressed(); first = false) {
    // Going back stops below page 2 and going forward above page 12, so the page stays within 1 to
    // 13. At page 13, a forward step returns before any sound plays.
    if (step < 0 ? page.Get() < 2 : page.Get() > kVashkPages - 1) return;
    // Sound variant 1 for a backward turn and 0 for a forward one.
    PlayPageTurnSound(Services(), step < 0 ? 1 : 0);
    page.Add(step);
    ShowVashkPage();
  }
}

// ---- The watch ----

void Vashks::ChimeWatch() {
  char order[16];
  // Cast to unsigned 32 bits, which fit in 10 digits. A negative value such as -1 becomes
  // 4294967295, fails the length test and is reported.
  std::snprintf(order, sizeof order, "%lu",
                static_cast<unsigned long>(static_cast<std::uint32_t>(Variables().GetValue("pCorrectOrder").Get())));
  // Only buttons 1 to 3 have a chime: another combination is not one the
  // elevator can take.
  if (std::strlen(order) != 5 || std::strspn(order, "123") != 5) {
    ReportError("xgWatch", Variables().GetValue("pCorrectOrder").Get(), "the combination is not five digits 1 to 3");
    return;
  }
  CursorHide();
  AMovie* movie = StackMovie(1, "xgWatch");
  // The movie is opened before the chimes but is shown and played only after them.
  if (movie != nullptr) movie->Open(true);
  for (int k = 0; k < 5; ++k) {
    char chime[] = "aelev0";
    // Makes "aelev" plus the digit: for the order "31213", k = 0 gives "aelev3".
    chime[5] = order[k];
    const std::string sound = CardSoundNameString(chime);
    // A name the card cannot resolve comes back empty and is skipped, but the pause still follows.
    if (ASoundManager* sounds = Sounds(); sounds != nullptr && !sound.empty())
      sounds->PlayForegroundNamed(sound.c_str(), 255, 0);
    // Five pauses of 500 ms put the watch's movie about 2.5 s after the click.
    Services().Parser().Sleep(kChimeMs);
  }
  if (movie != nullptr) {
    movie->Show();
    PlayMovieBlocking(movie, kPlayWholeMovie, Services(), this);
  }
  CursorShow();
}

// ---- The linking book ----

void Vashks::BookClick(std::int16_t movieCode, std::int32_t start, std::int32_t end, std::int16_t book) {
  char touch[32];
  // Book 2 gives "touchBook2"; the snprintf bound truncates anything longer than the buffer.
  std::snprintf(touch, sizeof touch, "touchBook%d", book);
  const AHotspot* hotspot = GetCard() != nullptr ? GetCard()->FindHotspotByName(touch) : nullptr;
  if (hotspot == nullptr) {
    ReportError("xBookClick", book, "the card has no book to touch of that number");
    return;
  }
  // The rectangle is copied once and every poll tests against this copy.
  const Rect touchRect = hotspot->GetRect();
  CursorShow();
  CursorSet(kHandCursor);
  if (ASoundManager* sounds = Sounds()) sounds->StopBackground(0);
  // Clears any earlier press so that only a press made during the movie can count as a touch.
  ClearMousePressed();

  AMovie* movie = StackMovie(movieCode, "xBookClick");
  if (movie == nullptr) return;
  char name[kResNameBufferSize] = "";
  const ResRef ref = movie->GetCode() >= 0
                         ? resFindById(ResTypeFromText("tMOV"), static_cast<std::uint16_t>(movie->GetCode()), 0)
                         : 0;
  // Any failed lookup, or a negative movie code, leaves the name empty, and an empty name is never
  // the trap book.
  if (ref == 0 || resGetInfo(ref, nullptr, nullptr, name) != 0) name[0] = '\0';
  const bool trapBook = IsTrapBookMovieName(name);
  movie->Open(true);
  // Started here when the card's script has not.
  if (!movie->IsStarted()) {
    movie->Show();
    movie->Play();
  }
  const std::int32_t duration = movie->GetDuration();
  // The loop ends when the movie stops or reaches its duration; then the method returns with no
  // ending.
  while (movie->IsPlaying() && movie->GetTime() < duration) {
    movie->Poll();
    // When WaitTurn fails, the method returns at once, with neither ending.
    if (!WaitTurn()) return;
    CursorSet(kHandCursor);
    const std::int32_t time = movie->GetTime();
    // The trap test comes before the touch test, so once the trap book is past its fatal time no
    // touch is checked.
    if (trapBook && time > kTrapBookFatalTime) {
      FinishEnding(Services(), *this, movie);
      return;
    }
    // With start 1800 and end 7200, a press at 1800 does not count and one at 1801 does, provided
    // the mouse is also inside the book's rectangle.
    if (IsMousePressed() && IsInTouchWindow(time, start, end) && rectContainsPoint(&touchRect, GetMousePoint()) != 0) {
      Capture(movie);
      return;
    }
  }
}

void Vashks::Capture(AMovie* movie) {
  CursorHide();
  // The book's movie is stopped and hidden before the dark picture is drawn.
  movie->Stop(true);
  movie->Hide();
  ADisplay* display = ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr;
  if (display != nullptr) {
    // Updates stay locked while the transition is queued and the dark picture activated, and are
    // unlocked after the sound starts.
    display->LockUpdate();
    display->QueueEffect(kViewTransition, kViewRect);
  }
  if (ACard* card = GetCard()) card->ActivatePlst(kCaughtPicture, false);
  if (ASoundManager* sounds = Sounds()) sounds->PlayForeground(kStackSound, 255, 1);
  if (display != nullptr) display->UnlockUpdate(0);
  Services().Movies().HideAllMovies();
  // The dark picture stays up for 12 s; this call blocks for that time.
  Services().Parser().Sleep(kCaughtDarkMs);

  Variables().GetValue("ocage").Set(1);
  // Fate 4 is the value FinalMovieFor maps to movie 2 at 22280.
  Variables().GetValue("aVashk").Set(4);
  Variables().GetValue("aCageBook").Set(1);
  // A new elevator combination, replacing the one the watch chimed.
  MakePrisonCombination(Variables());

  if (ACard* card = GetCard()) card->ActivateMlst(kCageMovieEntry, false);
  // The cage movie is played to its end before all movies are hidden and the view changes.
  Services().Movies().PlayMovieToEnd(1);
  Services().Movies().HideAllMovies();
  if (display != nullptr) display->QueueEffect(kViewTransition, kViewRect);
  if (ASoundManager* sounds = Sounds()) sounds->PlayForeground(kStackSound, 255, 0);

  // By its index: the card's global ID is remapped first.
  const std::int32_t cage = RemapIDToIndex(kCageCardId);
  // A remapped index outside 1 to 0x7FFF is reported, and the current card stays.
  if (cage < 1 || cage > 0x7FFF) ReportError("xBookClick", kCageCardId, "the stack has no card of that ID");
  else LoadCard(static_cast<std::int16_t>(cage));

  if (AInventory* inventory = ACluster::Get() != nullptr ? ACluster::Get()->GetItemInventory() : nullptr) {
    // The inventory's flag is saved, set to 0 while the strip is shown for 2 s, then restored
    // before the strip is hidden.
    const std::int16_t flag = inventory->GetFlag();
    inventory->SetFlag(0);
    inventory->Show();
    CursorShow();
    Services().Parser().Sleep(kStripShownMs);
    inventory->SetFlag(flag);
    inventory->Hide();
  } else {
    CursorShow();
  }
  // Drops the scripts still queued, so none of them run on the cage card.
  Services().Parser().Abort();
  // Clears the press that caught Vashk so it cannot count again.
  ClearMousePressed();
}

// ---- The final ending ----

void Vashks::RollCreditTime() {
  if (ASoundManager* sounds = Sounds()) sounds->StopBackground(1);
  // The movie and its stop time are chosen from Vashk's fate as it stands now, for example 4 after
  // Capture.
  const FinalMovie ending = FinalMovieFor(Variables().GetValue("aVashk").Get());
  AMovie* movie = StackMovie(ending.code, "xoRollCreditTime");
  if (movie != nullptr) {
    movie->Show();
    // Plays only up to ending.stop, not the whole movie.
    PlayMovieBlocking(movie, ending.stop, Services(), this);
  }
  // The game ends even when the movie could not be found.
  FinishEnding(Services(), *this, movie);
}

}  // namespace game

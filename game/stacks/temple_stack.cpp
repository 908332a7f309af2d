/*
 * The temple stack's behaviour: its external command table, an idle jump from one card to another,
 * the island cover's combination lock, the telescope raised and lowered a step at a time by
 * segments of a movie, and the crevice ending. The free functions hold the pure rules: lock
 * progress, the movie segments and which ending movie to play. Temple's methods read and write
 * game variables such as tCoverCombo and tTelescope and drive movies, sounds and the display
 * around them. The command table also routes the marble puzzle's commands to their members.
 */
#include "temple_stack.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "stack_scenes.h"
#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "cluster/credits.h"
#include "controllers/main_controller.h"
#include "display/display.h"
#include "dome_stacks.h"
#include "external_arguments.h"
#include "messages/message_queue.h"
#include "movies/movie_slot.h"
#include "names/name_compare.h"
#include "os/threads/os_threads.h"
#include "pages/page.h"
#include "parser/script_waits.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "script/picture_services.h"
#include "script/script_services.h"
#include "script/sound_services.h"
#include "stack_media.h"
#include "state/state_mgr.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

constexpr std::int32_t kIdleCardId = 138089;
constexpr std::int32_t kVashkOfficeCardId = 11894;
constexpr std::int16_t kTelescopeValveMovie = 3;
constexpr std::int16_t kLowest = 1;
constexpr std::int16_t kHighest = 5;
constexpr std::array<std::int32_t, 5> kUpTimes{0, 800, 1680, 2560, 3440};
constexpr std::array<std::int32_t, 5> kDownTimes{3440, 2660, 1760, 880, 0};
constexpr std::int32_t kLastUpEnd = 4320;
constexpr std::int32_t kSegmentOverrun = 7;
constexpr std::int16_t kDissolve = 16;
constexpr std::int16_t kDissolveMs = 4000;
constexpr std::uint32_t kBlackHoldMs = 5000;


ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

}  // namespace

// Example: with combination 31425 and progress 2, button 4 matches digits[2] and gives 3. Button 3
// matches only the first digit and restarts at 1. Any other button gives 0.
std::int16_t CoverLockProgress(std::uint32_t combination, std::int32_t progress, std::int16_t button) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(combination));
  const std::size_t length = std::strlen(digits);
  const char pressed = static_cast<char>(button + '0');
  // Past the text's end (a sixth press) nothing matches but the first digit.
  if (progress >= 0 && static_cast<std::size_t>(progress) < length && pressed == digits[progress])
    return static_cast<std::int16_t>(progress + 1);
  return pressed == digits[0] ? 1 : 0;
}

// Valid from 1 to 4. Example: position 2 plays 800 to 1680+7. Position 4's start is the table's
// last entry, so its end is kLastUpEnd: 3440 to 4327.
std::optional<TelescopeSegment> TelescopeUpSegment(std::int32_t position) {
  if (position < kLowest || position >= kHighest) return std::nullopt;
  const auto i = static_cast<std::size_t>(position - 1);
  const std::int32_t start = kUpTimes[i];
  const std::int32_t end = start == kUpTimes.back() ? kLastUpEnd : kUpTimes[i + 1];
  return TelescopeSegment{start, end + kSegmentOverrun};
}

// Valid from 2 to 5, and the movie runs from the lower position's time back to the previous
// entry's. Example: position 3 plays 1760 to 2660+7.
std::optional<TelescopeSegment> TelescopeDownSegment(std::int32_t position) {
  if (position <= kLowest || position > kHighest) return std::nullopt;
  const auto i = static_cast<std::size_t>(position - 1);
  return TelescopeSegment{kDownTimes[i], kDownTimes[i - 1] + kSegmentOverrun};
}

CreviceEnding ChooseCreviceEnding(AStateMgr& variables) {
  // The stop times in ms, handed to the movie in 1/600 s.
  const auto ending = [](std::int16_t entry, std::int32_t ms) { return CreviceEnding{entry, ms * 3 / 5}; };
  if (variables.GetValue("pCage").Get() == 2) return ending(8, 175800);
  if (variables.GetValue("aVashk").Get() == 4) return ending(9, 139000);
  if (variables.GetValue("aCageBook").Get() == 1) return ending(10, 113000);
  return ending(11, 93500);
}

// The marble pictures are loaded once, when the stack is built.
Temple::Temple(ScriptServices& services) : FMDStack(services, kTempleDome), idleCard_(IdleCardOf(kIdleCardId)) {
  marbles_.Load();
}

Temple::~Temple() {
  marbleCarried_ = false;
  // The kept ports are released with the stack.
  FreeMarbleBackgrounds();
}

// Compared in this order; then the dome's names.
std::span<const StackCommand> Temple::Commands() const {
  static constexpr StackCommand kCommands[] = {
      {"xtopenCrevice", RunMember<&Temple::OpenCrevice>},
      {"xtIsland390_CoverCombo",
       [](VelmorStack& stack, const ExternalArguments& words) {
         // The press is dropped unless the argument check on words[1] passes.
         if (words.InRange(1, 1, 5)) As<Temple>(stack).CoverCombo(words[1]);
       }},
      {"xtExterior300_TelescopeUp", RunMember<&Temple::TelescopeUp>},
      {"xtExterior300_TelescopeDown", RunMember<&Temple::TelescopeDown>},
      {"xt7500_checkMarbles", RunMember<&Temple::CheckMarbles>},
      {"xt7600_setupMarbles", RunMember<&Temple::SetupFarView>},
      {"xt7800_setup", RunMember<&Temple::SetupCloseView>},
      {"xtakeit", RunMember<&Temple::TakeMarble>},
      {"xdrawmarbles", RunMember<&Temple::DrawMarbles>},
      {"xtDorrelGivesBooks", RunNothing},
      {"xtBremTakesBook", RunNothing},
      {"xtHideInventory", RunNothing},
  };
  return kCommands;
}

void Temple::Idle() {
  if (IdleReachesIdleCard({idleCard_})) RunIdleCommand();
}

void Temple::RunIdle() {
  // After the wait the card is checked again, because the player may have left it. Only a player
  // still there is sent to the office card.
  if (idleCard_ < 1 || CurrentCardIndex() != idleCard_) return;
  if (!WaitFor(180)) return;
  if (CurrentCardIndex() != idleCard_) return;
  GoStackCommand::ByNumber(1, kVashkOfficeCardId)->Run(Services());
}

// ---- The cover lock ----

void Temple::CoverCombo(std::int16_t button) {
  StateValue progress = Variables().GetValue("tCoverCombo");
  const auto combination = static_cast<std::uint32_t>(Variables().GetValue("tCorrectOrder").Get());
  // Progress lives in the game variable tCorrectOrder's companion tCoverCombo, so it survives
  // between presses.
  progress.Set(CoverLockProgress(combination, progress.Get(), button));
  AHotspot* cover = GetCard() != nullptr ? GetCard()->FindHotspotByName("openCover") : nullptr;
  if (cover == nullptr) {
    ReportError("xtIsland390_CoverCombo", 0, "the card has no hotspot openCover");
    return;
  }
  // The cover opens only at exactly five matched digits. Any other progress disables it again, so
  // a wrong press locks it.
  if (progress.Get() == 5) cover->Enable();
  else cover->Disable();
}

// ---- The telescope ----

bool Temple::TelescopeValveOpen(const char* place) {
  // A closed valve plays the valve movie from its start, hides it and returns false, so the
  // telescope does not move.
  if (Variables().GetValue("tTeleValve").Get() != 1) {
    AMovie* movie = StackMovie(kTelescopeValveMovie, place);
    if (movie != nullptr) {
      movie->SetTime(0);
      ShowAndPlayMovieOnce(Services(), *this, movie);
      movie->Hide();
    }
    return false;
  }
  AMovie* movie = SetUpStackMovie(kTelescopeValveMovie, "Do_xtExterior300_TelescopeUp", "movie==NULL");
  ShowAndPlayMovieOnce(Services(), *this, movie);
  return true;
}

void Temple::PlayTelescopeSegment(std::int16_t movieCode, TelescopeSegment segment) {
  // The sound starts first. The call blocks until the movie reaches the segment's end.
  PlayCardSoundNow(Services(), "tTeleMove", "Temple::PlayTelescopeSegment");
  AMovie* movie = StackMovie(movieCode, "Temple::PlayTelescopeSegment");
  if (movie == nullptr) return;
  movie->Open(true);
  movie->Attach();
  movie->SetTime(segment.start);
  movie->SetRange(segment.start, segment.end);
  movie->SetRate(1.0);
  movie->Show();
  movie->Play();
  PlayMovieBlocking(movie, segment.end, Services(), this);
}

void Temple::TelescopeUp() {
  StateValue position = Variables().GetValue("tTelescope");
  if (position.Get() < kLowest || position.Get() > kHighest) {
    ReportError("xtExterior300_TelescopeUp", position.Get(), "the telescope's position is not 1 to 5");
    return;
  }
  if (!TelescopeValveOpen("xtExterior300_TelescopeUp")) return;
  // The cover's state picks which of two movies shows the motion.
  const std::int16_t movieCode = Variables().GetValue("tTeleCover").Get() == 1 ? 4 : 5;
  const std::optional<TelescopeSegment> segment = TelescopeUpSegment(position.Get());
  // At the top there is no segment, so only the sound plays and the position is unchanged.
  if (!segment) {
    PlayCardSoundNow(Services(), "tTelDnMore", "xtExterior300_TelescopeUp");
    return;
  }
  PlayTelescopeSegment(movieCode, *segment);
  // The position advances only after the segment has played. The movie is then stopped, the card
  // reopened and the movie hidden.
  position.Add(1);
  AMovie* movie = StackMovie(movieCode, "xtExterior300_TelescopeUp");
  if (movie != nullptr) movie->Stop(true);
  if (ACard* card = GetCard()) card->Open(false);
  if (movie != nullptr) movie->Hide();
}

void Temple::TelescopeDown() {
  StateValue position = Variables().GetValue("tTelescope");
  if (position.Get() < kLowest || position.Get() > kHighest) {
    ReportError("xtExterior300_TelescopeDown", position.Get(), "the telescope's position is not 1 to 5");
    return;
  }
  if (!TelescopeValveOpen("xtExterior300_TelescopeDown")) return;
  const bool coverOpen = Variables().GetValue("tTeleCover").Get() == 1;
  const std::int16_t movieCode = coverOpen ? 1 : 2;
  const std::optional<TelescopeSegment> segment = TelescopeDownSegment(position.Get());
  if (!segment) {
    PlayCardSoundNow(Services(), "tTelDnMore", "xtExterior300_TelescopeDown");
    // At the bottom, with the pin set and the cover open, the crevice ending runs and then a
    // new-game request is posted to the controller.
    if (Variables().GetValue("tTelePin").Get() == 1 && coverOpen) {
      OpenCrevice();
      if (gMessageQueue != nullptr)
        gMessageQueue->Post(nullptr, gController, kEventNewGame, 0, 0, Point{0, 0}, 0, 0, kPriorityRequest, 0, 0, 0);
    }
    return;
  }
  PlayTelescopeSegment(movieCode, *segment);
  position.Subtract(1);
  AMovie* movie = StackMovie(movieCode, "xtExterior300_TelescopeDown");
  if (movie != nullptr) movie->Stop(true);
  if (ACard* card = GetCard()) card->Open(false);
  if (movie != nullptr) movie->Hide();
}

// ---- The crevice ending ----

void Temple::OpenCrevice() {
  // Without a card nothing happens. A missing movie-list entry is only reported: the screen still
  // goes black and the credits still run.
  ACard* card = GetCard();
  if (card == nullptr) return;
  const CreviceEnding ending = ChooseCreviceEnding(Variables());
  const MovieEntry* entry = ListEntry(card->GetLists().movies, ending.entry);
  if (entry == nullptr) ReportError("xtopenCrevice", ending.entry, "the card has no movie-list entry of that number");

  Services().Sounds().StopBackground(0);
  osSleep(0);
  AMovie* movie = nullptr;
  if (entry != nullptr) {
    const std::int16_t code = entry->setup.movieCode;
    // The entry is activated first, then its movie is fetched by the entry's code and played up to
    // the ending's stop time.
    card->ActivateMlst(ending.entry, false);
    movie = StackMovie(code, "xtopenCrevice");
    PlayMovieBlocking(movie, ending.stopTime, Services(), this);
    if (movie != nullptr) movie->Hide();
  }

  ADisplay* display = Display();
  const std::int16_t transitionTime = display != nullptr ? display->GetTransitionTime() : 0;
  if (display != nullptr) {
    // Display scripts stay off until the credits are over. The card page is filled black and
    // copied to the buffer page while updates are locked.
    display->SetRunDisplayScripts(0);
    display->LockUpdate();
    display->QueueEffect(kDissolve, kViewRect);
    GfxPort* cardPort = display->GetCardPage() != nullptr ? display->GetCardPage()->GetPort() : nullptr;
    GfxPort* bufferPort = display->GetBufferPage() != nullptr ? display->GetBufferPage()->GetPort() : nullptr;
    if (cardPort != nullptr) {
      FillBlack(cardPort, kViewRect);
      if (bufferPort != nullptr) {
        gfxLockPort(bufferPort);
        gfxCopyBits(bufferPort, cardPort, &kViewRect, &kViewRect, kGfxModeCopy);
        gfxUnlockPort(bufferPort);
      }
      display->MarkDrawn(kViewRect);
    }
    // The dissolve runs on unlocking, so the four-second time must be set before UnlockUpdate and
    // restored after it.
    display->SetTransitionTime(kDissolveMs);
    display->UnlockUpdate(0);
    // The four seconds are the ending's own: the game's transitions keep
    // their time.
    display->SetTransitionTime(transitionTime);
  }

  // RunCredits returns 0 when the credits ran through. Only then is a movie that is still playing
  // run to its end before it is stopped and hidden.
  WaitFor(kBlackHoldMs);
  const std::int16_t aborted = RunCredits(false);
  if (display != nullptr) display->SetRunDisplayScripts(1);
  if (movie != nullptr) {
    if (aborted == 0 && movie->IsPlaying()) PlayMovieBlocking(movie, kPlayWholeMovie, Services(), this);
    movie->Stop(true);
    movie->Hide();
  }
}

}  // namespace game

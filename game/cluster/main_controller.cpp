#include "cluster/main_controller.h"

#include "app/application.h"
#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "contents/archive_sets.h"
#include "cursors/cursor_manager.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "settings/system_info.h"
#include "state/game_changed.h"
#include "utilities/game_media.h"
#include "window/window.h"

namespace game {
namespace {

constexpr char kInitPlace[] = "AMainController::Init";
constexpr std::int16_t kPageDepth = 16;
// The idle pass leaves asynchronous resource reads alone; the budget it
// would give them.
constexpr std::int32_t kResourceBudgetMs = 10;
// How many times one idle pass opens what the scripts wait for and lets
// them go on.
constexpr int kOpenRoundsPerPass = 4;

AMainController* gMainController = nullptr;

void KeepGameChanged(int changed, void* controller) {
  static_cast<AMainController*>(controller)->NoteGameChange(static_cast<std::int16_t>(changed));
}

}  // namespace

AMainController::AMainController(const Rect& frameRect, const Rect& viewRect)
    : frameRect_(frameRect), viewRect_(viewRect) {
  gMainController = this;
  SetGameChangedHook(KeepGameChanged, this);
}

AMainController::~AMainController() {
  SetGameChangedHook(nullptr, nullptr);
  if (gMainController == this) gMainController = nullptr;
}

AMainController* AMainController::Get() { return gMainController; }

std::int16_t AMainController::Init(std::int32_t id) {
  gfxSetReservedColors(1);
  if (TMController::Init(id) != 0) return 1;
  TApplication* application = TApplication::Get();
  window_ = application != nullptr ? application->MakeWindow(0, 0, 1, 1, 1) : nullptr;
  if (window_ == nullptr) {
    ReportError(kInitPlace, 0, "MakeWindow failed");
    return 1;
  }
  return 0;
}

TPage* AMainController::MakeFramePage(bool visible) {
  TPage* page = MakePage(&frameRect_, window_, pageDepth_);
  if (page == nullptr) {
    ReportError(kInitPlace, 0, "MakePage failed");
    return nullptr;
  }
  page->CenterIn(1, 1);
  if (!visible) page->Show(0, 0, 1);
  PortScope port(page->GetPort());
  if (port.Ready()) {
    GfxColor black;
    black.SetRGB(0);
    gfxFillRect(&frameRect_, black, kGfxModeCopy);
  }
  return page;
}

std::int16_t AMainController::InitCluster() {
  pageDepth_ = kPageDepth;
  firstPage_ = MakeFramePage(true);
  if (firstPage_ == nullptr) return 1;
  secondPage_ = MakeFramePage(false);
  if (secondPage_ == nullptr) return 1;
  if (SystemInfo().HasMMX()) {
    thirdPage_ = MakeFramePage(false);
    if (thirdPage_ == nullptr) return 1;
  }
  // The first page is where the game is drawn to the window.
  SetCurrentPage(firstPage_);
  auto* cluster = new (std::nothrow) ACluster(firstPage_, *this);
  if (cluster == nullptr) {
    ReportError(kInitPlace, 0, "new ACluster failed");
    return 1;
  }
  if (cluster->Init(frameRect_, viewRect_) != 0) return 1;
  if (TApplication* application = TApplication::Get()) application->SetResourceService(0, kResourceBudgetMs);
  return zipList_.Init();
}

ACluster* AMainController::GetCluster() const { return ACluster::Get(); }

void AMainController::OnNullEvent() {
  ACluster* cluster = GetCluster();
  // A script that goes on and asks again (a set's sounds, then a movie) is
  // served again; one that never stops asking still lets the loop take its
  // next message.
  for (int round = 0; round < kOpenRoundsPerPass && cluster != nullptr && cluster->OpenWaitedFor(); ++round) osYield();
  // What the threads drew in their turns (a new card's picture) goes on the
  // screen now, not at the loop's next look.
  GdiFlush();
}

void AMainController::PauseMovies() {
  if (GameMedia* media = GetGameMedia()) media->PauseAllMovies();
  moviesPaused_ = 1;
}

void AMainController::ResumeMovies() {
  if (GameMedia* media = GetGameMedia()) media->ResumeAllMovies();
  moviesPaused_ = 0;
}

void AMainController::EnableMovies(bool enable) {
  if (GameMedia* media = GetGameMedia()) media->EnableMovies(enable);
}

std::int16_t AMainController::HandleMessage(TMessage* message) {
  ACluster* cluster = GetCluster();
  switch (message->code) {
    case kEventKeyAuto:
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventKeyRepeat:
      if (cluster != nullptr) cluster->HandleMessage(message);
      return 0;
    case kEventMenuCommand:
      return cluster != nullptr ? cluster->HandleMessage(message) : 1;
    case kEventResume:
      // A disc in use may have been taken out while the game was away.
      if (CheckContentsMedia() == 0) {
        ShutDown();
        return 1;
      }
      if (cluster != nullptr) {
        if (active_ == 0) cluster->GetSounds().SetActive(true);
        // Playback on again before the paused movies are resumed: while it
        // is off a resume does nothing.
        EnableMovies(true);
        if (moviesPaused_ != 0) ResumeMovies();
      }
      active_ = 1;
      return 1;
    case kEventDeactivate:
      if (cluster != nullptr) {
        if (moviesPaused_ == 0) PauseMovies();
        EnableMovies(false);
        if (active_ != 0) cluster->GetSounds().SetActive(false);
      }
      active_ = 0;
      CursorArrow();
      return 1;
    case kEventMenusShown:
      if (active_ != 0 && moviesPaused_ == 0) PauseMovies();
      return 0;
    case kEventMenusHidden:
      if (active_ != 0 && moviesPaused_ != 0) ResumeMovies();
      return 0;
    default:
      return TMController::HandleMessage(message);
  }
}

void AMainController::ShutDown() {
  // Asked first: a player who cancels finds the game as it was.
  if (CanQuit() == 0) return;
  if (ACluster* cluster = GetCluster()) {
    cluster->AbortScripts();
    cluster->UnloadStack(false);
  }
  // What the last card's close scripts changed is no reason to ask again:
  // the player has answered already.
  SetGameChanged(0);
  if (TApplication* application = TApplication::Get()) application->Quit();
}

AStack* AMainController::MakeStack(std::int16_t number) {
  ReportError("AMainController::MakeStack", number, "no stacks by number in the base controller");
  return nullptr;
}

AStack* AMainController::MakeStack(const char*) {
  ReportError("AMainController::MakeStack", 0, "no stacks by name in the base controller");
  return nullptr;
}

const char* AMainController::StackName(std::int16_t) { return nullptr; }

std::int16_t AMainController::StackID(const char*) { return 0; }

void AMainController::DoAfterLoadGame() {}

std::int16_t AMainController::OfferToSaveChanges(std::int16_t) { return kSaveDeclined; }

void AMainController::DetachEntity(TEntity* child) {
  if (child == firstPage_) firstPage_ = nullptr;
  if (child == secondPage_) secondPage_ = nullptr;
  if (child == thirdPage_) thirdPage_ = nullptr;
  TMController::DetachEntity(child);
}

}  // namespace game

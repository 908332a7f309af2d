#include "cluster/cluster.h"

#include "app/application.h"
#include "cluster/cluster_parts.h"
#include "cluster/inventory.h"
#include "cluster/main_controller.h"
#include "display/display.h"
#include "messages/message_queue.h"
#include "movies/movie_manager.h"
#include "movies/movie_settings.h"
#include "os/os.h"
#include "pages/page.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "settings/ini_file.h"
#include "sound/sound_manager.h"
#include "sound/sound_settings.h"
#include "stack/stack.h"
#include "state/state_mgr.h"
#include "timed/timer.h"

namespace game {
namespace {

constexpr char kInitPlace[] = "ACluster::Init";
// The timer posts a message once its due time lies strictly before now, a
// millisecond after its delay: one less keeps the tick 25 ms apart.
constexpr std::uint32_t kTickDelayMs = kGameTickMs - 1;
ACluster* gCluster = nullptr;

}  // namespace

ACluster::ACluster(TEntity* parent, AMainController& controller)
    : TWindowItem(parent, kClusterCommand), controller_(controller), state_(controller.GetZipList()) {
  gCluster = this;
}

ACluster::~ACluster() {
  if (gMessageQueue != nullptr) gMessageQueue->RemoveForTarget(this, kEventGameTick);
  if (gTimer != nullptr) gTimer->RemoveEntity(this);
  // A script still running may be inside a load from the stack's archives
  // or using the console, the strip, the sounds or the movies: it is
  // stopped while all of them are still there.
  AbortScripts();
  console_.reset();
  inventory_.reset();
  UnloadStack(false);
  sounds_.StopAllSounds();
  if (GetGameMedia() == &media_) SetGameMedia(nullptr);
  if (TApplication* application = TApplication::Get()) application->RemoveMouseTracker(this);
  parser_.reset();
  movies_.Stop();
  pictures_.Attach(nullptr);
  display_.reset();
  if (gCluster == this) gCluster = nullptr;
}

ACluster* ACluster::Get() { return gCluster; }

AInventory* ACluster::GetItemInventory() const { return dynamic_cast<AInventory*>(inventory_.get()); }

std::int16_t ACluster::Init(const Rect& frameRect, const Rect& viewRect) {
  const AIniFile settings("velmor.ini");
  if (InitWithBounds(GetParent(), &frameRect, 0) != 0) return 1;
  SetPage(dynamic_cast<TPage*>(GetParent()), 1);
  SetVisible(1);
  // Each manager that is not made fails Init with its own report; those
  // made before it stay.
  display_ =
      MakeClusterPart<ADisplay>(ClusterPart::kDisplay, frameRect, viewRect, controller_.GetWindow(),
                                controller_.GetFirstPage(), controller_.GetSecondPage(), controller_.GetThirdPage());
  if (display_ == nullptr) return InitFailed(0, "Can't create Display");
  display_->SetHooks(this);
  pictures_.Attach(display_.get());
  sounds_.Start(MakeClusterPart<ASoundManager>(ClusterPart::kSound, ReadSoundSettings(settings)));
  if (sounds_.GetManager() == nullptr) return InitFailed(0, "Can't create Sound");
  parser_ = MakeClusterPart<ACommandParser>(ClusterPart::kParser, *this);
  if (parser_ == nullptr) return InitFailed(0, "Can't create command parser");
  if (parser_->GetPendingCount() < 0) return InitFailed(parser_->GetStatus(), "Can't create command parser");
  // A movie layer that does not start fails Init without a report here: the
  // controller's hardware check has told the player already. What another
  // manager's constructor throws goes on to the caller.
  std::unique_ptr<AMovieManager> movies;
  try {
    movies = MakeClusterPart<AMovieManager>(ClusterPart::kMovies, ReadMovieSettings(settings), &movies_);
  } catch (const AMovieManager::tError&) {
    return 1;
  }
  if (movies == nullptr) return InitFailed(0, "Can't create movie manager");
  movies_.Start(std::move(movies), display_.get());
  SetGameMedia(&media_);
  std::unique_ptr<AStateMgr> state = MakeClusterPart<AStateMgr>(ClusterPart::kState);
  if (state == nullptr) return InitFailed(0, "Can't create State manager");
  state_.Replace(std::move(state));
  if (inventory_ == nullptr) {
    std::unique_ptr<AInventory> inventory =
        MakeClusterPart<AInventory>(ClusterPart::kInventory, *this, kInventoryRect, 1);
    if (inventory == nullptr) return InitFailed(0, "Can't create inventory");
    inventory->CreateStrip();
    inventory_ = std::move(inventory);
  }
  if (TApplication* application = TApplication::Get()) application->AddMouseTracker(this);
  if (gTimer == nullptr || gTimer->Schedule(this, kTickDelayMs, kEventGameTick, kEventGameTick, 0, nullptr) != 0)
    return InitFailed(0, "Can't schedule the game's tick");
  movieInterrupt_ = static_cast<std::int16_t>(settings.GetInt("Misc", "MovieInterrupt"));
  return 0;
}

std::int16_t ACluster::InitFailed(std::int32_t code, const char* message) {
  ReportError(kInitPlace, code, message);
  return 1;
}

void ACluster::Tick() {
  ++ticksHandled_;
  // The forced turn comes when the count meets the setting: every n ticks
  // for n >= 1. With none (0) it comes on the first tick and then only when
  // the 16-bit count has come round; the threads still have every idle pass
  // of the run loop.
  if (tickCount_ == movieInterrupt_) {
    osYield();
    tickCount_ = 0;
  }
  tickCount_ = static_cast<std::int16_t>(tickCount_ + 1);
  if (gTimer != nullptr) gTimer->Schedule(this, kTickDelayMs, kEventGameTick, kEventGameTick, 0, nullptr);
  // The movies and sounds are polled last: the stack's idle step sees them
  // as the last tick's poll left them, and what it changed is served in
  // this same tick.
  if (stack_ != nullptr) stack_->Idle();
  if (console_ != nullptr) console_->BlinkCursor();
  MainThreadTurn();
}

void ACluster::MainThreadTurn() {
  movies_.Poll();
  sounds_.Poll();
}

namespace {

bool& OpensOnlyOnTheTick() {
  static bool onlyOnTheTick = false;
  return onlyOnTheTick;
}

}  // namespace

bool ACluster::OpenWaitedFor() {
  if (OpensOnlyOnTheTick()) return false;
  const bool movies = movies_.OpenAllAsked();
  const bool sounds = sounds_.OpenWaitedFor();
  return movies || sounds;
}

namespace test_hooks {

void OpenWaitedForOnlyOnTheTick(bool onlyOnTheTick) { OpensOnlyOnTheTick() = onlyOnTheTick; }

}  // namespace test_hooks

std::int16_t ACluster::ToggleImpatientMode() {
  impatientMode_ = impatientMode_ != 0 ? 0 : 1;
  return impatientMode_;
}

void ACluster::ActivateFirstWater() {
  if (ACard* card = stack_ != nullptr ? stack_->GetCard() : nullptr) card->ActivateFlst(1, false);
}

void ACluster::RunDisplayScripts() {
  ACard* card = stack_ != nullptr ? stack_->GetCard() : nullptr;
  if (card != nullptr) card->RunDisplayScripts();
}

}  // namespace game

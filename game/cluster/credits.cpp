// The credits' run: the pictures, the pages and their waits, the way back.
#include "cluster/credits.h"

#include "cluster/cluster.h"
#include "cluster/credits_scroll.h"
#include "cluster/extras_archive.h"
#include "cluster/picture_show.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "file/file.h"
#include "os/os.h"
#include "parser/script_waits.h"
#include "stack/stack.h"

namespace game {
namespace {

constexpr std::int16_t kCreditsSpeed = 2;

std::int16_t gRunning = 0;
std::int16_t gAbort = 0;

class CreditsRun final : public CreditsPictures {
 public:
  CreditsRun(ACluster& cluster, ResArchive extras) : cluster_(cluster), extras_(extras) {}

  ResRef Find(std::uint16_t id) const override {
    const ResRef ref = resFindById(kPictureType, id, extras_);
    return ref != 0 ? ref : resFindById(kPictureType, id, 0);
  }
  ResRef Background() override {
    if (background_ == 0) background_ = Find(kCreditsBackground);
    return background_;
  }
  bool ShouldStop() const override {
    const AStack* stack = cluster_.GetStack();
    // A script's abort ends them too, like every wait of a script.
    return stack != nullptr && (gAbort != 0 || WaitIsGivenUp() || stack->IsMousePressed() || stack->GetKey() != 0);
  }

  void ShowBackground(ADisplay& display) {
    if (const ResRef background = Background()) ShowPictureInView(display, background, kViewRect, false);
  }
  // 0 after the whole hold, 1 when the picture is missing or the player
  // stopped it.
  std::int16_t ShowPage(ADisplay& display, std::uint16_t id, std::int32_t holdMs) {
    const ResRef page = Find(id);
    if (page == 0) return 1;
    const std::uint32_t start = osGetTime();
    ShowPictureInView(display, page, kCreditsColumn, true);
    // The blend may take the whole hold: the player's button or key is
    // still looked at once after it.
    for (;;) {
      if (ShouldStop()) return 1;
      if (static_cast<std::int32_t>(osGetTime() - start) >= holdMs) return 0;
      osSleep(0);
    }
  }

 private:
  ACluster& cluster_;
  ResArchive extras_;
  ResRef background_ = 0;
};

// The flags of one run, and the cursor hidden for it.
class RunningScope {
 public:
  explicit RunningScope(ACursorManager& cursors) : cursors_(cursors) {
    gRunning = 1;
    gAbort = 0;
    cursors_.Hide();
  }
  ~RunningScope() {
    cursors_.Show();
    gRunning = 0;
    gAbort = 0;
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  ACursorManager& cursors_;
};

}  // namespace

std::int16_t RunCredits(bool returnToCard) {
  ACluster* cluster = ACluster::Get();
  ADisplay* display = cluster != nullptr ? cluster->GetDisplay() : nullptr;
  if (display == nullptr) return 1;
  const RunningScope running(cluster->GetCursorManager());
  std::int16_t result = 1;
  {
    const ExtrasArchive extras;
    if (extras.get() == 0) return 1;
    cluster->Movies().HideAllMovies();
    display->SetRunDisplayScripts(0);
    const TransitionSettingsScope keep(*display);
    display->SetTransitionSpeed(kCreditsSpeed);
    CreditsRun run(*cluster, extras.get());
    run.ShowBackground(*display);
    result = run.ShowPage(*display, kCreditsFirstPage, kCreditsPageHoldMs);
    if (result == 0) {
      run.ShowBackground(*display);
      result = run.ShowPage(*display, kCreditsSecondPage, kCreditsPageHoldMs);
    }
    run.ShowBackground(*display);
    if (result == 0) result = ScrollCredits(*display, run);
    display->SetRunDisplayScripts(1);
  }
  if (returnToCard && cluster->GetStack() != nullptr) ReturnToCurrentCard(*cluster);
  return result;
}

bool IsCreditsRunning() { return gRunning != 0; }

void AbortCredits() { gAbort = 1; }

RunCost CreditsIdleCommand::Run(ScriptServices&) {
  RunCredits(true);
  return RunCost::kMayTakeTime;
}

}  // namespace game

// The main controller's pages and the switch between page controllers.
#include "app/application.h"
#include "controllers/main_controller.h"
#include "controllers/page_controller.h"
#include "pages/page.h"
#include "support/palette_utils.h"
#include "support/report_error.h"
#include "timed/timer.h"
#include "window/window.h"

namespace {

// Pauses the timer for the scope when asked: a switch that ends early,
// whichever way, leaves it running as it found it.
class TimerPause {
 public:
  explicit TimerPause(bool pause) : paused_(pause && gTimer != nullptr) {
    if (paused_) gTimer->Pause();
  }
  ~TimerPause() {
    if (paused_ && gTimer != nullptr) gTimer->Resume();
  }
  TimerPause(const TimerPause&) = delete;
  TimerPause& operator=(const TimerPause&) = delete;

 private:
  bool paused_;
};

// The steps SwitchPController hands to the transitions.
constexpr std::int16_t kSwitchSteps = 2;

}  // namespace

TPage* TMController::MakePage(const Rect* rect, TWindow* window, std::int16_t depth) {
  auto* page = new TPage(this, this);
  if (const std::int16_t code = page->Init(window, rect, depth)) {
    delete page;
    ReportError("TMController", code, 0, "Page initialization error");
    return nullptr;
  }
  currentPage_ = page;
  return page;
}

std::int16_t TMController::RestoreFadePalette() {
  TWindow* window = MainWindow();
  if (window == nullptr) return 1;
  GfxPalette* windowPalette = window->GetPalette();
  CopyPalette(fadePalette_, windowPalette);
  if (windowPalette != nullptr && gfxRealizePalette(windowPalette, 1) == 0xFFFF) {
    ReportError("TMController::HandleMessage", gfxGetError(), 0, "Realize failed");
  }
  return 0;
}

std::int16_t TMController::SwitchPController(TPController* oldController, TPController* newController, TPage* page,
                                             std::int16_t transitionIn, std::int16_t transitionOut) {
  const TimerPause pause(pauseTimer_);
  if (page == nullptr) page = currentPage_;
  // Switching a page controller to itself changes nothing.
  if (oldController != nullptr && oldController == newController) return 0;
  // The one leaving is deleted here; deleting it clears it as current and
  // as pending (DetachEntity), so no later event reaches it.
  if (oldController != nullptr) {
    oldController->TransitionOut(transitionOut, kSwitchSteps);
    delete oldController;
  } else if (RestoreFadePalette() != 0) {
    delete newController;
    return 1;
  }
  if (newController == nullptr) return 0;
  if (newController == pendingPController_) pendingPController_ = nullptr;
  if (page == nullptr) {
    delete newController;
    return 1;
  }
  newController->SetControllerPage(page);
  if (newController->Init(this) != 0) {
    delete newController;
    return 1;
  }
  newController->TransitionIn(transitionIn, kSwitchSteps);
  currentPController_ = newController;
  return 0;
}

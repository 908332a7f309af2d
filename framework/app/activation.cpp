// Suspending and resuming the program as it loses and regains the desktop's
// attention, and the display mode switches around it.
#include "app/application.h"
#include "app/event_codes.h"
#include "audio/audio.h"
#include "controllers/main_controller.h"
#include "gfx/gfx.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "movies/cinevo_list.h"
#include "os/os.h"
#include "support/report_error.h"
#include "support/user_prompts.h"
#include "timed/timer.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/window.h"

void TApplication::FillBlack(HWND window) {
  RECT client{};
  if (!GetClientRect(window, &client)) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
}

LRESULT TApplication::ChangeActivation(HWND window, bool activated, TMessage* record) {
  if (closing_ != 0) return PostInput(*record);
  active_ = activated ? 1 : 0;
  // Only a change of state counts: activated while suspended, or
  // deactivated while running.
  if (activated != (suspended_ != 0)) return PostInput(*record);
  record->code = activated ? kEventActivate : kEventDeactivate;
  if (mainWindow_ != nullptr && controller_ != nullptr) controller_->HandleMessage(record);
  const bool displayChanges = GetStartupOptions().displayChangesAllowed != 0;
  if (displayChanges && (activated || screenSaver_ == 0)) {
    inDisplayChange_ = 1;
    ApplyDisplayMode(activated ? 1 : 0);
    inDisplayChange_ = 0;
  }
  GfxDisplayMode current{};
  gfxGetDisplayMode(&current);
  // Nothing of the old mode's picture stays; in 8-bit modes the window's
  // colours come back with its palette.
  FillBlack(window);
  if (activated && mainWindow_ != nullptr && mainWindow_->GetPalette() != nullptr) {
    gfxRealizePalette(mainWindow_->GetPalette(), 1);
  }
  if (activated) {
    takeWindowRect_ = 1;
    displayPrompt_ = 0;
    std::int16_t answer = MovieList() != nullptr ? MovieList()->HandleMessage(record) : 1;
    if (answer == 1 && mainWindow_ != nullptr) answer = mainWindow_->HandleMessage(record);
    if (answer != 1) {
      // The colour-depth prompt is up: the program stays suspended, its
      // tick and its sound with it, until an activation finds the depth
      // put back.
      record->code = kEventActivate;
      return PostInput(*record);
    }
    if (windowMode_ == 2) ShowWindow(window, SW_SHOWMAXIMIZED);
    Resume();
    record->code = kEventResume;
    return PostInput(*record);
  }
  if (displayChanges) {
    // Whatever the old mode left on the screen is drawn again.
    const RECT screen{0, 0, current.width, current.height};
    InvalidateRect(nullptr, &screen, FALSE);
  }
  displayPrompt_ = 1;
  std::int16_t answer = mainWindow_ != nullptr ? mainWindow_->HandleMessage(record) : 1;
  if (answer == 1 && MovieList() != nullptr) answer = MovieList()->HandleMessage(record);
  if (answer != 1) return answer;
  if (windowMode_ == 2 && screenSaver_ == 0) {
    ShowWindow(window, menuBar_ != nullptr && menuBar_->IsShown() != 0 ? SW_MINIMIZE : SW_SHOWMINIMIZED);
  }
  screenSaver_ = 0;
  Suspend();
  record->code = kEventSuspend;
  if (controller_ != nullptr) controller_->HandleMessage(record);
  return 0;
}

std::int16_t TApplication::Suspend() {
  if (suspended_ != 0) return 1;
  suspended_ = 1;
  if (controller_ != nullptr) controller_->OnSuspend();
  if (gTimer != nullptr) gTimer->Pause();
  if (audioSetActive(0) != 0) {
    ReportError("TApplication::HandleMessage", audioGetError(), 0, "Failed to deactivate audio manager");
    return 1;
  }
  if (TCinevoList* movies = MovieList()) {
    TMessage suspend;
    suspend.code = kEventSuspend;
    movies->HandleMessage(&suspend);
  }
  if (dragCursorCount_ < 0) gfxShowCursor();
  gfxSetCursorId(0);
  osSetActive(0);
  return 0;
}

std::int16_t TApplication::Resume() {
  if (suspended_ == 0) return 1;
  suspended_ = 0;
  // Suspend paused the timer; it runs again whatever fails below, or the
  // game's timed messages would never come due again.
  struct TimerResumer {
    void operator()() {
      if (!resumed && gTimer != nullptr && gTimer->IsPaused()) gTimer->Resume();
      resumed = true;
    }
    ~TimerResumer() { (*this)(); }
    bool resumed = false;
  } resumeTimer;
  osSetActive(1);
  if (dragCursorCount_ < 0) gfxHideCursor();
  // Suspending showed the arrow: the window's own cursor comes back.
  if (mainWindow_ != nullptr) mainWindow_->RestoreCursor();
  const auto width = static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN));
  const auto height = static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN));
  if (width != screenSizeX_ || height != screenSizeY_) {
    screenSizeX_ = width;
    screenSizeY_ = height;
    if (mainWindow_ != nullptr) mainWindow_->CenterOnScreen(1, 1);
  }
  // Back in the foreground the menu bar waits for a gesture again.
  if (menuBar_ != nullptr) menuBar_->SetAutoShow(kEventMouseDown, kEventMouseDown, 6);
  if (audioSetActive(1) != 0) {
    ReportError("TApplication::HandleMessage", audioGetError(), 0, "Failed to activate audio manager");
    return 1;
  }
  resumeTimer();
  // Keys and clicks made while switching back were meant for the desktop.
  FlushInputEvents();
  if (controller_ != nullptr) controller_->OnResume();
  return 0;
}

std::int16_t TApplication::ApplyDisplayMode(std::int16_t wanted) {
  // Nothing to switch is no failure: the caller goes on with the display as
  // it is.
  if (GetStartupOptions().displayChangesAllowed == 0) return 0;
  const GfxDisplayMode mode = wanted != 0 ? wantedMode_ : savedMode_;
  // The best mode the display offers for the demand (the smallest that
  // meets it); a switch is needed only when that is not the mode now. A
  // display that offers no such mode is left as it is: no change was made,
  // and what the program then finds of the display (a depth too low for
  // it) is for its own checks to tell the user.
  GfxDisplayMode best = mode;
  GfxDisplayMode current{};
  gfxGetDisplayMode(&current);
  const std::uint16_t found = gfxCheckDisplayMode(&best, 1);
  const bool needed = found == 1 && (best.width != current.width || best.height != current.height ||
                                     best.colors != current.colors || best.palettized != current.palettized);
  std::int16_t result = found == kGfxFailed ? 1 : 0;
  if (needed) {
    inDisplayChange_ = 1;
    result = gfxSetDisplayMode(&best) == 1 ? 0 : 1;
    inDisplayChange_ = 0;
  }
  screenSizeX_ = static_cast<std::int16_t>(GetSystemMetrics(SM_CXSCREEN));
  screenSizeY_ = static_cast<std::int16_t>(GetSystemMetrics(SM_CYSCREEN));
  return result;
}

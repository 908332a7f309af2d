// The run loop: each pass posts the timed messages that came due, delivers
// every queued message, does the idle work unless suspended, and then takes
// one Win32 message (or, with none waiting, hands the application a Null
// Event), until WM_QUIT. A close asked for by a signal reaches the frame
// window at the start of a pass. When a pass found nothing to do, the loop
// waits in the layer for input or the next due time instead of spinning.
#include <algorithm>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/event_codes.h"
#include "gfx/print/print.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "os/threads/os_yield_at.h"
#include "platform/queue_look.h"
#include "res/res.h"
#include "timed/timer.h"
#include "win/user.h"
#include "window/window.h"

std::int16_t TApplication::Run() {
  while (RunPass() != 0) {
    if (!waitsWhenIdle_) continue;
    if (const std::uint32_t wait = IdleWaitMs(); wait != 0)
      MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
  }
  return 0;
}

std::uint32_t TApplication::IdleWaitMs() {
  if (!lastPassIdle_) return 0;
  if (gMessageQueue != nullptr && gMessageQueue->Count() != 0) return 0;
  // Work the idle pass does on every pass: printing's cancel check, the
  // asynchronous resource reads, a redraw.
  if (printRecord_ != nullptr || resourceService_ == 1) return 0;
  if (mainWindow_ != nullptr && mainWindow_->IsDirty()) return 0;
  if (CloseSignalPending()) return 0;
  std::uint32_t wait = INFINITE;
  if (gTimer != nullptr) {
    if (const std::optional<std::uint32_t> due = gTimer->TimeToNextDue()) wait = std::min(wait, *due);
  }
  if (const std::optional<std::uint32_t> work = osTimeToNextWork(osGetTime())) wait = std::min(wait, *work);
  return wait;
}

std::int16_t TApplication::RunPass() {
  if (mainWindow_ != nullptr) PassCloseSignalTo(mainWindow_->GetWin32Window());
  if (gTimer != nullptr) gTimer->Process();
  if (gMessageQueue != nullptr) gMessageQueue->DispatchAll();
  if (suspended_ == 0) Idle();
  return PumpMessage();
}

std::int16_t TApplication::PumpMessage() {
  MSG message{};
  lastPassIdle_ = false;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return 0;
    // The menu bar's accelerators first: a key that is one becomes its
    // command and nothing more.
    if (menuBar_ != nullptr && mainWindow_ != nullptr && menuBar_->GetAccelerators() != nullptr &&
        TranslateAcceleratorA(mainWindow_->GetWin32Window(), menuBar_->GetAccelerators(), &message) != 0) {
      return 1;
    }
    // Every message is dispatched, menu bar or not: without one the frame
    // window would never hear of input, close requests or paints.
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return 1;
  }
  lastPassIdle_ = true;
  TMessage null;
  null.code = kEventNull;
  nullEventLookMs_ = platformQueueLookTime();
  HandleMessage(&null);
  nullEventLookMs_.reset();
  return 1;
}

void TApplication::Idle() {
  // Not a printer port current: the call answers so and does nothing.
  if (printRecord_ != nullptr) gfxPrintIdle();
  if (resourceService_ == 1) resServiceRequests(resourceBudgetMs_);
  if (mainWindow_ != nullptr && mainWindow_->IsDirty()) {
    mainWindow_->InvalidateRegion(mainWindow_->GetUpdateRegion(), 2);
  }
}

// Where the application sends the engine events that reach it: input to the
// modal entity, the key or menu target or the frame window, updates to the
// frame window, the rest to the controller.
#include <optional>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "os/threads/os_yield_at.h"
#include "pages/port_scope.h"
#include "window/window.h"

namespace {

// A frame-window point into the window port's coordinates, then the
// window's page coordinates.
void ToWindowPage(TWindow* window, Point* point) {
  {
    // The window port is made current only for the global-to-local step; when the scope is not
    // ready that step is skipped and only the window's own page conversion is applied.
    PortScope scope(window->GetPort());
    if (scope.Ready()) gfxGlobalToLocal(point);
  }
  window->GlobalToLocalPoint(point);
}

// A window-page point into the coordinates of the page the entity lies on.
void ToEntityPage(TWindow* window, TEntity* entity, Point* point) {
  // Only window items lie on pages, so any other entity keeps window-page coordinates.
  auto* item = dynamic_cast<TWindowItem*>(entity);
  if (item == nullptr) return;
  // Walks outward from the item's own page, converting at each page, and stops at the frame window
  // or at a page with no parent.
  for (TPage* page = item->GetPage(); page != nullptr && page != window; page = page->GetPage()) {
    page->GlobalToLocalPoint(point);
  }
}

}  // namespace

// Always answers 0, whatever the entity handed the message answers.
std::int16_t TApplication::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseDoubleClick:
      // Clicks with no frame window are dropped; a modal entity takes every click, converted onto
      // its page, so nothing else in the window hears them.
      if (mainWindow_ == nullptr) break;
      ToWindowPage(mainWindow_, &message->point);
      if (modalEntity_ != nullptr) {
        ToEntityPage(mainWindow_, modalEntity_, &message->point);
        modalEntity_->HandleMessage(message);
      } else {
        mainWindow_->HandleMessage(message);
      }
      break;
    case kEventSetCursor:
      if (controller_ != nullptr && gMessageQueue != nullptr) gMessageQueue->Forward(this, controller_, message);
      break;
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventKeyRepeat:
      // Keys go to the modal entity first; with neither a modal entity nor a key target they are
      // dropped.
      if (modalEntity_ != nullptr) {
        modalEntity_->HandleMessage(message);
      } else if (keyTarget_ != nullptr) {
        keyTarget_->HandleMessage(message);
      }
      break;
    case kEventUpdate:
      if (mainWindow_ != nullptr) mainWindow_->Redraw(paintRect_);
      break;
    case kEventMenuCommand: {
      // Starts at 1 so that a quit command reaches the controller even with no menu target; a
      // modal entity takes every menu command, quit included, and the controller is not told.
      std::int16_t answer = 1;
      if (modalEntity_ != nullptr) {
        modalEntity_->HandleMessage(message);
        break;
      }
      if (menuTarget_ != nullptr) answer = menuTarget_->HandleMessage(message);
      // Only a quit the menu target did not take (a non-zero answer) goes on to the controller.
      if (answer != 0 && message->shortParameter == kCommandQuit && controller_ != nullptr &&
          gMessageQueue != nullptr) {
        gMessageQueue->Forward(this, controller_, message);
      }
      break;
    }
    case kEventResume:
    case kEventSuspend:
      if (controller_ != nullptr && gMessageQueue != nullptr) {
        // Reposted to the controller as a new message with the same fields, so it arrives through
        // the queue rather than at once.
        gMessageQueue->Post(this, controller_, message->code, message->parameter, message->shortParameter,
                            message->point, message->modifiers, message->character, message->priority, 0, 0, 0);
      }
      break;
    case kEventQuitApp:
      Quit();
      break;
    case kEventCloseWindow:
      if (mainWindow_ != nullptr && mainWindow_->Hide() != 0) delete mainWindow_;  // clears mainWindow_
      break;
    case kEventNull:
      // The look time is set only by PumpMessage and is taken and cleared here, so a Null Event
      // handed in directly yields without one.
      if (const std::optional<std::uint32_t> lookMs = std::exchange(nullEventLookMs_, std::nullopt)) {
        osYieldAt(*lookMs);
      } else {
        osYield();
      }
      // A non-empty update region is invalidated in place of the controller's turn: on that Null
      // Event the controller hears nothing.
      if (mainWindow_ != nullptr && mainWindow_->GetUpdateRegion() != 0 &&
          rgnIsEmpty(mainWindow_->GetUpdateRegion()) == 0) {
        mainWindow_->InvalidateRegion(mainWindow_->GetUpdateRegion(), 2);
      } else if (controller_ != nullptr) {
        controller_->OnNullEvent();
      }
      break;
    case kEventMouseMoved: {
      if (mouseTrackers_ == nullptr || mouseTrackers_->Count() == 0) break;
      Point inWindow = message->point;
      if (mainWindow_ != nullptr) ToWindowPage(mainWindow_, &inWindow);
      auto pageOf = [](TEntity* entity) {
        auto* item = dynamic_cast<TWindowItem*>(entity);
        return item != nullptr ? item->GetPage() : nullptr;
      };
      // A tracker may stop tracking while it handles the move: the list is
      // walked from a copy.
      std::vector<TEntity*> trackers;
      for (std::uint32_t i = 0; i < mouseTrackers_->Count(); ++i) {
        trackers.push_back(ListPointer<TEntity>(mouseTrackers_->GetAt(i)));
      }
      for (TEntity* tracker : trackers) {
        // Checked again because a tracker handled earlier may have stopped this one tracking.
        if (!IsMouseTracker(tracker)) continue;
        // With a modal entity, only trackers on its page hear moves; two entities without a page
        // count as on the same one.
        if (modalEntity_ != nullptr && pageOf(tracker) != pageOf(modalEntity_)) continue;
        // Reset for each tracker, since the previous tracker's page conversion changed the point.
        message->point = inWindow;
        if (mainWindow_ != nullptr) ToEntityPage(mainWindow_, tracker, &message->point);
        tracker->HandleMessage(message);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// Where the application sends the engine events that reach it: input to the
// modal entity, the key or menu target or the frame window, updates to the
// frame window, the rest to the controller.
#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "window/window.h"

std::int16_t TApplication::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseDoubleClick:
      if (mainWindow_ == nullptr) break;
      if (modalEntity_ != nullptr) {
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
      std::int16_t answer = 1;
      if (modalEntity_ != nullptr) {
        modalEntity_->HandleMessage(message);
        break;
      }
      if (menuTarget_ != nullptr) answer = menuTarget_->HandleMessage(message);
      if (answer != 0 && message->shortParameter == kCommandQuit && controller_ != nullptr &&
          gMessageQueue != nullptr) {
        gMessageQueue->Forward(this, controller_, message);
      }
      break;
    }
    case kEventResume:
    case kEventSuspend:
      if (controller_ != nullptr && gMessageQueue != nullptr) {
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
      osYield();
      if (mainWindow_ != nullptr && mainWindow_->IsDirty()) {
        mainWindow_->Redraw(paintRect_);
      } else if (controller_ != nullptr) {
        controller_->OnNullEvent();
      }
      break;
    case kEventMouseMoved:
      if (mouseTrackers_ == nullptr) break;
      for (std::uint32_t i = 0; i < mouseTrackers_->Count(); ++i) {
        TEntity* tracker = ListPointer<TEntity>(mouseTrackers_->GetAt(i));
        if (modalEntity_ == nullptr || tracker == modalEntity_) tracker->HandleMessage(message);
      }
      break;
    default:
      break;
  }
  return 0;
}

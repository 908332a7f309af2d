// Mouse clicks in the window go to the item under the pointer (or to the
// item that captured the next click), in the coordinates of its page.
#include "app/event_codes.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "window/window.h"

// Walks up from the item's page to this window, each page taking the point into its own
// coordinates, so nested pages add their offsets.
void TWindow::ToItemPage(TMessage* message, TWindowItem* item) {
  for (TPage* page = item->GetPage(); page != nullptr && page != this; page = page->GetPage()) {
    page->GlobalToLocalPoint(&message->point);
  }
}

std::int16_t TWindow::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMouseDown:
      // A captured item gets this mouse-down whatever lies under the pointer. Clearing the capture
      // first makes it last one click, and making the item the pressed one sends it the mouse-up
      // too.
      if (capturedItem_ != nullptr) {
        TWindowItem* captured = capturedItem_;
        capturedItem_ = nullptr;
        pressedItem_ = captured;
        ToItemPage(message, captured);
        captured->HandleMessage(message);
        return 1;
      }
      // The hit item is remembered as pressed even when it has no page, but it is then not told.
      pressedItem_ = dynamic_cast<TWindowItem*>(HitTest(&message->point));
      if (pressedItem_ != nullptr && pressedItem_->GetPage() != nullptr) {
        ToItemPage(message, pressedItem_);
        pressedItem_->HandleMessage(message);
      }
      return 1;
    case kEventMouseUp:
      if (pressedItem_ != nullptr && pressedItem_->GetPage() != nullptr) {
        ToItemPage(message, pressedItem_);
        pressedItem_->HandleMessage(message);
      }
      return 1;
    case kEventMouseDoubleClick:
      if (pressedItem_ != nullptr) {
        // The double click goes to the last pressed item with its id, and its point is left in
        // window coordinates.
        message->shortParameter = static_cast<std::int16_t>(pressedItem_->GetId());
        pressedItem_->HandleMessage(message);
      }
      return 1;
    case kEventResume:
    case kEventSuspend:
    case kEventDeactivate:
      return 1;
    case kEventActivate:
      if (visibleList_ != nullptr) {
        // Only the last page in the visible list is told, and its answer is returned.
        for (std::uint32_t i = visibleList_->Count(); i-- > 0;) {
          if (auto* page = dynamic_cast<TPage*>(ListPointer<TWindowItem>(visibleList_->GetAt(i)))) {
            return page->HandleMessage(message);
          }
        }
      }
      return 1;
    default:
      return TPage::HandleMessage(message);
  }
}

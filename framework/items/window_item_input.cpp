// What a window item does with the mouse: clicks become command messages to
// its parent, and a dragged item follows the pointer within its drag limit.
#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "items/window_item.h"
#include "messages/message_queue.h"
#include "pages/page.h"
#include "win/user.h"
#include "window/window.h"

namespace {

// Codes beyond event_codes.h: a parent gets kEventItemClicked for a click and kEventDragFinished
// when a tracked drag ends, each with the item's command id as its short parameter.
constexpr std::int16_t kEventMouseDrag = 106;
constexpr std::int16_t kEventDragFinished = 141;
constexpr std::int16_t kEventItemClicked = 158;

}  // namespace

// With no message queue or no parent, the post is dropped and the caller is not told.
void TWindowItem::PostToParent(const TMessage* message, std::int16_t code, TEntity* sender,
                               std::int16_t shortParameter) {
  if (gMessageQueue == nullptr || parent_ == nullptr) return;
  gMessageQueue->Post(sender, parent_, code, 0, shortParameter, message->point, message->modifiers, 0, kPriorityItem,
                      0, 0, 0);
}

// Command messages carry commandId_, while presses and releases passed on raw carry ownId, the
// entity id cut to 16 bits. Every case returns 1 except a forwarded code, which returns what
// Forward gives.
std::int16_t TWindowItem::HandleMessage(TMessage* message) {
  const auto ownId = static_cast<std::int16_t>(id_);
  switch (message->code) {
    case kEventMouseDown:
      // A draggable item that is tracking the mouse ends its drag on a press and sends no click,
      // because the two branches exclude each other.
      if ((flags_ & kEntityDraggable) != 0 && IsMouseTracker()) {
        SetMouseTracking(nullptr);
        PostToParent(message, kEventDragFinished, this, commandId_);
      } else if ((flags_ & kEntityClickOnPress) != 0) {
        PostToParent(message, kEventItemClicked, this, commandId_);
      }
      if ((flags_ & kEntityPassMouseUp) != 0) PostToParent(message, kEventMouseDown, this, ownId);
      return 1;
    case kEventMouseUp:
      if ((flags_ & kEntityMouseUp) != 0 && IsMouseTracker()) {
        SetMouseTracking(nullptr);
        PostToParent(message, kEventDragFinished, this, commandId_);
      } else if ((flags_ & kEntityClickOnRelease) != 0) {
        PostToParent(message, kEventItemClicked, this, commandId_);
      }
      if ((flags_ & kEntityPassMouseUp) != 0) PostToParent(message, kEventMouseUp, this, ownId);
      return 1;
    case kEventSetCursor:
    case kEventResume:
    case kEventSuspend:
      return 1;
    case kEventMouseDrag:
    case kEventMouseMoved:
      FollowPointer(message);
      return 1;
    case kEventUpdate:
      InvalidateRect(&bounds_, 1);
      return 1;
    // A drag end posted by a child stops this item's tracking too. It then climbs on with the
    // child as sender and the child's short parameter unchanged.
    case kEventDragFinished:
      SetMouseTracking(nullptr);
      PostToParent(message, kEventDragFinished, message->sender, message->shortParameter);
      return 1;
    default:
      if (gMessageQueue == nullptr || parent_ == nullptr) return 1;
      return gMessageQueue->Forward(message->sender, parent_, message);
  }
}

// The item's top left is the pointer minus grabOffset_, so a pointer at (50, 40) with a grab of
// (5, 5) puts it at (45, 35). An empty drag limit lets it go anywhere and draws it at once.
void TWindowItem::FollowPointer(const TMessage* message) {
  const auto x = static_cast<std::int16_t>(message->point.x - grabOffset_.x);
  const auto y = static_cast<std::int16_t>(message->point.y - grabOffset_.y);
  if (rectIsEmpty(&dragLimit_) != 0) {
    MoveTo(x, y, 1, 2);
    return;
  }
  TApplication* application = TApplication::Get();
  // The test is on the pointer, not on the item's bounds. Inside, the cursor is hidden. An item
  // already showing is redrawn at once, while one coming back in is moved with mode 1 and then
  // shown at once with its children.
  if (rectContainsPoint(&dragLimit_, message->point) != 0) {
    gfxSetCursorLevel(-1);
    if (application != nullptr) application->SetDragCursorCount(-1);
    if (dragMode_ != 0) {
      MoveTo(x, y, 1, 2);
    } else {
      MoveTo(x, y, 1, 1);
      Show(1, 2, 1);
      dragMode_ = 1;
    }
  } else if (dragMode_ != 0) {
    // Outside the limit the item hides and the pointer shows instead.
    gfxShowCursor();
    if (application != nullptr) application->SetDragCursorCount(application->GetDragCursorCount() + 1);
    Show(0, 2, 1);
    dragMode_ = 0;
  }
}

// Without a main window or an application nothing happens, neither a start nor an end.
void TWindowItem::BeginDrag(std::int16_t start, const Rect* limit, const Point* grabPoint, std::int16_t dragDepth,
                            const Point* pointer) {
  TWindow* window = MainWindow();
  TApplication* application = TApplication::Get();
  if (window == nullptr || application == nullptr) return;
  if (start == 0) {
    // The flags saved at the start come back only if this item started a drag; the three tracking
    // bits are cleared either way.
    if (dragStarted_) flags_ = flagsBeforeDrag_;
    dragStarted_ = false;
    flags_ &= ~(kEntityNotClickable | kEntityMouseUp | kEntityMouseTracking);
    application->RemoveMouseTracker(this);
    if (dragMode_ != 0) {
      gfxShowCursor();
      application->SetDragCursorCount(application->GetDragCursorCount() + 1);
      Show(0, 1, 1);
    }
    RestoreDepth(2, 1);
    dragMode_ = 0;
    dragLimit_ = Rect{0, 0, 0, 0};
    return;
  }
  flagsBeforeDrag_ = flags_;
  dragStarted_ = true;
  // The flags were saved just above so that the end can give them back. Not-clickable makes hit
  // tests pass the item over while it is carried.
  ChangeFlags(kEntityMouseTracking | kEntityNotClickable, kEntityMouseUp);
  application->AddMouseTracker(this);
  // The move limit is emptied so MoveTo can follow the pointer anywhere, and dragLimit_ does the
  // bounding instead.
  limit_ = Rect{0, 0, 0, 0};
  // Without a limit, the page's bounds are moved to the origin: a page at {100, 50, 300, 150}
  // gives {0, 0, 200, 100}. With neither a limit nor a page, the old drag limit stays.
  if (limit != nullptr) {
    dragLimit_ = *limit;
  } else if (page_ != nullptr) {
    dragLimit_ = *page_->GetBounds();
    rectOffset(&dragLimit_, static_cast<std::int16_t>(-dragLimit_.left), static_cast<std::int16_t>(-dragLimit_.top));
  }
  // Where the pointer is now, in the coordinates of the page the
  // controller shows.
  Point at{0, 0};
  if (GfxPort* port = window->GetPort(); port != nullptr && gfxLockPort(port) == 0) {
    GfxPort* previous = gfxSetPort(port);
    // A screen point: into the frame window, then into its port (the
    // picture in the middle of the window).
    gfxGetMouse(&at);
    POINT client{at.x, at.y};
    ScreenToClient(window->GetWin32Window(), &client);
    at = Point{static_cast<std::int16_t>(client.x), static_cast<std::int16_t>(client.y)};
    gfxGlobalToLocal(&at);
    if (previous != kGfxPortFailed) gfxSetPort(previous);
    gfxUnlockPort(port);
  }
  window->GlobalToLocalPoint(&at);
  TMController* controller = application->GetController();
  if (controller != nullptr && controller->GetCurrentPage() != nullptr && controller->GetCurrentPage() != window) {
    controller->GetCurrentPage()->GlobalToLocalPoint(&at);
  }
  MoveTo(at.x, at.y, 0, 1);
  if (grabPoint != nullptr) {
    dragPointer_ = *grabPoint;
    SetPosition(static_cast<std::int16_t>(-grabPoint->x), static_cast<std::int16_t>(-grabPoint->y));
  }
  // No pointer counts as inside. Outside the limit the item starts hidden with dragMode_ 0, and
  // FollowPointer shows it when the pointer comes in.
  if (pointer == nullptr || rectContainsPoint(&dragLimit_, *pointer) != 0) {
    gfxSetCursorLevel(-1);
    application->SetDragCursorCount(-1);
    Show(1, 1, 1);
    dragMode_ = 1;
  } else {
    dragMode_ = 0;
  }
  // Depth is set last: a dragDepth of 5 puts the item in front of items at the default depth of
  // 100.
  SetDepth(dragDepth, 1, 1);
}

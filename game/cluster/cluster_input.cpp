// The cluster's share of the view's input: the console's key sequence and
// keys, the pointer's cursor outside the view, the inventory strip's first
// look, and the stack.
#include "app/application.h"
#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "cluster/credits.h"
#include "display/display.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "os/input/key_event.h"
#include "parser/command_parser.h"
#include "stack/stack.h"

namespace game {
namespace {

constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kTabKey = 9;

bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

TMenuBar* ACluster::MenuBar() const {
  const TApplication* application = TApplication::Get();
  return application != nullptr ? application->GetMenuBar() : nullptr;
}

std::int16_t ACluster::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventGameTick:
      Tick();
      return 0;
    case kEventKeyDown:
      if (message->virtualKey == kEnterKey) keyDetector_.Reset();
      else keyDetector_.Feed(message->character);
      if (keyDetector_.Matches()) consoleEnabled_ = !consoleEnabled_;
      [[fallthrough]];
    case kEventKeyRepeat:
      if (consoleEnabled_ && ConsoleKey(message) == 0) return 0;
      return RouteInput(message);
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseDoubleClick:
    case kEventKeyUp:
    case kEventMouseMoved:
      return RouteInput(message);
    case kEventMenuCommand:
      if (stack_ != nullptr) stack_->HandleMessage(message);
      return 0;
    default:
      return TWindowItem::HandleMessage(message);
  }
}

std::int16_t ACluster::RouteInput(TMessage* message) {
  if (message->code == kEventMouseMoved) {
    mousePoint_ = message->point;
    TrackPointer(message->point);
  }
  if (inventory_ != nullptr && inventory_->HandleEvent(message) == 0) return 0;
  if (const TMenuBar* menuBar = MenuBar(); menuBar != nullptr && menuBar->IsShown() != 0) return 0;
  if (stack_ == nullptr) return 0;
  // The credits look at the button and the key only between their blends,
  // each of which may take a page's whole hold: a press let go again
  // meanwhile would be lost, so it ends them here.
  if (IsCreditsRunning() &&
      (message->code == kEventMouseDown || message->code == kEventMouseDoubleClick || message->code == kEventKeyDown))
    AbortCredits();
  stack_->HandleMessage(message);
  return 0;
}

void ACluster::TrackPointer(Point point) {
  const Rect view = display_ != nullptr ? display_->GetViewRect() : kViewRect;
  if (!Contains(view, point)) {
    cursors_.SetPointerOutside(true);
    CursorArrow();
    return;
  }
  const TMenuBar* menuBar = MenuBar();
  const bool menuShown = menuBar != nullptr && menuBar->IsShown() != 0;
  if (!menuShown && cursors_.IsPointerOutside()) {
    cursors_.SetPointerOutside(false);
    CursorClear();
  }
}

void ACluster::OpenConsole() {
  console_.reset();
  console_ = std::make_unique<AConsole>(*this);
}

void ACluster::CloseConsole() { console_.reset(); }

std::int16_t ACluster::ConsoleKey(TMessage* message) {
  if (message->modifiers == kKeyModCtrl && message->virtualKey == kTabKey) OpenConsole();
  if (console_ == nullptr) return 1;
  // A line entered while scripts run would act on a card about to change.
  if (message->virtualKey == kEnterKey && parser_ != nullptr && parser_->GetPendingCount() != 0) return 0;
  if (console_->HandleKey(*message) != 0) CloseConsole();
  return 0;
}

}  // namespace game

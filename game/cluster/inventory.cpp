/*
 * AInventory filters the frame's mouse messages for the item strip before the stack sees them.
 * HandleEvent lets a message through (returns 1) unless the parser is idle, "aInventory" is set,
 * the inventory is enabled and "tCage" is set and non-zero. It then sends clicks to HandleClick
 * and uses pointer moves to show or hide the strip. shown_ and openItem_ carry the state between
 * calls. strip_ exists only between CreateStrip and Reset, and every use of it checks for null.
 */
#include "cluster/inventory.h"

#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "display/display.h"
#include "messages/message_queue.h"
#include "parser/command_parser.h"
#include "stack/stack.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// Half-open: the right and bottom edges are outside, so a rect 0..640 holds x = 639 but not x =
// 640.
bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

AInventory::AInventory(ACluster& cluster, const Rect& stripRect, std::int16_t autoHide)
    : cluster_(cluster), autoHide_(autoHide), stripRect_(stripRect) {}

AInventory::~AInventory() = default;

void AInventory::CreateStrip() {
  strip_ = std::make_unique<AItemStrip>(cluster_, stripRect_);
  strip_->Load();
}

void AInventory::Reset() {
  strip_.reset();
  openItem_ = 0;
  shown_ = 0;
}

std::int16_t AInventory::HandleEvent(TMessage* message) {
  const ACommandParser* parser = cluster_.GetParser();
  AStateMgr* state = cluster_.GetStateMgr();
  // While the parser still has commands pending, such as an item's jump, every message passes on
  // to the stack.
  if (parser == nullptr || parser->GetPendingCount() != 0 || state == nullptr) return 1;
  const StateValue usable = state->GetValue("aInventory");
  if (usable.IsUnset()) return 1;
  const StateValue cage = state->GetValue("tCage");
  if (enabled_ == 0 || cage.IsUnset() || cage.Get() == 0) return 1;
  switch (message->code) {
    case kEventMouseDown:
    case kEventMouseDoubleClick:
      return HandleClick(message->point);
    case kEventMouseMoved:
      if (usable.Get() == 0) return 1;
      // Only a move that changes the shown state is taken (0); any other move passes on.
      if (message->point.y < stripRect_.top && shown_ != 0 && autoHide_ != 0) {
        Hide();
        return 0;
      }
      if (message->point.y >= stripRect_.top && shown_ == 0) {
        Show();
        return 0;
      }
      return 1;
    default:
      return 1;
  }
}

std::int16_t AInventory::HandleClick(Point point) {
  const ADisplay* display = cluster_.GetDisplay();
  AStateMgr* state = cluster_.GetStateMgr();
  if (display == nullptr || state == nullptr) return 1;
  // The whole frame, the strip included: the view alone would never hold a
  // click on an item.
  const Rect& frame = display->GetDisplayRect();
  const bool inside = Contains(frame, point);
  const StateValue usable = state->GetValue("aInventory");
  // With the strip usable and no item open, a click outside the frame is not the strip's.
  if (usable.Get() == 1 && openItem_ == 0 && !inside) return 1;
  if (!usable.IsUnset() && usable.Get() == 0 && openItem_ != 0) {
    // With the frame's bottom at 480, a click at y 440 or lower closes the view; one at y 439 goes
    // to the item's card.
    if (point.y < frame.bottom - kItemCloseBand) return 1;  // the item's card takes it
    cluster_.GetDisplay()->SetRunDisplayScripts(0);
    CloseItem();
    cluster_.GetDisplay()->SetRunDisplayScripts(1);
    return 0;
  }
  if (shown_ == 0 || !inside || strip_ == nullptr) return 1;
  // HitTest also starts the jump when it hits, so openItem_ becomes 1 or 0.
  openItem_ = strip_->HitTest(point) ? 1 : 0;
  if (openItem_ != 0) {
    Hide();
    // Setting 0 here is what lets the next click in the bottom band close the item's view.
    state->GetValue("aInventory").Set(0);
  }
  return openItem_;
}

// Jumps back, makes the strip usable again, and redraws it at once if the pointer already rests
// inside it.
void AInventory::CloseItem() {
  if (strip_ != nullptr) strip_->ReturnFromItem();
  if (AStateMgr* state = cluster_.GetStateMgr()) state->GetValue("aInventory").Set(1);
  const AStack* stack = cluster_.GetStack();
  if (stack != nullptr && Contains(stripRect_, stack->GetMousePoint())) Show();
  openItem_ = 0;
}

void AInventory::Show() {
  if (strip_ != nullptr) strip_->Draw();
  shown_ = 1;
}

void AInventory::Hide() {
  if (strip_ != nullptr) strip_->Blank();
  shown_ = 0;
}

}  // namespace game

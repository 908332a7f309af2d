#include "stack/stack.h"

#include <algorithm>

#include "app/event_codes.h"
#include "carddata/resource_bytes.h"
#include "contents/archive_sets.h"
#include "messages/message_queue.h"
#include "names/name_compare.h"
#include "os/os.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "state/state_mgr.h"

namespace game {
namespace {

constexpr std::uint32_t kDebugOverlayPeriodMs = 500;
bool gDebugInfo = false;
bool gShowHotspots = false;
bool gAutoSave = false;

}  // namespace

bool GetDebugInfoEnabled() { return gDebugInfo; }
void SetDebugInfoEnabled(bool on) { gDebugInfo = on; }
bool GetShowHotspots() { return gShowHotspots; }
void SetShowHotspots(bool on) { gShowHotspots = on; }
bool GetAutoSaveEnabled() { return gAutoSave; }
void SetAutoSaveEnabled(bool on) { gAutoSave = on; }

AStack::AStack(ScriptServices& services, const char* name, std::int16_t stackId)
    : services_(services), name_(name != nullptr ? name : "") {
  if (OpenArchiveSet(name_.c_str()) != 0) throw kArchiveSetNotOpened;
  if (stackId != 0) services_.State().Variables().GetValue("CurrentStackID").Set(stackId);
  ReadRemap();
  for (int id = 1; id <= 5; ++id) names_[id - 1].Load(static_cast<std::uint16_t>(id), true);
  mousePoint_ = services_.Navigation().CurrentMousePoint();
}

AStack::~AStack() {
  // The card's close scripts still see the stack, but no longer the card:
  // reset() empties the member before it deletes the card.
  card_.reset();
  retired_.clear();
  CloseArchiveSet(name_.c_str());
}

void AStack::ReadRemap() {
  std::vector<std::uint8_t> bytes;
  if (LoadResourceBytes(ResTypeFromText("RMAP"), 1, &bytes) != ResourceLookup::kFound) {
    ReportError("GetIDRemap", 0, "Can't find RMAP resources.");
    return;
  }
  if (ReadResult read = remap_.Read(bytes); !read) ReportError("GetIDRemap", 0, read.error().c_str());
}

std::int16_t AStack::Find(NameListKind kind, const char* name) const {
  return name != nullptr ? Names(kind).Find(name) : -1;
}

void AStack::RetireCard() {
  if (card_ == nullptr) return;
  if (!card_->IsOpening()) {
    // The old card's close scripts run while the stack has no card (reset()
    // empties the member first).
    card_.reset();
    return;
  }
  // Its load scripts went to another card: it closes now, before that card
  // opens, and goes once its own opening has returned.
  ACard* closing = card_.get();
  closing->MarkReplaced();
  retired_.push_back(std::move(card_));
  closing->Close();
}

void AStack::FreeRetiredCards() {
  // Each one's close scripts may load a card again, which may retire more.
  while (!retired_.empty()) {
    auto done = std::find_if(retired_.begin(), retired_.end(), [](const auto& card) { return !card->IsOpening(); });
    if (done == retired_.end()) return;
    std::unique_ptr<ACard> card = std::move(*done);
    retired_.erase(done);
    card.reset();
  }
}

void AStack::RefreshCard() {
  if (card_ == nullptr) return;
  card_->Open(false);
  FreeRetiredCards();
}

std::int16_t AStack::LoadCard(std::int16_t cardIndex) {
  heldInput_.clear();
  RetireCard();
  if (cardIndex == 0) return 0;
  std::unique_ptr<ACard> card = ACard::Load(services_, cardIndex);
  if (card == nullptr) {
    ReportError("AStack::LoadCard", cardIndex, "Something bad happened while creating the card");
    return 1;
  }
  // A close script of the old card may have loaded a card meanwhile; the
  // card asked for last wins, and the other goes as cards go.
  RetireCard();
  card_ = std::move(card);
  const std::int16_t result = card_->Open(true);
  stepState_ = kStepCardLoaded;
  FreeRetiredCards();
  return result;
}

void AStack::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) {
  // The one external command every stack knows: the ambient sprites, of
  // the kind of its first argument, up to its second's number. The words
  // are the external's own argument count, then its arguments.
  const char* name = ExternalName(nameIndex);
  if (name == nullptr || CompareNames(name, "xFlies") != 0) return;
  if (arguments == nullptr || argumentCount < 3 || arguments[0] < 2) {
    ReportError("AStack::ExternalCommand", argumentCount, "xFlies takes a kind and a count");
    return;
  }
  services_.Pictures().MakeEverglades(arguments[1] != 0 ? 1 : 0, arguments[2]);
}

bool AStack::CanStartScripts() const { return card_ != nullptr && services_.Parser().GetPendingCount() == 0; }

bool AStack::TickScriptsPending() const {
  return card_ != nullptr && tickListPosted_ && services_.Parser().GetPendingCount() != 0;
}

void AStack::Post(const ACommandList& list) {
  if (list.Count() == 0) return;
  tickListPosted_ = false;
  services_.Cursors().CursorClear();
  services_.Parser().Run(list, true);
}

void AStack::MouseDown(Point point) {
  mousePressed_ = true;
  mousePoint_ = point;
  mouseDownPoint_ = point;
  if (CanStartScripts()) PostHeldInput();  // what came first goes first
  if (!CanStartScripts()) {
    if (TickScriptsPending()) Hold(true, point);
    return;
  }
  Post(card_->GetMouseDownScripts(point));
  clickPoint_ = mouseDownPoint_;
}

void AStack::MouseUp(Point point) {
  mousePressed_ = false;
  mousePoint_ = point;
  mouseUpPoint_ = point;
  if (CanStartScripts()) PostHeldInput();
  if (!CanStartScripts()) {
    if (TickScriptsPending()) Hold(false, point);
    return;
  }
  Post(card_->GetMouseUpScripts(point));
}

void AStack::Hold(bool press, Point point) {
  if (heldInput_.size() < kMostHeldInputs) heldInput_.push_back(HeldInput{press, point});
}

bool AStack::PostHeldInput() {
  if (heldInput_.empty()) return false;
  const HeldInput input = heldInput_.front();
  heldInput_.pop_front();
  if (input.press) {
    Post(card_->GetMouseDownScripts(input.point));
    clickPoint_ = input.point;
  } else {
    Post(card_->GetMouseUpScripts(input.point));
  }
  // What the player does while this runs is held behind it.
  tickListPosted_ = true;
  return true;
}

void AStack::MouseMove(Point point) {
  mousePoint_ = point;
  if (!CanStartScripts()) return;
  services_.Parser().Run(card_->GetEnterLeaveScripts(point), true);
}

void AStack::RefreshDebugOverlay() {
  const std::uint32_t now = osGetTime();
  if (!overlayClockStarted_) {
    overlayClockStarted_ = true;
    overlayDrawnAt_ = now;
    return;
  }
  if (now - overlayDrawnAt_ < kDebugOverlayPeriodMs) return;
  overlayDrawnAt_ = now;
  if (card_ != nullptr) services_.Pictures().DrawDebugOverlay(GetDebugInfoEnabled(), GetShowHotspots());
}

void AStack::Idle() {
  // The overlay keeps up while scripts run: it is how a developer sees them.
  if (GetDebugInfoEnabled() || GetShowHotspots()) RefreshDebugOverlay();
  if (!CanStartScripts()) return;
  if (PostHeldInput()) return;
  services_.Pictures().StepAmbientEffects();
  ACommandList list;
  if (mousePressed_) {
    list = card_->GetPressedScripts();
  } else {
    switch (stepState_) {
      case kStepIdleScripts:
        list = card_->GetIdleScripts();
        stepState_ = kStepWithinScripts;
        break;
      case kStepWithinScripts:
        list = card_->GetWithinScripts(mousePoint_);
        stepState_ = kStepIdleScripts;
        break;
      case kStepCardLoaded:
        list = card_->GetEnterLeaveScripts(mousePoint_);
        list += card_->GetWithinScripts(mousePoint_);
        stepState_ = kStepIdleScripts;
        break;
    }
  }
  PostFromTick(list);
}

void AStack::PostFromTick(const ACommandList& list) {
  if (list.Count() == 0) return;
  tickListPosted_ = true;
  services_.Parser().Run(list, true);
}

std::int16_t AStack::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventMouseDown:
    case kEventMouseDoubleClick:
      MouseDown(message->point);
      return 0;
    case kEventMouseUp:
      if (mousePressed_) MouseUp(message->point);
      return 0;
    case kEventKeyDown:
    case kEventKeyRepeat:
      key_ = message->virtualKey;
      return 0;
    case kEventKeyUp:
      key_ = 0;
      return 0;
    case kEventMouseMoved:
      MouseMove(message->point);
      return 0;
    default:
      return 1;
  }
}

}  // namespace game

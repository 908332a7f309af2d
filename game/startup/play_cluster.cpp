/*
 * Routes the game's scripts, input and time to the current stack and display. The constructor
 * hooks the display back to the cluster, and Init registers the cluster with the timer and
 * application and opens the archive sets. Each 25 ms tick schedules the next and idles the stack.
 * Services that need a stack or card fall back to -1, 1, null or no action without one, and
 * drawing is dropped once the display is gone.
 */
#include "play_cluster.h"

#include "app/application.h"
#include "app/event_codes.h"
#include "card/card_open_flags.h"
#include "config/config.h"
#include "contents/archive_sets.h"
#include "menus/menu_bar.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "pages/page.h"
#include "report/game_report.h"
#include "timed/timer.h"

namespace game {
namespace {

constexpr std::uint32_t kTickMs = 25;
constexpr std::int16_t kClusterCommand = 131;
// The frame: the card view and the strip below it.
constexpr Rect kDisplayRect{0, 0, 608, 436};

}  // namespace

PlayCluster::PlayCluster(TWindow* window, TPage* bufferPage, TPage* cardPage, TPage* blendPage)
    : TWindowItem(bufferPage, kClusterCommand),
      parser_(std::make_unique<ACommandParser>(*this)),
      display_(std::make_unique<ADisplay>(kDisplayRect, kViewRect, window, bufferPage, cardPage, blendPage)) {
  // The display calls back into RunDisplayScripts, which runs the current card's display scripts.
  display_->SetHooks(this);
}

PlayCluster::~PlayCluster() {
  // The timer and the application let go of the cluster before any member is released.
  if (gTimer != nullptr) gTimer->RemoveEntity(this);
  if (TApplication* application = TApplication::Get()) application->RemoveMouseTracker(this);
  // The last card's close scripts run with the window on its way out.
  display_.reset();
  // The stack goes after the display, so drawing from its close scripts finds display_ null and is
  // skipped. The parser goes last because Parser() dereferences parser_.
  stack_.reset();
  // The global opener is cleared only if Init registered it, and before the sets it points to are
  // freed.
  if (sets_ != nullptr) SetArchiveSetOpener(nullptr);
  sets_.reset();
  parser_.reset();
}

std::int16_t PlayCluster::Init(const FileSpec& folder, std::int16_t movieInterrupt) {
  const Rect view = kViewRect;
  SetId(kPlayClusterId);
  if (InitWithBounds(GetParent(), &view, 0) != 0) return 1;
  SetPage(dynamic_cast<TPage*>(GetParent()), 1);
  SetVisible(1);
  // A negative pending count is taken as a parser that could not be made, and Init stops there.
  if (parser_->GetPendingCount() < 0) {
    ReportError("PlayCluster::Init", parser_->GetStatus(), "Can't create command parser");
    return 1;
  }
  sets_ = std::make_unique<FolderArchiveSets>(folder, "velmor.cfg");
  SetArchiveSetOpener(sets_.get());
  movieInterrupt_ = movieInterrupt;
  if (TApplication* application = TApplication::Get()) application->AddMouseTracker(this);
  // A failure here returns 1 with the opener and mouse tracker already in place; the destructor
  // removes both.
  if (gTimer == nullptr || gTimer->Schedule(this, kTickMs, kEventGameTick, kEventGameTick, 0, nullptr) != 0) {
    ReportError("PlayCluster::Init", 0, "Can't schedule the game's tick");
    return 1;
  }
  return 0;
}

std::int16_t PlayCluster::StartStack(const char* name, std::int16_t stackId, std::int16_t cardIndex) {
  // Commands queued for the old stack are abandoned, and the old stack is destroyed before the new
  // one is built. A failed build leaves no stack, so the forwarding methods fall back.
  parser_->Abort();
  stack_.reset();
  try {
    stack_ = std::make_unique<AStack>(*this, name, stackId);
  } catch (AStack::tError) {
    ReportError("PlayCluster::StartStack", 0, "the stack's archives did not open");
    return 1;
  }
  // Card index 0 starts the stack without loading a card and counts as success.
  return cardIndex != 0 ? stack_->LoadCard(cardIndex) : 0;
}

void PlayCluster::Tick() {
  // With movieInterrupt_ 3 the counter runs 1, 2, 3. The fourth tick finds 3, yields to the system
  // and restarts the count at 1, so a yield comes every third tick after that.
  if (tickCount_ == movieInterrupt_) {
    osYield();
    tickCount_ = 0;
  }
  ++tickCount_;
  if (gTimer != nullptr) gTimer->Schedule(this, kTickMs, kEventGameTick, kEventGameTick, 0, nullptr);
  if (stack_ != nullptr) stack_->Idle();
}

std::int16_t PlayCluster::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventGameTick:
      Tick();
      return 0;
    case kEventMouseMoved:
      // A move records the point and updates the cursor, then falls through so the stack sees it
      // like any other input.
      mousePoint_ = message->point;
      TrackPointer(message->point);
      [[fallthrough]];
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseDoubleClick:
    case kEventKeyDown:
    case kEventKeyUp:
    case kEventKeyRepeat:
      // Input counts as handled even when there is no stack.
      if (stack_ != nullptr) stack_->HandleMessage(message);
      return 0;
    default:
      return TWindowItem::HandleMessage(message);
  }
}

void PlayCluster::TrackPointer(Point point) {
  // The right and bottom edges lie outside the view.
  const bool inView =
      point.x >= kViewRect.left && point.x < kViewRect.right && point.y >= kViewRect.top && point.y < kViewRect.bottom;
  if (!inView) {
    cursors_.SetPointerOutside(true);
    CursorArrow();
    return;
  }
  const TApplication* application = TApplication::Get();
  const bool menuShown =
      application != nullptr && application->GetMenuBar() != nullptr && application->GetMenuBar()->IsShown() != 0;
  // While a menu is shown the outside flag stays set, so the card's cursor is restored on the
  // first move inside the view after the menu closes.
  if (!menuShown && cursors_.IsPointerOutside()) {
    cursors_.SetPointerOutside(false);
    CursorClear();
  }
}

const ANameList* PlayCluster::StackNames(NameListKind kind) {
  return stack_ != nullptr ? &stack_->Names(kind) : nullptr;
}

std::int16_t PlayCluster::LoadCard(std::int16_t cardIndex) {
  return stack_ != nullptr ? stack_->LoadCard(cardIndex) : 1;
}

// Requests for another stack are always refused and reported; only StartStack changes stacks.
std::int16_t PlayCluster::LoadStack(const char*) {
  ReportError("PlayCluster::LoadStack", 0, "the game plays one stack for now");
  return 1;
}

std::int16_t PlayCluster::LoadStackByNumber(std::int16_t number) {
  ReportError("PlayCluster::LoadStackByNumber", number, "the game plays one stack for now");
  return 1;
}

std::int32_t PlayCluster::RemapIDToIndex(std::int32_t globalId) {
  return stack_ != nullptr ? stack_->RemapIDToIndex(globalId) : -1;
}

void PlayCluster::ExternalCommand(std::int16_t nameIndex, std::int16_t argumentCount, const std::int16_t* arguments) {
  if (stack_ != nullptr) stack_->ExternalCommand(nameIndex, argumentCount, arguments);
}

void PlayCluster::RefreshCard() {
  if (stack_ != nullptr) stack_->RefreshCard();
}

const CardLists* PlayCluster::CurrentCardLists() { return Card() != nullptr ? &Card()->GetLists() : nullptr; }

void PlayCluster::EnableHotspot(std::uint16_t blstId, bool enable) {
  if (ACard* card = Card()) card->EnableHotspot(blstId, enable);
}

std::int16_t PlayCluster::HoveredHotspotNameIndex() {
  const AHotspot* hovered = Card() != nullptr ? Card()->GetHoveredHotspot() : nullptr;
  return hovered != nullptr ? hovered->GetNameIndex() : -1;
}

std::optional<std::int16_t> PlayCluster::FindZipCard(const char* hotspotName) {
  // Names match exactly, case included.
  const auto found = zipList_.find(hotspotName);
  if (found == zipList_.end()) return std::nullopt;
  return found->second;
}

void PlayCluster::AddZipDestination(const char* cardName, std::int16_t cardIndex) {
  // emplace keeps the first index given for a name; a later one for the same name is ignored.
  zipList_.emplace(cardName, cardIndex);
}

void PlayCluster::RunDisplayScripts() {
  if (ACard* card = Card()) card->RunDisplayScripts();
}

void PlayCluster::DrawBitmap(std::int16_t bitmapId) {
  if (display_ != nullptr) display_->DrawBitmap(bitmapId);
}

void PlayCluster::DrawBitmapRect(std::int16_t bitmapId, const Rect& rect) {
  // The one rect serves as both source and destination.
  if (display_ != nullptr) display_->DrawBitmapRect(bitmapId, rect, rect, nullptr);
}

void PlayCluster::ScrollBitmap(const ScrollRequest& request) {
  if (display_ != nullptr)
    display_->ScrollBitmapById(request.bitmapId, request.source, request.destination, request.step, request.start,
                               request.end, request.vertical, request.delay);
}

void PlayCluster::QueueEffect(std::int16_t code, const Rect& rect) {
  if (display_ != nullptr) display_->QueueEffect(code, rect);
}

void PlayCluster::LockUpdate() {
  if (display_ != nullptr) display_->LockUpdate();
}

bool PlayCluster::UnlockUpdate(bool force) { return display_ != nullptr && display_->UnlockUpdate(force ? 1 : 0) != 0; }

void PlayCluster::MarkPictureActivated() { card_open::MarkPictureActivated(); }
void PlayCluster::MarkSoundActivated() { card_open::MarkSoundActivated(); }

}  // namespace game

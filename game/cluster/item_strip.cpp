/*
 * AItemStrip loads one owned picture per item kind from the extras archive and draws the visible
 * ones centred in its strip. Each item's screenRect is recorded during the draw, and HitTest later
 * tests clicks against it. A hit leads to OpenItem, which saves the current stack and card in
 * state variables and runs a wait and then a jump through the parser. ReturnFromItem reads those
 * variables back to run the return jump. The destructor frees the picture handles.
 */
#include "cluster/item_strip.h"

#include "cluster/cluster.h"
#include "cluster/extras_archive.h"
#include "display/display.h"
#include "file/file.h"
#include "os/os.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "parser/command_parser.h"
#include "platform/byte_fields.h"
#include "script/commands.h"
#include "script/make_command.h"
#include "stack/stack.h"
#include "state/state_mgr.h"
#include "window/window.h"

namespace game {
namespace {

constexpr ResType kPictureType = ResTypeFromText("tBMP");
constexpr std::int16_t kSleepOpcode = 14;

GfxPort* PortOf(TPage* page) { return page != nullptr ? page->GetPort() : nullptr; }

// The picture's data, taken over from the resource manager; 0 when the
// picture is missing or too short to say its size.
MemHandle TakePicture(ResArchive archive, std::int16_t id, Rect* pictureRect) {
  const ResRef ref = resFindById(kPictureType, static_cast<std::uint16_t>(id), archive);
  if (ref == 0) return 0;
  // Loaded without taking a use: the resource manager gives away only data
  // nothing uses.
  const MemHandle data = resLoad(ref, 0);
  if (data == 0) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(memGetPointer(data));
  // The first four bytes are the width and then the height, each big-endian.
  if (bytes == nullptr || memGetHandleSize(data) < 4) return 0;
  *pictureRect = Rect{0, 0, static_cast<std::int16_t>(platform::LoadBigEndianU16(bytes)),
                      static_cast<std::int16_t>(platform::LoadBigEndianU16(bytes + 2))};
  // Detaching gives the handle to the item, so the resource manager no longer frees it; the
  // destructor does.
  const MemHandle taken = resDetachData(ref, 0);
  return taken == 0xFFFF ? 0 : taken;
}

bool Contains(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// A set variable of one of the two values; an unset one matches nothing.
bool Matches(AStateMgr& state, const ItemKind& kind) {
  const StateValue value = state.GetValue(kind.variable);
  // For example, the rRebel item shows when the variable is 5 or 6, and never while it is unset.
  return !value.IsUnset() && (value.Get() == kind.value || value.Get() == kind.otherValue);
}

}  // namespace

AItemStrip::AItemStrip(ACluster& cluster, const Rect& rect) : cluster_(cluster), rect_(rect) {}

AItemStrip::~AItemStrip() {
  for (Item& item : items_)
    if (item.picture != 0 && memIsValidHandle(item.picture)) memFreeHandle(item.picture);
}

void AItemStrip::Load() {
  // Set before anything is loaded, so it is true even when the archive did not open.
  loaded_ = true;
  const ExtrasArchive archive;
  if (archive.get() == 0) return;
  for (std::int16_t kind = 0; kind < static_cast<std::int16_t>(std::size(kItemKinds)); ++kind) {
    Item item;
    item.kind = kind;
    item.picture = TakePicture(archive.get(), kItemKinds[kind].pictureId, &item.pictureRect);
      // The first missing picture stops loading, and the kinds after it get no item.
      if (item.picture == 0) return;
    items_.push_back(item);
  }
}

void AItemStrip::UpdateVisible() {
  AStateMgr* state = cluster_.GetStateMgr();
  // Without a state manager, every item is hidden.
  for (Item& item : items_) item.visible = state != nullptr && Matches(*state, kItemKinds[item.kind]);
}

void AItemStrip::Draw() {
  ADisplay* display = cluster_.GetDisplay();
  if (display == nullptr) return;
  UpdateVisible();
  int width = 0;
  int count = 0;
  for (const Item& item : items_) {
    if (!item.visible) continue;
    width += item.pictureRect.right;
    ++count;
  }
  // For example, visible widths of 60 and 80 give 60 + 80 + 50 = 190; in a strip 640 wide, x
  // starts at 320 - 95 = 225 and the second item at 225 + 60 + 50 = 335.
  width += kItemGap * (count - 1);
  const int stripWidth = rect_.right - rect_.left;
  const int stripHeight = rect_.bottom - rect_.top;
  int x = stripWidth / 2 - width / 2;
  // The pictures are drawn under the display's update lock, which UnlockUpdate(0) releases without
  // forcing.
  display->LockUpdate();
  for (Item& item : items_) {
    if (!item.visible) continue;
    // Each picture is centred vertically by its own height, so items of different heights share
    // one middle line.
    const int y = (stripHeight - item.pictureRect.bottom) / 2 + rect_.top;
    Rect place = item.pictureRect;
    rectOffset(&place, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    display->DrawBitmapData(item.picture, place, place, PortOf(display->GetCardPage()));
    // HitTest reads this rectangle until the next Draw.
    item.screenRect = place;
    x = place.right + kItemGap;
  }
  display->UnlockUpdate(0);
}

void AItemStrip::Blank() {
  const ADisplay* display = cluster_.GetDisplay();
  if (display == nullptr) return;
  GfxColor black;
  black.SetRGB(0);
  // The strip is blacked out in both the buffer page and the card page, and the card page is then
  // copied to the window page, so the screen and the pages behind it agree.
  for (GfxPort* port : {PortOf(display->GetBufferPage()), PortOf(display->GetCardPage())}) {
    PortScope scope(port);
    if (scope.Ready()) gfxFillRect(&rect_, black, kGfxModeCopy);
  }
  GfxPort* window = PortOf(display->GetWindowPage());
  GfxPort* card = PortOf(display->GetCardPage());
  if (window != nullptr && card != nullptr) gfxCopyBits(window, card, &rect_, &rect_, kGfxModeCopy);
}

bool AItemStrip::HitTest(Point point) {
  for (std::int16_t i = 0; i < static_cast<std::int16_t>(items_.size()); ++i) {
    // Hidden items keep the screenRect of an older draw, which is why visibility is checked first;
    // the first visible item that holds the point wins.
    if (!items_[i].visible || !Contains(items_[i].screenRect, point)) continue;
    OpenItem(i);
    return true;
  }
  return false;
}

void AItemStrip::OpenItem(std::int16_t index) {
  AStateMgr* state = cluster_.GetStateMgr();
  const AStack* stack = cluster_.GetStack();
  if (state == nullptr || index < 0 || index >= static_cast<std::int16_t>(items_.size())) return;
  // The current card's index is remapped to its id; with no stack, card 0 is saved.
  state->GetValue("returnStackID").Set(state->GetValue("CurrentStackID").Get());
  state->GetValue("returnCardID")
      .Set(stack != nullptr ? stack->RemapIndexToID(state->GetValue("CurrentCardID").Get()) : 0);
  cluster_.GetSounds().StopBackground(1);
  Blank();
  openItem_ = index;
  // The fade is heard before the jump. The wait is the parser's, ahead of
  // the jump in the same list, so the game goes on drawing and playing
  // meanwhile instead of the main thread standing still.
  const std::int16_t sleep[] = {kSleepOpcode, 1, kItemFadeMs};
  // A single command list holds the wait of kItemFadeMs followed by the jump to the item's card in
  // stack kItemStack.
  ACommandList list(MakeCommandFromWords(sleep));
  list.Append(GoStackCommand::ByNumber(kItemStack, kItemKinds[items_[index].kind].card));
  if (ACommandParser* parser = cluster_.GetParser()) parser->Run(list, true);
}

void AItemStrip::ReturnFromItem() {
  AStateMgr* state = cluster_.GetStateMgr();
  ACommandParser* parser = cluster_.GetParser();
  if (state != nullptr && parser != nullptr) {
    // The foreground sound is stopped in its own list before the jump back to the saved stack and
    // card.
    parser->Run(ACommandList(std::make_unique<StopSoundCommand>(StopSoundCommand::kForeground)), false);
    parser->Run(ACommandList(GoStackCommand::ByNumber(static_cast<std::int16_t>(state->GetValue("returnStackID").Get()),
                                                      state->GetValue("returnCardID").Get())),
                true);
  }
  // -1 means that no item is open.
  openItem_ = -1;
}

}  // namespace game

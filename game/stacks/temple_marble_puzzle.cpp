// The Temple's marble puzzle on its cards: the pictures, the hotspots that
// follow the marbles into their holes, the pixels kept under them, carrying
// and dropping, the far view and the check.
#include <string>

#include "cluster/cluster.h"
#include "cluster/extras_archive.h"
#include "display/display.h"
#include "file/file.h"
#include "names/name_compare.h"
#include "os/threads/os_threads.h"
#include "pages/page.h"
#include "parser/script_waits.h"
#include "report/game_report.h"
#include "res/res.h"
#include "state/state_mgr.h"
#include "temple_stack.h"

namespace game {
namespace {


// Null whenever the cluster is not there, so every caller below checks it.
ADisplay* Display() { return ACluster::Get() != nullptr ? ACluster::Get()->GetDisplay() : nullptr; }

// Null when the display or its card page is missing; CardCopy and all copies below skip their work
// then.
GfxPort* CardPort() {
  ADisplay* display = Display();
  return display != nullptr && display->GetCardPage() != nullptr ? display->GetCardPage()->GetPort() : nullptr;
}

// The display's update and the card page's port held for a copy between
// the card and a kept port.
class CardCopy {
 public:
  // Locks the display's update and then the card port for this object's lifetime, so a copy to or
  // from the card is not shown half-drawn. The destructor releases them in the opposite order.
  CardCopy() : display_(Display()), port_(CardPort()) {
    if (display_ != nullptr) display_->LockUpdate();
    if (port_ != nullptr) gfxLockPort(port_);
  }
  ~CardCopy() {
    if (port_ != nullptr) gfxUnlockPort(port_);
    if (display_ != nullptr) display_->UnlockUpdate(0);
  }
  CardCopy(const CardCopy&) = delete;
  CardCopy& operator=(const CardCopy&) = delete;
  GfxPort* port() const { return port_; }

 private:
  ADisplay* display_;
  GfxPort* port_;
};

// Same width and height with the origin at 0,0, which addresses an offscreen port made to that
// size. Example: the tray strip {533,107,546,279} gives {0,0,13,172}.
Rect SizeOf(const Rect& rect) { return Rect{0, 0, static_cast<std::int16_t>(rect.right - rect.left),
                                            static_cast<std::int16_t>(rect.bottom - rect.top)}; }

}  // namespace

// ---- The pictures ----

Temple::MarbleBitmaps::~MarbleBitmaps() {
  // Only handles that are still valid are freed; entries left at 0 for missing pictures are
  // skipped.
  for (MemHandle handle : handles_)
    if (handle != 0 && memIsValidHandle(handle) != 0) memFreeHandle(handle);
}

void Temple::MarbleBitmaps::Load() {
  // One entry per marble, in marble order, whatever is missing.
  handles_.assign(kMarbleCount, 0);
  const ExtrasArchive extras;
  // Without the archive every entry stays 0 and each marble is simply not drawn.
  if (extras.get() == 0) {
    ReportError("Temple::LoadMarbleBitmaps", resGetError(), "the extras archive did not open");
    return;
  }
  for (int n = 0; n < kMarbleCount; ++n) {
    const auto id = static_cast<std::uint16_t>(kFirstMarbleBitmap + n);
    const ResRef ref = resFindById(ResTypeFromText("tBMP"), id, extras.get());
    // Loaded without taking a use, so that the data can be taken away from
    // the resource: the list owns it from then on.
    const MemHandle data = ref != 0 && resLoad(ref, 0) != 0 ? resDetachData(ref, 0) : 0;
    if (data == 0 || data == 0xFFFF) {
      ReportError("Temple::LoadMarbleBitmaps", id, "a marble's picture is missing");
      continue;
    }
    handles_[static_cast<std::size_t>(n)] = data;
  }
}

// Marbles are numbered from 1; any number outside 1 to the list's size gives 0, as a missing
// picture does.
MemHandle Temple::MarbleBitmaps::At(int marble) const {
  return marble >= 1 && static_cast<std::size_t>(marble) <= handles_.size()
             ? handles_[static_cast<std::size_t>(marble - 1)]
             : 0;
}

bool Temple::HasMarbleBitmap(int marble) const { return marbles_.At(marble) != 0; }

void Temple::DrawMarble(int marble, const Rect& rect) {
  const MemHandle picture = marbles_.At(marble);
  ADisplay* display = Display();
  if (picture == 0 || display == nullptr) return;
  // The picture goes a quarter of the rectangle's width and height in from its top-left corner.
  // Example: a 16 by 16 hotspot at (200,100) is drawn from (204,104).
  Rect place = rect;
  rectOffset(&place, static_cast<std::int16_t>((rect.right - rect.left) / 4),
             static_cast<std::int16_t>((rect.bottom - rect.top) / 4));
  display->DrawBitmapData(picture, place, place, nullptr);
}

// ---- The marbles and their hotspots ----

int Temple::MarbleOfName(const char* name) {
  // Returns the 1-based marble number of a hotspot or variable name, or 0 when the name is none of
  // the six.
  if (name == nullptr) return 0;
  for (int n = 0; n < kMarbleCount; ++n)
    if (CompareNames(name, kMarbleNames[static_cast<std::size_t>(n)]) == 0) return n + 1;
  return 0;
}

AHotspot* Temple::MarbleHotspot(int marble) const {
  // Expects marble 1 to kMarbleCount; it indexes kMarbleNames at marble-1 without checking.
  AHotspot* hotspot =
      GetCard() != nullptr ? GetCard()->FindHotspotByName(kMarbleNames[static_cast<std::size_t>(marble - 1)]) : nullptr;
  if (hotspot == nullptr)
    ReportError("Temple::MarbleHotspot", marble, "the card has no hotspot for the marble");
  return hotspot;
}

// The variable has the marble's name: 0 on the tray, otherwise the row and column packed as
// MarbleValue packs them.
StateValue Temple::MarbleVariable(int marble) {
  return Variables().GetValue(kMarbleNames[static_cast<std::size_t>(marble - 1)]);
}

void Temple::SendMarbleHome(int marble) {
  MarbleVariable(marble).Set(0);
  if (AHotspot* hotspot = MarbleHotspot(marble)) hotspot->SetRect(HomeRect(marble));
}

// The hotspot's current rectangle supplies only the size. MarbleHoleRect chooses the position from
// the hole.
void Temple::PlaceMarbleHotspot(std::int32_t value, int marble) {
  const std::optional<MarbleHole> hole = MarbleHoleOf(value);
  if (!hole) {
    // No hole of the grid: the marble is taken back to the tray.
    ReportError("Temple::PlaceMarbleHotspot", value, "the marble's hole lies outside the grid");
    SendMarbleHome(marble);
    return;
  }
  if (AHotspot* hotspot = MarbleHotspot(marble)) hotspot->SetRect(MarbleHoleRect(*hole, hotspot->GetRect()));
}

// First every hotspot's rectangle as the card sets it is recorded in homes_, before any hotspot is
// moved. Then each marble goes to its hole, or home when its variable is 0.
void Temple::SetupCloseView() {
  for (int n = 1; n <= kMarbleCount; ++n)
    if (const AHotspot* hotspot = MarbleHotspot(n)) homes_[static_cast<std::size_t>(n - 1)] = hotspot->GetRect();
  for (int n = 1; n <= kMarbleCount; ++n) {
    const std::int32_t value = MarbleVariable(n).Get();
    if (value != 0) PlaceMarbleHotspot(value, n);
    else SendMarbleHome(n);
  }
}

// ---- The pixels kept under the marbles ----

void Temple::SaveTrayStrip() {
  // The strip is 13 by 172 pixels. The port keeps the tray's pixels so that a marble lifted off
  // the tray can be erased.
  GfxErr error = 0;
  OffscreenPort port = MakeOffscreenPort(kMarbleTrayStrip.right - kMarbleTrayStrip.left,
                                         kMarbleTrayStrip.bottom - kMarbleTrayStrip.top, &error);
  if (port == nullptr) {
    ReportError("Temple :: Temple", error, "Marble offworld failure.");
    return;
  }
  // The strip is stored only after a successful copy. A missing card port leaves entry 0 empty,
  // and DrawMarbles then tries again.
  const CardCopy card;
  if (card.port() == nullptr) return;
  const Rect into = SizeOf(kMarbleTrayStrip);
  gfxCopyBits(port.get(), card.port(), &into, &kMarbleTrayStrip, kGfxModeCopy);
  backgrounds_[0] = std::move(port);
}

// Entry 1 to kMarbleCount holds the pixels under marble entry's hole, taken before the marble is
// drawn there.
void Temple::SaveMarbleBackground(const Rect& rect, int entry) {
  GfxErr error = 0;
  OffscreenPort port =
      MakeOffscreenPort(static_cast<std::int16_t>(rect.right - rect.left),
                        static_cast<std::int16_t>(rect.bottom - rect.top), &error);
  if (port == nullptr) {
    ReportError("Temple :: Temple", error, "Marble grid offworld failure.");
    return;
  }
  const CardCopy card;
  if (card.port() == nullptr) return;
  const Rect into = SizeOf(rect);
  gfxCopyBits(port.get(), card.port(), &into, &rect, kGfxModeCopy);
  backgrounds_[static_cast<std::size_t>(entry)] = std::move(port);
}

// Puts the kept pixels back over the marble, which erases it, and then frees them. That lets the
// next save take the hole's pixels fresh.
void Temple::RestoreMarbleBackground(const Rect& rect, int entry) {
  const OffscreenPort& saved = backgrounds_[static_cast<std::size_t>(entry)];
  if (saved == nullptr) {
    ReportError("Temple :: Temple", entry, "Marble grid restore offworld failure.");
    return;
  }
  {
    const CardCopy card;
    const Rect from = SizeOf(rect);
    if (card.port() != nullptr) gfxCopyBits(card.port(), saved.get(), &rect, &from, kGfxModeCopy);
  }
  FreeMarbleBackground(entry);
}

void Temple::FreeMarbleBackground(int entry) { backgrounds_[static_cast<std::size_t>(entry)].reset(); }

void Temple::FreeMarbleBackgrounds() {
  // Inclusive bound: entry 0 is the tray strip and entries 1 to kMarbleCount are the marbles, so 7
  // entries in all.
  for (int entry = 0; entry <= kMarbleCount; ++entry) FreeMarbleBackground(entry);
}

void Temple::TakeOverBackground(int to, int from) {
  // What the marble kept before is given up, not lost.
  backgrounds_[static_cast<std::size_t>(to)] = std::move(backgrounds_[static_cast<std::size_t>(from)]);
}

// ---- The close view ----

void Temple::DrawMarbles() {
  // While a marble is carried, a redraw would paint it back at its old place, so drawing waits for
  // the drop.
  if (marbleCarried_) return;
  // The tray strip is taken once, before any marble is drawn this time.
  if (backgrounds_[0] == nullptr) SaveTrayStrip();
  for (int n = 1; n <= kMarbleCount; ++n) {
    const AHotspot* hotspot = MarbleHotspot(n);
    if (hotspot == nullptr) continue;
    const Rect rect = hotspot->GetRect();
    // Pixels are kept only for marbles in holes, and only once: taking them again would take the
    // marble's own picture.
    if (MarbleVariable(n).Get() != 0 && backgrounds_[static_cast<std::size_t>(n)] == nullptr)
      SaveMarbleBackground(rect, n);
    DrawMarble(n, rect);
  }
}

void Temple::LiftMarble(const Rect& rect, int marble) {
  // A marble in a hole has kept pixels; restoring them erases it and frees the entry.
  if (backgrounds_[static_cast<std::size_t>(marble)] != nullptr) {
    RestoreMarbleBackground(rect, marble);
    return;
  }
  // Off the tray: the tray's own pixels, where the strip has them.
  const OffscreenPort& tray = backgrounds_[0];
  Rect onTray = rect;
  // The hotspot is clipped to the strip, and only the part that lies on it is erased. No overlap
  // or no strip is reported and leaves the marble drawn.
  if (tray == nullptr || rectIntersect(&onTray, &kMarbleTrayStrip) == 0) {
    ReportError("Temple::LiftMarble", marble, "no tray pixels to lift the marble from");
    return;
  }
  Rect from = onTray;
  // Card coordinates become strip coordinates. Example: a clipped rectangle at left 535, top 150
  // is read from (2,43) in the strip.
  rectOffset(&from, static_cast<std::int16_t>(-kMarbleTrayStrip.left), static_cast<std::int16_t>(-kMarbleTrayStrip.top));
  const CardCopy card;
  if (card.port() != nullptr) gfxCopyBits(card.port(), tray.get(), &onTray, &from, kGfxModeCopy);
}

void Temple::DropMarble(Point point, int marble) {
  Rect target = HomeRect(marble);
  const std::optional<MarbleHole> hole = MarbleHoleAt(point);
  // Released outside the grid: the marble goes to its home rectangle, which stays the target.
  if (!hole) {
    SendMarbleHome(marble);
  } else {
    const std::int32_t value = MarbleValue(*hole);
    // Only one marble may be in a hole. Any other marble with the same value goes home, hands over
    // its kept pixels and is drawn on the tray.
    for (int other = 1; other <= kMarbleCount; ++other) {
      if (other == marble || MarbleVariable(other).Get() != value) continue;
      SendMarbleHome(other);
      TakeOverBackground(marble, other);
      DrawMarble(other, HomeRect(other));
    }
    MarbleVariable(marble).Set(value);
    PlaceMarbleHotspot(value, marble);
    // The drawing target is the hotspot's new place in the hole.
    if (const AHotspot* hotspot = MarbleHotspot(marble)) target = hotspot->GetRect();
  }
  // After a takeover the entry is already filled, so nothing is saved. Saving here would take the
  // displaced marble's picture.
  if (backgrounds_[static_cast<std::size_t>(marble)] == nullptr) SaveMarbleBackground(target, marble);
  DrawMarble(marble, target);
}

void Temple::TakeMarble() {
  // The marble is the hotspot under the mouse. Anything else just clears the press.
  const AHotspot* hovered = GetCard() != nullptr ? GetCard()->GetHoveredHotspot() : nullptr;
  const int marble = hovered != nullptr ? MarbleOfName(HotspotName(hovered->GetNameIndex())) : 0;
  if (marble == 0) {
    ClearMousePressed();
    return;
  }
  // Set before the lift so that DrawMarbles, should it run meanwhile, leaves the marble alone.
  marbleCarried_ = true;
  LiftMarble(hovered->GetRect(), marble);
  // Blocks until the button is released. A failing WaitTurn ends the carry early, and the marble
  // is dropped where the mouse then is.
  while (IsMousePressed())
    if (!WaitTurn()) break;
  DropMarble(GetMousePoint(), marble);
  marbleCarried_ = false;
  ClearMousePressed();
}

// ---- The far view and the check ----

void Temple::SetupFarView() {
  // Kept pixels are card pixels of the close view, so they are all freed once the tray strip shows
  // they were taken.
  if (backgrounds_[0] != nullptr) FreeMarbleBackgrounds();
  // With tWaffle set, marbles in holes are left out of the far view and only the tray's marbles
  // are drawn.
  const bool waffle = Variables().GetValue("tWaffle").Get() != 0;
  for (int n = 1; n <= kMarbleCount; ++n) {
    const std::int32_t value = MarbleVariable(n).Get();
    Rect rect{0, 0, 0, 0};
    if (value == 0) rect = kFarViewHomes[static_cast<std::size_t>(n - 1)];
    else if (!waffle) rect = FarViewMarbleRect(value);
    // An empty rectangle is skipped, such as for a hole row the far-view tables lack, or for
    // waffle.
    if (rectIsEmpty(&rect) == 0) DrawMarble(n, rect);
  }
}

// Sets aPower to 1 when the pattern is solved and to 0 otherwise.
void Temple::CheckMarbles() {
  std::array<std::int32_t, kMarbleCount> values{};
  for (int n = 1; n <= kMarbleCount; ++n) values[static_cast<std::size_t>(n - 1)] = MarbleVariable(n).Get();
  const bool solved = MarblePatternSolved(values);
  Variables().GetValue("aPower").Set(solved ? 1 : 0);
  if (!solved) return;
  // A solved pattern sends every marble's variable back to 0, the tray.
  for (int n = 1; n <= kMarbleCount; ++n) MarbleVariable(n).Set(0);
}

}  // namespace game

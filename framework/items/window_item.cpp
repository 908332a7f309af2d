/*
 * Makes a visible entity into a window item tied to a page, to the application's mouse tracking
 * and to invalidation of the main window. SetPage is the hub: leaving a page removes the item from
 * that page's visible list, invalidates its area, clears the limit and drops tracking. Joining a
 * page takes the limit from the page's bounds, registers the item, invalidates it and restores
 * tracking. Moves, depth and visibility pass down to child window items, and InvalidateRect maps
 * areas through the chain of pages to the window. ReadFromStream fills an item from an object-tree
 * record.
 */
#include "items/window_item.h"

#include "app/application.h"
#include "entity/object_stream.h"
#include "pages/page.h"
#include "support/palette_utils.h"
#include "support/report_error.h"
#include "window/window.h"

TWindow* MainWindow() {
  TApplication* application = TApplication::Get();
  return application != nullptr ? application->GetMainWindow() : nullptr;
}

TWindowItem::TWindowItem(TEntity* parent, std::int16_t commandId) : TVisibleEntity(parent) {
  type_ = kEntityTypeWindowItem;
  commandId_ = commandId;
  ChangeFlags(kEntityWindowItem | kEntityClickOnPress, kEntityNotClickable | kEntityClickOnRelease | kEntityNotAnItemBit);
}

// The item first detaches and leaves its page, while it is still a window item; disposing the
// palette and nulling it keeps the base destructor from disposing it again.
TWindowItem::~TWindowItem() {
  if (parent_ != nullptr) parent_->DetachEntity(this);
  SetPage(nullptr, 1);
  if (TApplication* application = TApplication::Get()) application->ForgetEntity(this);
  if (palette_ != nullptr) {
    if (const GfxErr error = gfxDisposePalette(palette_)) {
      ReportError("TWindowItem::~TWindowItem", error, 0, "Failed gfxDisposePalette");
    }
    palette_ = nullptr;
  }
}

std::int16_t TWindowItem::AttachEntity(TEntity* child) {
  // If the base attach fails, 1 is returned and no page changes; otherwise the child's old page is
  // cleared before it takes this item's page.
  if (TEntity::AttachEntity(child) != 0) return 1;
  child->SetPage(nullptr, 1);
  if (page_ != nullptr) child->SetPage(page_, 1);
  return 0;
}

void TWindowItem::DetachEntity(TEntity* child) {
  // Only a child of this item loses its page, and that happens before the base detach unlinks it.
  if (child != nullptr && child->GetParent() == this && page_ != nullptr) child->SetPage(nullptr, 1);
  TEntity::DetachEntity(child);
}

bool TWindowItem::IsMouseTracker() const {
  TApplication* application = TApplication::Get();
  return application != nullptr && application->IsMouseTracker(this);
}

std::int16_t TWindowItem::SetPage(TPage* page, std::int16_t recurse) {
  if (page != page_) {
    TApplication* application = TApplication::Get();
    // Tracking is read before page_ changes, so it can be restored on the new page.
    const bool tracking = IsMouseTracker();
    if (page_ != nullptr) {
      page_->RemoveVisible(this);
      InvalidateRect(&bounds_, 1);
      limit_ = Rect{0, 0, 0, 0};
      if (tracking) {
        // A draggable item in a drag mode ends through BeginDrag; any other tracker is simply
        // removed.
        if ((flags_ & kEntityDraggable) != 0 && dragMode_ != 0) BeginDrag(0, nullptr, nullptr, 0, nullptr);
        else if (application != nullptr) application->RemoveMouseTracker(this);
      }
    }
    page_ = page;
    if (page_ != nullptr) {
      // The limit is the page's bounds in the page's own coordinates.
      limit_ = *page_->GetBounds();
      page_->GlobalToLocalRect(&limit_);
      page_->AddVisible(this);
      InvalidateRect(&bounds_, 1);
      if (tracking && application != nullptr) application->AddMouseTracker(this);
    }
  }
  // The base runs even when the page is unchanged, so recursion into the children always happens.
  return TEntity::SetPage(page, recurse);
}

std::int16_t TWindowItem::InitWithBounds(TEntity* parent, const Rect* rect, std::int16_t style) {
  if (Init(parent, id_) != 0) return 1;
  style_ = style;
  SetBounds(rect);
  SetPosition(rect->left, rect->top);
  return 0;
}

void TWindowItem::CopyWindowItem(const TWindowItem& other) {
  CopyVisible(other);
  grabOffset_ = other.grabOffset_;
  // A command equal to the other's id is the default that ReadFromStream gives, so the copy takes
  // its own id: other id 12 with command 12 gives this item's id, while command 5 stays 5.
  commandId_ = other.commandId_ == other.GetId() ? static_cast<std::int16_t>(id_) : other.commandId_;
  depth_ = other.GetDepth();
  if (other.page_ != nullptr) {
    // The page is set directly rather than through SetPage, so the limit copied by CopyVisible
    // stays and nothing is invalidated.
    page_ = other.page_;
    page_->AddVisible(this);
  }
  style_ = other.style_;
  dragPointer_ = other.dragPointer_;
  dragMode_ = other.dragMode_;
  dragLimit_ = other.dragLimit_;
}

std::int16_t TWindowItem::MoveBy(std::int16_t dx, std::int16_t dy, std::int16_t recurse, std::int16_t mode) {
  const Rect old = bounds_;
  // Offset may shrink dx and dy to fit the limit, and children receive those pinned values; when
  // no move is made, 1 is returned and the children stay put.
  if (Offset(&dx, &dy) == 0) return 1;
  // The old area is always invalidated with mode 1, and the new area with the caller's mode.
  InvalidateRect(&old, 1);
  InvalidateRect(&bounds_, mode);
  if (recurse != 0) {
    for (TEntity* child = firstChild_; child != nullptr; child = child->GetNextSibling()) {
      if (auto* item = dynamic_cast<TWindowItem*>(child)) item->MoveBy(dx, dy, recurse, mode);
    }
  }
  return 0;
}

std::int16_t TWindowItem::MoveTo(std::int16_t x, std::int16_t y, std::int16_t recurse, std::int16_t mode) {
  // Example: bounds left 30 and x 50 give dx 20; the move itself always uses mode 1, and mode 2
  // adds a second invalidation afterwards.
  const std::int16_t result = MoveBy(static_cast<std::int16_t>(x - bounds_.left),
                                     static_cast<std::int16_t>(y - bounds_.top), recurse, 1);
  if (result == 0 && mode == 2) InvalidateRect(&bounds_, 2);
  return result;
}

void TWindowItem::RestoreDepth(std::int16_t mode, std::int16_t recurse) {
  SetDepth(static_cast<std::int16_t>(previousDepth_), mode, recurse);
}

void TWindowItem::SetDepth(std::int16_t depth, std::int16_t mode, std::int16_t recurse) {
  // A negative or unchanged depth returns early, leaving previousDepth_ and the children
  // untouched.
  if (depth < 0 || depth == depth_) return;
  previousDepth_ = depth_;
  depth_ = depth;
  // The page reorders only after depth_ holds the new value.
  if (page_ != nullptr) page_->ReorderVisible(this);
  if (recurse != 0) {
    for (TEntity* child = firstChild_; child != nullptr; child = child->GetNextSibling()) {
      if (auto* item = dynamic_cast<TWindowItem*>(child)) item->SetDepth(depth, mode, recurse);
    }
  }
  InvalidateRect(&bounds_, mode);
}

std::int16_t TWindowItem::Show(std::int16_t visible, std::int16_t mode, std::int16_t recurse) {
  // The children get the same visibility, but only this item's previous state is returned.
  const std::int16_t previous = SetVisible(visible);
  if (recurse != 0) {
    for (TEntity* child = firstChild_; child != nullptr; child = child->GetNextSibling()) {
      if (auto* item = dynamic_cast<TWindowItem*>(child)) item->Show(visible, mode, recurse);
    }
  }
  InvalidateRect(&bounds_, mode);
  return previous;
}

std::int16_t TWindowItem::SetStyle(std::int16_t style) {
  const std::int16_t previous = style_;
  style_ = style;
  return previous;
}

void TWindowItem::InvalidateRect(const Rect* rect, std::int16_t mode) {
  TWindow* window = MainWindow();
  // Mode 0, no page or no main window means nothing is invalidated.
  if (mode == 0 || page_ == nullptr || window == nullptr) return;
  Rect area = *rect;
  // Up the chain of pages to the window, each adding its position.
  for (TPage* page = page_; page != nullptr && page != window; page = page->GetPage()) page->LocalToGlobalRect(&area);
  window->InvalidateRect(&area, mode);
}

void TWindowItem::GlobalToLocal(Point* point) {
  TPage* outermost = nullptr;
  // Each page, from the innermost outward, converts the point; a window with a port then applies
  // the port's own conversion.
  for (TPage* page = page_; page != nullptr; page = page->GetPage()) {
    page->GlobalToLocalPoint(point);
    outermost = page;
  }
  if (outermost != nullptr && outermost->GetType() == kEntityTypeWindow && outermost->GetPort() != nullptr) {
    GfxPort* port = outermost->GetPort();
    if (gfxLockPort(port) == 0) {
      GfxPort* previous = gfxSetPort(port);
      gfxGlobalToLocal(point);
      // The previous port is restored only if setting the port succeeded.
      if (previous != kGfxPortFailed) gfxSetPort(previous);
      gfxUnlockPort(port);
    }
  }
}

std::int16_t TWindowItem::SetMouseTracking(const Point* point) {
  // Only items with the mouse-up or draggable flag track; a null point stops tracking.
  if ((flags_ & (kEntityMouseUp | kEntityDraggable)) == 0) return 0;
  TApplication* application = TApplication::Get();
  if (application == nullptr) return 0;
  if (point == nullptr) {
    application->RemoveMouseTracker(this);
    return 1;
  }
  application->AddMouseTracker(this);
  // Example: a press at 105,48 on bounds with left 100 and top 40 gives a grab offset of 5,8.
  grabOffset_ = Point{static_cast<std::int16_t>(point->x - bounds_.left),
                      static_cast<std::int16_t>(point->y - bounds_.top)};
  if (TWindow* window = MainWindow()) {
    window->SetPressedItem(this);
    if ((flags_ & kEntityDraggable) != 0) window->SetCapturedItem(this);
  }
  return 1;
}

void TWindowItem::SetPalette(std::int16_t first, std::int16_t count, const PaletteEntry* entries,
                             std::int16_t alsoWindow) {
  // Only an item with a palette of its own takes entries; the range is stored even if the gfx call
  // then fails.
  if (palette_ == nullptr) return;
  paletteFirst_ = first;
  paletteCount_ = count;
  const auto start = static_cast<std::uint16_t>(first);
  const auto many = static_cast<std::uint16_t>(count);
  if (const GfxErr error = gfxSetPaletteEntries(palette_, start, many, entries)) {
    ReportError("TWindowItem::SetPalette", error, 0, "Failed gfxSetPaletteEntries");
    return;
  }
  TWindow* window = MainWindow();
  // The window's palette changes only when alsoWindow is set and the window has one, and it is
  // realized afterwards.
  if (alsoWindow == 0 || window == nullptr || window->GetPalette() == nullptr) return;
  if (const GfxErr error = gfxSetPaletteEntries(window->GetPalette(), start, many, entries)) {
    ReportError("TWindowItem::SetPalette", error, 0, "Failed gfxSetPaletteEntries");
    return;
  }
  if (gfxRealizePalette(window->GetPalette(), 1) == kGfxFailed) {
    ReportError("TWindowItem::SetPalette", gfxGetError(), 0, "Failed gfxRealizePalette");
  }
}

void TWindowItem::ReadFromStream(ObjectStream& stream, const char* name) {
  TEntity::ReadFromStream(stream, name);
  Rect bounds{};
  // Eight shorts follow the base fields in this order: bounds, palette id, command, style and
  // depth.
  bounds.left = stream.ReadShort();
  bounds.top = stream.ReadShort();
  bounds.right = stream.ReadShort();
  bounds.bottom = stream.ReadShort();
  const std::int16_t paletteId = stream.ReadShort();
  const std::int16_t command = stream.ReadShort();
  style_ = stream.ReadShort();
  const std::int16_t depth = stream.ReadShort();
  // A command of 0 means the item's id is used.
  commandId_ = command != 0 ? command : static_cast<std::int16_t>(id_);
  SetBounds(&bounds);
  // A palette is made only for a positive id, and it is loaded only if it was made.
  if (paletteId > 0) {
    AdoptPalette(CreatePalette(0, 0, 0, 1));
    if (palette_ != nullptr) LoadPalette(paletteId);
  }
  SetPosition(bounds.left, bounds.top);
  // A negative depth is ignored by SetDepth.
  SetDepth(depth, 1, 1);
}

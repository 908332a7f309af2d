/*
 * Gives a page its own memory port, a depth-ordered list of the items shown on it, and an update
 * region, and keeps these three in step. Init must succeed before drawing: it makes the port,
 * palette and list that the drawing methods check for and otherwise quietly skip. Invalidating
 * adds to the update region, then either marks the main window dirty or draws at once through
 * Update, which paints the listed items into the port from back to front. Display then copies that
 * port into the port of the page it lies on. The destructor and DropPort undo what Init made.
 */
#include "pages/page.h"

#include "movies/cinevo_list.h"

#include "app/application.h"
#include "app/event_codes.h"
#include "controllers/main_controller.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "pages/port_scope.h"
#include "support/palette_utils.h"
#include "support/report_error.h"
#include "window/window.h"

// The owner, when given, takes the parent's place as the item's first argument.
TPage::TPage(TEntity* parent, TEntity* owner) : TWindowItem(owner != nullptr ? owner : parent, kPageCommand) {
  type_ = kEntityTypePage;
  ChangeFlags(kEntityWindowItem, kPageTransparentCopy);
}

TPage::~TPage() {
  // Children go first; what is still on the visible list after that was placed here without being
  // a child.
  DeleteChildren();
  // Items placed on the page without being its children leave it now: none
  // may keep a page that is gone.
  while (visibleList_ != nullptr && visibleList_->Count() > 0) {
    // Always taking index 0 empties the list without index bookkeeping; only items that still name
    // this page as theirs are detached.
    auto* item = ListPointer<TWindowItem>(visibleList_->RemoveAt(0));
    if (item->GetPage() == this) item->SetPage(nullptr, 0);
  }
  // Leaves the page this one lies on.
  SetPage(nullptr, 1);
  DropPort();
  // Only a palette Init made for this page is disposed; one borrowed from the main window through
  // PortPalette is never stored here.
  if (palette_ != nullptr) {
    if (const GfxErr error = gfxDisposePalette(palette_)) ReportError("TPage::~TPage", error, 0, "Failed dispose palette");
    palette_ = nullptr;
  }
  delete visibleList_;
  visibleList_ = nullptr;
  if (updateRegion_ != 0) {
    rgnDispose(updateRegion_);
    updateRegion_ = 0;
  }
  // The controller must not keep pointing at a deleted page as its current one.
  if (TApplication* application = TApplication::Get()) {
    TMController* controller = application->GetController();
    if (controller != nullptr && controller->GetCurrentPage() == this) controller->SetCurrentPage(nullptr);
  }
}

void TPage::DropPort() {
  // Calling it again, or before Init, does nothing, because the port is cleared at the end.
  if (port_ == nullptr) return;
  // A port that is going away is never left current.
  if (gfxGetPort() == port_) gfxSetPort(nullptr);
  if (portLocked_) {
    gfxUnlockPort(port_);
    portLocked_ = false;
  }
  {
    // The palette is detached from the port while the port is current, before the port is
    // disposed.
    PortScope scope(port_);
    if (scope.Ready()) gfxSetPalette(nullptr);
  }
  // Only memory and window ports are disposed; any other kind is just forgotten, and the error
  // stays 0.
  const GfxErr error = portKind_ == kPortMemory || portKind_ == kPortWindow ? gfxDisposePort(port_) : 0;
  if (error != 0) ReportError("TPage::~TPage", error, 0, "Failed gfxDisposePort");
  port_ = nullptr;
  portKind_ = kPortNone;
}

std::int16_t TPage::AttachEntity(TEntity* child) {
  // A failed attach returns 1 and leaves the child's page untouched; on success the child is put
  // on this page.
  if (TWindowItem::AttachEntity(child) != 0) return 1;
  child->SetPage(this, 1);
  return 0;
}

GfxPalette* TPage::PortPalette() {
  if (palette_ != nullptr) return palette_;
  TWindow* window = MainWindow();
  // The main window is itself a page and does not borrow from itself, so it gets null here.
  return window != nullptr && window != this ? window->GetPalette() : nullptr;
}

std::int16_t TPage::Init(TEntity* owner, const Rect* rect, std::int16_t depth) {
  constexpr const char* kPlace = "TPage::Init";
  // The update region is made once and kept across repeated Init calls; if it cannot be made, the
  // region library's error code is returned instead of 1.
  if (updateRegion_ == 0) {
    updateRegion_ = rgnNew();
    if (updateRegion_ == 0) return static_cast<std::int16_t>(rgnGetError());
  }
  if (InitWithBounds(owner, rect, 0) != 0) return 1;
  // The port is sized from the rect: for example left 100 and right 300 give a width of 200.
  if (CreatePort(static_cast<std::int16_t>(rect->bottom - rect->top), static_cast<std::int16_t>(rect->right - rect->left),
                 depth) != 0) {
    ReportError(kPlace, 0, 0, "Failed to create port");
    return 1;
  }
  if (gfxLockPort(port_) != 0) {
    ReportError(kPlace, gfxGetError(), 0, "Failed gfxLockPort");
    DropPort();
    return 1;
  }
  // Recorded so that DropPort knows to unlock the port before disposing it.
  portLocked_ = true;
  // Every failure below leaves the previous port current again and the
  // page's port unlocked and gone.
  bool ok = false;
  {
    // The scope makes the page's port current and restores the previous one on exit, on every path
    // out of this block.
    PortScope scope(port_);
    if (!scope.Ready()) {
      ReportError(kPlace, gfxGetError(), 0, "Failed gfxSetPort");
    } else {
      GfxPalette* palette = PortPalette();
      if (palette == nullptr) {
        // A palette is made only when neither this page nor the main window has one; the
        // destructor disposes it.
        palette_ = CreatePalette(0, 0, 0, 1);
        palette = palette_;
      }
      if (palette == nullptr) {
        ReportError("TWindow::Init", 0, 0, "Failed to create palette");
      } else if (gfxSetPalette(palette) == kGfxPaletteFailed) {
        ReportError(kPlace, gfxGetError(), 0, "Failed gfxSetPalette");
      } else if (gfxRealizePalette(palette, 1) == kGfxFailed) {
        ReportError(kPlace, gfxGetError(), 0, "Failed gfxRealizePalette");
      } else {
        GfxColor black;
        black.SetRGB(0);
        GfxColor previous;
        // The background colour is set to black; the previous colour it hands back is not used.
        gfxSetBackColor(&previous, black);
        ok = true;
      }
    }
  }
  if (ok) {
    // The visible list is made last, so a port failure never leaves a list behind.
    visibleList_ = new TList;
    if (visibleList_->Init(0) != 0) {
      ReportError(kPlace, 0, 0, "Failed new VisibleObjList");
      delete visibleList_;
      visibleList_ = nullptr;
      ok = false;
    }
  }
  // Also unlocks the port, since portLocked_ is set by this point.
  if (!ok) DropPort();
  return ok ? 0 : 1;
}

std::int16_t TPage::CreatePort(std::int16_t height, std::int16_t width, std::int16_t depth) {
  port_ = gfxCreateMemoryPort(width, height, depth, nullptr);
  if (port_ == nullptr) {
    ReportError("TPage::Init", gfxGetError(), 0, "Failed gfxCreateMemoryPort");
    return 1;
  }
  portKind_ = kPortMemory;
  // A positive depth gives a colour count of two to that power, for example depth 8 gives 256; a
  // depth of 0 or -1 takes the count of the current display mode.
  if (depth > 0) {
    colourCount_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(1u << (depth > 24 ? 24 : depth)));
  } else {
    GfxDisplayMode mode{};
    gfxGetDisplayMode(&mode);
    colourCount_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(mode.colors));
  }
  return 0;
}

GfxPort* TPage::GetPort() {
  // A page without a port of its own draws into the port of the page it lies on, and so on up the
  // chain.
  if (port_ != nullptr) return port_;
  return page_ != nullptr ? page_->GetPort() : nullptr;
}

std::int16_t TPage::AddVisible(TWindowItem* item) {
  if (visibleList_ == nullptr || item == nullptr) return 1;
  // Adding an item that is already listed is accepted and changes nothing.
  if (visibleList_->IndexOf(ListItemOf(item)) >= 0) return 0;
  // A plain page shows items; pages are shown only by the window.
  if (type_ == kEntityTypePage && dynamic_cast<TPage*>(item) != nullptr) return 1;
  // In front of every item of the same depth: the newest comes first.
  std::uint32_t index = 0;
  const std::uint32_t count = visibleList_->Count();
  while (index < count && ListPointer<TWindowItem>(visibleList_->GetAt(index))->GetDepth() < item->GetDepth()) ++index;
  return visibleList_->InsertAt(ListItemOf(item), index) < 0 ? 1 : 0;
}

void TPage::RemoveVisible(TWindowItem* item) {
  if (visibleList_ != nullptr) visibleList_->Remove(ListItemOf(item));
}

void TPage::ReorderVisible(TWindowItem* item) {
  // Items not on the list are left off it; a listed item whose depth changed is put back in its
  // new place.
  if (visibleList_ == nullptr || visibleList_->IndexOf(ListItemOf(item)) < 0) return;
  visibleList_->Remove(ListItemOf(item));
  AddVisible(item);
}

TEntity* TPage::HitTest(const Point* point) {
  if (visibleList_ == nullptr) return nullptr;
  for (std::uint32_t i = 0; i < visibleList_->Count(); ++i) {
    auto* item = ListPointer<TWindowItem>(visibleList_->GetAt(i));
    // Index 0 is the front, so the first visible hit wins.
    if (item->IsVisible() == 0) continue;
    // Each item gets a fresh copy, so converting for one sub-page does not shift the point for the
    // next item.
    Point at = *point;
    if (auto* page = dynamic_cast<TPage*>(item)) page->GlobalToLocalPoint(&at);
    if (TEntity* hit = item->HitTest(&at)) return hit;
  }
  return nullptr;
}

std::int16_t TPage::HandleMessage(TMessage* message) {
  switch (message->code) {
    case kEventUpdate:
      // Region 0 means the whole page; mode 1 only marks the main window dirty, so the drawing
      // waits for the window's redraw.
      InvalidateRegion(0, 1);
      return 0;
    case kEventActivate:
      // Returns 0 when the depth check prompted the user, otherwise 1.
      return CheckColorDepth(kEventActivate) != 0 ? 0 : 1;
    default:
      return TWindowItem::HandleMessage(message);
  }
}

void TPage::InvalidateRegion(GfxRegion region, std::int16_t mode) {
  // Mode 0, or a page that was never initialised, ignores the call; an empty region is ignored
  // too.
  if (mode == 0 || updateRegion_ == 0) return;
  if (region != 0 && rgnIsEmpty(region) != 0) return;
  if (region != updateRegion_) AddUpdateRegion(region);
  if (mode == 1) {
    if (TWindow* window = MainWindow()) window->SetDirty(1);
    return;
  }
  // A playing movie draws itself over the window: the area waits.
  if (const TCinevoList* movies = MovieList(); movies != nullptr && movies->AnyPlaying()) return;
  // The update region is emptied only when drawing succeeded, so a failed draw or one held back by
  // a playing movie keeps the area for the next update.
  if (Update(updateRegion_) == 0) rgnSetEmpty(updateRegion_);
}

std::int16_t TPage::Update(GfxRegion region) {
  if (updateRegion_ == 0) return 1;
  if (region != 0) {
    if (rgnIsEmpty(region) != 0) return 0;
    if (region != updateRegion_) rgnUnionRgn(updateRegion_, region);
  } else {
    // A null region means the whole page in its own coordinates: bounds 100 to 300 wide become 0
    // to 200.
    const Rect whole{0, 0, static_cast<std::int16_t>(bounds_.right - bounds_.left),
                     static_cast<std::int16_t>(bounds_.bottom - bounds_.top)};
    rgnSetRect(updateRegion_, &whole);
  }
  // Without a list or port nothing is drawn, but the region has still been merged in and 0 is
  // returned.
  if (visibleList_ == nullptr || port_ == nullptr) return 0;
  PortScope scope(port_);
  if (!scope.Ready()) return 1;
  // The clip is set only for the drawing loop, using the work regions from scratch_.
  ClipScope clip(scratch_);
  gfxSetClip(updateRegion_);
  const Rect area = RegionBounds(updateRegion_);
  // The highest depth first, so that the lowest ends in front.
  for (std::uint32_t i = visibleList_->Count(); i-- > 0;) {
    auto* item = ListPointer<TWindowItem>(visibleList_->GetAt(i));
    // Sub-pages are skipped here; they draw themselves through their own port and Display.
    if (dynamic_cast<TPage*>(item) == nullptr) item->Draw(port_, &area);
  }
  return 0;
}

std::int16_t TPage::Display(GfxRegion region) {
  Rect area = bounds_;
  if (region != 0) {
    // An empty region counts as nothing to copy and returns 1.
    if (rgnIsEmpty(region) != 0) return 1;
    area = RegionBounds(region);
  }
  if (port_ == nullptr || page_ == nullptr) return 1;
  GfxPort* target = page_->GetPort();
  if (target == nullptr || TVisibleEntity::Draw(target, &area) != 0) return 1;
  PortScope source(port_);
  if (!source.Ready()) return 1;
  // The page's own port takes the containing page's coordinates.
  gfxSetOrigin(position_.x, position_.y);
  const GfxErr error = gfxCopyBits(target, port_, &area, &area, (flags_ & kPageTransparentCopy) != 0 ? 8 : 0);
  gfxSetOrigin(0, 0);
  if (error != 0) {
    ReportError("TPage::Display", error, 0, "Failed gfxCopyBits");
    return 1;
  }
  return 0;
}

std::int16_t TPage::FillPal(PaletteEntry* entries, std::int16_t* first, std::int16_t* count) {
  if (entries == nullptr || first == nullptr || count == nullptr || visibleList_ == nullptr) return 1;
  // Starting at 256 and 0 means that with no palettes found the call still returns 0, giving first
  // 256 and count 0.
  std::int16_t lowest = 256;
  std::int16_t highest = 0;
  for (std::uint32_t i = visibleList_->Count(); i-- > 0;) {
    auto* item = ListPointer<TWindowItem>(visibleList_->GetAt(i));
    std::int16_t itemFirst = 0;
    std::int16_t itemCount = 0;
    if (auto* page = dynamic_cast<TPage*>(item)) {
      if (page->FillPal(entries, &itemFirst, &itemCount) != 0) continue;
    } else if (item->GetPalette() != nullptr && item->GetPaletteCount() > 0) {
      itemFirst = item->GetPaletteFirst();
      itemCount = item->GetPaletteCount();
      // The entries land at their own indices in the shared table, so later items overwrite
      // earlier ones where their ranges overlap.
      if (const GfxErr error = gfxGetPaletteEntries(item->GetPalette(), static_cast<std::uint16_t>(itemFirst),
                                                    static_cast<std::uint16_t>(itemCount), entries + itemFirst)) {
        ReportError("TPage::FillPal", error, 0, "Failed get fill palette");
        return 1;
      }
    } else {
      continue;
    }
    if (itemCount <= 0) continue;
    if (itemFirst < lowest) lowest = itemFirst;
    // The count taken is the largest of any one item: ranges starting at 10 with 20 entries and at
    // 0 with 5 give first 0 and count 20.
    if (itemCount > highest) highest = itemCount;
  }
  *first = lowest;
  *count = highest;
  return 0;
}

// Getting the pages onto the screen: the window's update region handed to
// the sub-pages, their ports copied to the window port, redraws after a
// paint, and drawing in strips.
#include "app/application.h"
#include "app/event_codes.h"
#include "lists/lists.h"
#include "messages/message_queue.h"
#include "movies/cinevo_list.h"
#include "pages/port_scope.h"
#include "support/report_error.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/window.h"

// Mode 0, or a window with no update region, does nothing. The region is added to updateRegion_
// unless it is that region itself. Mode 1 stops there with the window marked dirty, and the tests
// show the idle pass draws it later. Any other mode hands the area to the pages and copies it to
// the screen now.
void TWindow::InvalidateRegion(GfxRegion region, std::int16_t mode) {
  if (mode == 0 || updateRegion_ == 0) return;
  if (region != updateRegion_) AddUpdateRegion(region);
  if (mode == 1) {
    dirty_ = 1;
    return;
  }
  // A playing movie draws itself over the window: the area waits.
  if (const TCinevoList* movies = MovieList(); movies != nullptr && movies->AnyPlaying()) return;
  if (visibleList_ != nullptr) {
    // Walks the visible list from its last entry to its first. Entries that are not pages, or are
    // hidden, get nothing, and a missing scratch region skips only that page.
    for (std::uint32_t i = visibleList_->Count(); i-- > 0;) {
      auto* page = dynamic_cast<TPage*>(ListPointer<TWindowItem>(visibleList_->GetAt(i)));
      if (page == nullptr || page->IsVisible() == 0) continue;
      PooledRegion part(scratch_);
      if (part.get() == 0) continue;
      // The update area is cut to the page's bounds in window coordinates, then moved into the
      // page's own coordinates for the page's InvalidateRegion with the same mode.
      rgnCopy(part.get(), updateRegion_);
      rgnIntersectRect(part.get(), page->GetBounds());
      if (rgnIsEmpty(part.get()) != 0) continue;
      page->GlobalToLocalRegion(part.get());
      page->InvalidateRegion(part.get(), mode);
    }
  }
  // Only the bounding box of the whole update area is copied. Emptying the region and clearing
  // dirty_ afterwards leaves the idle pass nothing to redo.
  DrawToScreen(RegionBounds(updateRegion_));
  rgnSetEmpty(updateRegion_);
  dirty_ = 0;
}

// Returns 0 also when there is nothing to do. It returns 1 only when a scratch region, the port or
// an update can't be had, or a copy fails.
std::int16_t TWindow::DrawToScreen(const Rect& rect) {
  if (rectIsEmpty(&rect) != 0 || visibleList_ == nullptr || port_ == nullptr || screenRegion_ == 0) return 0;
  PooledRegion area(scratch_);
  if (area.get() == 0) return 1;
  // The area drawn is the screen region cut to rect, so nothing outside the screen region is
  // touched and what was there stays on screen.
  rgnCopy(area.get(), screenRegion_);
  rgnIntersectRect(area.get(), &rect);
  if (rgnIsEmpty(area.get()) != 0) return 0;
  PortScope scope(port_);
  if (!scope.Ready()) return 1;
  ClipScope savedClip(scratch_);
  if (const GfxErr error = gfxBeginUpdate()) {
    ReportError("TWindow::DrawToScreen", error, 0, "Failed gfxBeginUpdate");
    return 1;
  }
  std::int16_t result = 0;
  // inFront lags one entry behind: before page i is handled, the visible page before it is taken
  // out of area. The cuts add up, so each page is clipped by every visible page ahead of it in the
  // list, even when the page is then skipped.
  TPage* inFront = nullptr;
  for (std::uint32_t i = 0; i < visibleList_->Count(); ++i) {
    auto* page = dynamic_cast<TPage*>(ListPointer<TWindowItem>(visibleList_->GetAt(i)));
    if (page == nullptr) continue;
    // A page in front hides what lies behind it.
    if (inFront != nullptr && inFront->IsVisible() != 0) rgnDiffRect(area.get(), inFront->GetBounds());
    inFront = page;
    Rect meets = *page->GetBounds();
    if (page->IsVisible() == 0 || page->GetPort() == nullptr || rectIntersect(&meets, &rect) == 0) continue;
    gfxSetClip(area.get());
    // The whole page is copied. The clip set from area limits it to what is both wanted and
    // uncovered.
    const Rect target = *page->GetBounds();
    Rect source = target;
    page->GlobalToLocalRect(&source);
    if (const GfxErr error = gfxCopyBits(port_, page->GetPort(), &target, &source, kGfxModeCopy)) {
      ReportError("TWindow::DrawToScreen", error, 0, "Failed gfxCopyBits");
      result = 1;
      break;
    }
  }
  gfxEndUpdate();
  return result;
}

void TWindow::Redraw(const Rect& area) {
  if (window_ == nullptr) return;
  // Outside the picture the window is black.
  const RECT inside{portRect_.left, portRect_.top, portRect_.right, portRect_.bottom};
  // These are the four bands of area outside portRect_: above and below across area's width, then
  // left and right between the port's top and bottom. A band with no width or height is skipped,
  // so for an area inside the port all four are skipped.
  const RECT bands[] = {
      {area.left, area.top, area.right, inside.top},
      {area.left, inside.bottom, area.right, area.bottom},
      {area.left, inside.top, inside.left, inside.bottom},
      {inside.right, inside.top, area.right, inside.bottom},
  };
  if (HDC dc = GetDC(window_)) {
    for (const RECT& band : bands) {
      if (band.right > band.left && band.bottom > band.top) {
        FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
    }
    ReleaseDC(window_, dc);
  }
  Rect local = area;
  // The area is moved into port coordinates by the port's offset, then cut to bounds_ before the
  // pages are copied.
  rectOffset(&local, static_cast<std::int16_t>(-portRect_.left), static_cast<std::int16_t>(-portRect_.top));
  if (rectIntersect(&local, &bounds_) != 0) DrawToScreen(local);
  if (TApplication* application = TApplication::Get(); application != nullptr) {
    if (TList* clients = application->GetRedrawClients()) {
      for (std::uint32_t i = 0; i < clients->Count(); ++i) {
        if (auto* item = dynamic_cast<TWindowItem*>(ListPointer<TEntity>(clients->GetAt(i)))) item->OnScreenUpdate();
      }
    }
    // The movies hidden while the application was in the background come back.
    if (TCinevoList* movies = MovieList(); movies != nullptr && application->IsSuspended() == 0) {
      TMessage record;
      record.code = kEventResume;
      movies->HandleMessage(&record);
    }
  }
}

std::int16_t TWindow::DrawInSteps(std::int16_t kind, std::int16_t steps, const GfxColor* colour, GfxPort* port) {
  constexpr std::int16_t kCopyPort = 3;
  constexpr std::int16_t kFillColour = 2;
  // Returns 1 for a non-positive step count, an unknown kind, a kind without its argument, or no
  // window port.
  if (steps <= 0 || (kind == kCopyPort && port == nullptr) || (kind == kFillColour && colour == nullptr)) return 1;
  if (kind != kCopyPort && kind != kFillColour) return 1;
  if (port_ == nullptr) return 1;
  // Kind 2 fills the given port, or the window port when that is null. Kind 3 always has a port by
  // this point.
  GfxPort* drawn = port != nullptr ? port : port_;
  PortScope scope(drawn);
  if (!scope.Ready()) return 1;
  const int width = bounds_.right - bounds_.left;
  // strip is width / steps. For example, 608 wide in 4 steps gives 152, drawing 456-608 first and
  // 0-152 last; in 10 steps strip is 60 and the last strip is 0-68. With more steps than columns
  // strip is 0, and only the last step draws, over the whole width.
  const int strip = width / steps;
  // From the right edge to the left; the last strip takes the columns the
  // division left over, so that every column is drawn.
  for (int step = 0; step < steps; ++step) {
    const int right = width - step * strip;
    const int left = step == steps - 1 ? 0 : right - strip;
    if (right <= left) continue;
    const Rect part{static_cast<std::int16_t>(bounds_.left + left), bounds_.top,
                    static_cast<std::int16_t>(bounds_.left + right), bounds_.bottom};
    const GfxErr error = kind == kCopyPort ? gfxCopyBits(port_, drawn, &part, &part, kGfxModeCopy)
                                           : gfxFillRect(&part, *colour, kGfxModeCopy);
    if (error != 0) {
      ReportError("TPage::Display", error, 0, kind == kCopyPort ? "Failed gfxCopyBits" : "Failed gfxFillRect");
      return 1;
    }
  }
  return 0;
}

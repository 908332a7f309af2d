// A page's update region and the moves between a page's coordinates and
// those of the page it lies on.
#include <memory>

#include "pages/page.h"

// When rgnNew gives 0, that 0 is returned and nothing is set.
GfxRegion RegionOfRect(const Rect* rect, const Rect& fallback) {
  const GfxRegion region = rgnNew();
  if (region != 0) SetRegionOfRect(region, rect, fallback);
  return region;
}

void SetRegionOfRect(GfxRegion region, const Rect* rect, const Rect& fallback) {
  // A null or empty rect stands for the fallback, so passing null covers the whole fallback area.
  const Rect& area = rect == nullptr || rectIsEmpty(rect) != 0 ? fallback : *rect;
  rgnSetRect(region, &area);
}

Rect RegionBounds(GfxRegion region) {
  Rect bounds{0, 0, 0, 0};
  // A null region and a failed bounds query both give an all-zero rect.
  if (region == 0 || rgnGetBounds(region, &bounds) != 0) return Rect{0, 0, 0, 0};
  return bounds;
}

namespace {

// The page's bounds are moved to the origin, so bounds of (100, 50, 300, 150) give (0, 0, 200,
// 100).
Rect OwnArea(const Rect& bounds) {
  return Rect{0, 0, static_cast<std::int16_t>(bounds.right - bounds.left),
              static_cast<std::int16_t>(bounds.bottom - bounds.top)};
}

}  // namespace

// This only grows the page's own update region, with no mode as InvalidateRect takes; with no
// scratch region from the pool, nothing is invalidated.
void TPage::InvalidateLocalRect(const Rect* rect) {
  PooledRegion region(scratch_);
  if (region.get() == 0) return;
  SetRegionOfRect(region.get(), rect, OwnArea(bounds_));
  AddUpdateRegion(region.get());
}

void TPage::AddUpdateRegion(GfxRegion region) {
  if (updateRegion_ == 0) return;
  // A null region stands for the whole page area.
  if (region == 0) {
    const Rect whole = OwnArea(bounds_);
    rgnUnionRect(updateRegion_, &whole);
  } else {
    rgnUnionRgn(updateRegion_, region);
  }
}

void TPage::ValidateRect(const Rect* rect) {
  PooledRegion region(scratch_);
  if (region.get() == 0) return;
  SetRegionOfRect(region.get(), rect, OwnArea(bounds_));
  ValidateRegion(region.get());
}

void TPage::ValidateRegion(GfxRegion region) {
  if (updateRegion_ == 0) return;
  // A null region validates everything by emptying the update region.
  if (region == 0) rgnSetEmpty(updateRegion_);
  else rgnDiffRgn(updateRegion_, region);
}

void TPage::InvalidateRect(const Rect* rect, std::int16_t mode) {
  PooledRegion region(scratch_);
  if (region.get() == 0) return;
  SetRegionOfRect(region.get(), rect, OwnArea(bounds_));
  InvalidateRegion(region.get(), mode);
}

// Moving to global coordinates adds the page's position and moving back subtracts it; the point
// forms cast the results to 16 bits, so values past that range wrap.
void TPage::LocalToGlobalRegion(GfxRegion region) { rgnOffset(region, position_.x, position_.y); }
void TPage::LocalToGlobalRect(Rect* rect) { rectOffset(rect, position_.x, position_.y); }
void TPage::LocalToGlobalPoint(Point* point) {
  point->x = static_cast<std::int16_t>(point->x + position_.x);
  point->y = static_cast<std::int16_t>(point->y + position_.y);
}
void TPage::GlobalToLocalRegion(GfxRegion region) {
  rgnOffset(region, static_cast<std::int16_t>(-position_.x), static_cast<std::int16_t>(-position_.y));
}
void TPage::GlobalToLocalRect(Rect* rect) {
  rectOffset(rect, static_cast<std::int16_t>(-position_.x), static_cast<std::int16_t>(-position_.y));
}
void TPage::GlobalToLocalPoint(Point* point) {
  point->x = static_cast<std::int16_t>(point->x - position_.x);
  point->y = static_cast<std::int16_t>(point->y - position_.y);
}

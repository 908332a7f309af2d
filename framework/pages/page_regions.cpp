// A page's update region and the moves between a page's coordinates and
// those of the page it lies on.
#include <memory>

#include "pages/page.h"
#include "win/gdi.h"

GfxRegion RegionOfRect(const Rect* rect, const Rect& fallback) {
  const GfxRegion region = rgnNew();
  if (region == 0) return 0;
  const Rect& area = rect == nullptr || rectIsEmpty(rect) != 0 ? fallback : *rect;
  rgnSetRect(region, &area);
  return region;
}

Rect RegionBounds(GfxRegion region) {
  Rect bounds{0, 0, 0, 0};
  struct GdiRegion {
    HRGN handle = CreateRectRgn(0, 0, 0, 0);
    ~GdiRegion() {
      if (handle != nullptr) DeleteObject(handle);
    }
  } gdi;
  if (region == 0 || gdi.handle == nullptr || rgnToGdiRegion(gdi.handle, region, 0, 0) != 0) return bounds;
  RECT box{};
  if (GetRgnBox(gdi.handle, &box) == 0) return bounds;
  bounds = Rect{static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(box.bottom)};
  return bounds;
}

namespace {

Rect OwnArea(const Rect& bounds) {
  return Rect{0, 0, static_cast<std::int16_t>(bounds.right - bounds.left),
              static_cast<std::int16_t>(bounds.bottom - bounds.top)};
}

// A region made for one call and disposed after it.
struct ScratchRegion {
  GfxRegion handle;
  ~ScratchRegion() {
    if (handle != 0) rgnDispose(handle);
  }
};

}  // namespace

void TPage::InvalidateLocalRect(const Rect* rect) {
  ScratchRegion region{RegionOfRect(rect, OwnArea(bounds_))};
  if (region.handle != 0) AddUpdateRegion(region.handle);
}

void TPage::AddUpdateRegion(GfxRegion region) {
  if (updateRegion_ == 0) return;
  if (region == 0) {
    const Rect whole = OwnArea(bounds_);
    rgnUnionRect(updateRegion_, &whole);
  } else {
    rgnUnionRgn(updateRegion_, region);
  }
}

void TPage::ValidateRect(const Rect* rect) {
  ScratchRegion region{RegionOfRect(rect, OwnArea(bounds_))};
  if (region.handle != 0) ValidateRegion(region.handle);
}

void TPage::ValidateRegion(GfxRegion region) {
  if (updateRegion_ == 0) return;
  if (region == 0) rgnSetEmpty(updateRegion_);
  else rgnDiffRgn(updateRegion_, region);
}

void TPage::InvalidateRect(const Rect* rect, std::int16_t mode) {
  ScratchRegion region{RegionOfRect(rect, OwnArea(bounds_))};
  if (region.handle != 0) InvalidateRegion(region.handle, mode);
}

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

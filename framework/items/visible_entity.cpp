/*
 * Implements the placement and palette ownership of TVisibleEntity. Moves go through Offset, which
 * honours limit_, and CenterIn places the bounds within that same limit. The palette is disposed
 * only in AdoptPalette, which the destructor and CopyVisible use.
 */
#include "items/visible_entity.h"

#include <array>

#include "app/application.h"
#include "support/rect_utils.h"
#include "support/report_error.h"
#include "window/window.h"

TVisibleEntity::TVisibleEntity(TEntity* parent) : TEntity(parent) {
  type_ = kEntityTypeVisible;
  flags_ |= kEntityVisible;
}

// AdoptPalette(nullptr) frees any held palette; the main window then forgets this entity, a step
// skipped when there is no application or no main window.
TVisibleEntity::~TVisibleEntity() {
  AdoptPalette(nullptr);
  if (TApplication* application = TApplication::Get()) {
    if (TWindow* window = application->GetMainWindow()) window->ForgetItem(this);
  }
}

void TVisibleEntity::AdoptPalette(GfxPalette* palette) {
  // Adopting the palette already held does not dispose it.
  if (palette_ != nullptr && palette_ != palette) {
    if (const GfxErr error = gfxDisposePalette(palette_)) {
      ReportError("TVisibleEntity::~TVisibleEntity", error, 0, "Failed gfxDisposePalette");
    }
  }
  palette_ = palette;
}

std::int16_t TVisibleEntity::Init(TEntity* parent, std::int32_t id) { return TEntity::Init(parent, id); }

// Offset changes only position_, so home_ keeps the place last set here.
void TVisibleEntity::SetPosition(std::int16_t x, std::int16_t y) {
  position_ = Point{x, y};
  home_ = position_;
}

std::int16_t TVisibleEntity::Offset(std::int16_t* dx, std::int16_t* dy) {
  // With an empty limit, the full move is made and 1 is returned, even for a zero move.
  if (rectIsEmpty(&limit_) != 0) {
    rectOffset(&bounds_, *dx, *dy);
    position_.x = static_cast<std::int16_t>(position_.x + *dx);
    position_.y = static_cast<std::int16_t>(position_.y + *dy);
    return 1;
  }
  Rect moved = bounds_;
  rectOffset(&moved, *dx, *dy);
  // For example, bounds 0,0,10,10 inside limit 0,0,100,100 moved by dx 95: if PinRect leaves the
  // rect at left 90, then *dx becomes 90 and position_ moves by 90.
  if (PinRect(&limit_, &moved) == 0 || rectEqual(&moved, &bounds_) != 0) return 0;
  *dx = static_cast<std::int16_t>(moved.left - bounds_.left);
  *dy = static_cast<std::int16_t>(moved.top - bounds_.top);
  bounds_ = moved;
  position_.x = static_cast<std::int16_t>(position_.x + *dx);
  position_.y = static_cast<std::int16_t>(position_.y + *dy);
  return 1;
}

void TVisibleEntity::CenterIn(std::int16_t horizontal, std::int16_t vertical) {
  Rect centred = bounds_;
  CenterRect(&limit_, &centred, horizontal, vertical);
  // An unchanged rect returns early, so home_ is not reset.
  if (rectEqual(&centred, &bounds_) != 0) return;
  SetPosition(centred.left, centred.top);
  SetBounds(&centred);
}

void TVisibleEntity::CopyVisible(const TVisibleEntity& other) {
  CopyFrom(other);
  position_ = other.position_;
  bounds_ = other.bounds_;
  limit_ = other.limit_;
  home_ = other.home_;
  GfxPalette* copy = nullptr;
  if (other.palette_ != nullptr) {
    std::array<PaletteEntry, 256> entries{};
    // The entries pass through a 256-entry buffer into a new palette; if that fails, the copy
    // holds no palette but still takes the range fields.
    if (gfxGetPaletteEntries(other.palette_, 0, 256, entries.data()) == 0) copy = gfxNewPalette(256, entries.data());
    if (copy == nullptr) ReportError("TVisibleEntity::CopyVisible", gfxGetError(), 0, "Failed to copy palette");
  }
  AdoptPalette(copy);
  paletteFirst_ = other.paletteFirst_;
  paletteCount_ = other.paletteCount_;
}

std::int16_t TVisibleEntity::SetVisible(std::int16_t visible) {
  const std::int16_t previous = IsVisible();
  ChangeFlags(visible != 0 ? kEntityVisible : 0, visible != 0 ? 0 : kEntityVisible);
  return previous;
}

TEntity* TVisibleEntity::HitTest(const Point* point) {
  // A not-clickable entity is never hit, whatever its bounds.
  if ((flags_ & kEntityNotClickable) != 0) return nullptr;
  return rectContainsPoint(&bounds_, *point) != 0 ? this : nullptr;
}

std::int16_t TVisibleEntity::Draw(GfxPort*, const Rect* rect) {
  if (IsVisible() == 0) return 1;
  Rect overlap = bounds_;
  // The intersection is taken on a copy so bounds_ stays intact; a nonzero result means the areas
  // overlap.
  return rectIntersect(&overlap, rect) != 0 ? 0 : 1;
}

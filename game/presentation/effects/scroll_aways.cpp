#include "effects/scroll_aways.h"

namespace game {

void ScrollAway::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  strip_ = rect_;
  scroll_ = rect_;
  dx_ = 0;
  dy_ = 0;
  Prepare();
}

void ScrollAway::Draw(GfxRegion region) {
  if ((dx_ != 0 || dy_ != 0) && scroll_.right > scroll_.left && scroll_.bottom > scroll_.top)
    gfxScrollRect(&scroll_, dx_, dy_, 0);
  CopyToDestination(strip_, strip_);
  AddRect(region, scroll_);
  AddRect(region, strip_);
}

void ScrollAwayLeft::Prepare() { strip_.left = strip_.right; }

void ScrollAwayLeft::Advance(std::uint16_t t) {
  const std::int16_t p = strip_.left;
  strip_.right = p;
  strip_.left = X(FromEnd(t));
  scroll_.right = p;
  dx_ = static_cast<std::int16_t>(strip_.left - p);
}

void ScrollAwayRight::Prepare() { strip_.right = strip_.left; }

void ScrollAwayRight::Advance(std::uint16_t t) {
  const std::int16_t p = strip_.right;
  strip_.left = p;
  strip_.right = X(t);
  scroll_.left = p;
  dx_ = static_cast<std::int16_t>(strip_.right - p);
}

void ScrollAwayUp::Prepare() { strip_.top = strip_.bottom; }

void ScrollAwayUp::Advance(std::uint16_t t) {
  const std::int16_t p = strip_.top;
  strip_.bottom = p;
  strip_.top = Y(FromEnd(t));
  scroll_.bottom = p;
  dy_ = static_cast<std::int16_t>(strip_.top - p);
}

void ScrollAwayDown::Prepare() { strip_.bottom = strip_.top; }

void ScrollAwayDown::Advance(std::uint16_t t) {
  const std::int16_t p = strip_.bottom;
  strip_.top = p;
  strip_.bottom = Y(t);
  scroll_.top = p;
  dy_ = static_cast<std::int16_t>(strip_.bottom - p);
}

}  // namespace game

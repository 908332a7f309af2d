#include "effects/scroll_aways.h"

namespace game {

// The uncovered strip opens at the trailing edge of the old picture: moving
// left, the old picture uncovers the new one from the right.
const EdgeMotion kScrollAwayLeft{&Rect::left, &Rect::right, false, true};
const EdgeMotion kScrollAwayRight{&Rect::right, &Rect::left, false, false};
const EdgeMotion kScrollAwayUp{&Rect::top, &Rect::bottom, true, true};
const EdgeMotion kScrollAwayDown{&Rect::bottom, &Rect::top, true, false};

void ScrollAway::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  strip_ = rect_;
  scroll_ = rect_;
  dx_ = 0;
  dy_ = 0;
  strip_.*motion_.lead = strip_.*motion_.trail;
}

void ScrollAway::Advance(std::uint16_t t) {
  const std::int16_t previous = strip_.*motion_.lead;
  strip_.*motion_.trail = previous;
  strip_.*motion_.lead = EdgeAt(motion_, t);
  scroll_.*motion_.trail = previous;
  (motion_.vertical ? dy_ : dx_) = static_cast<std::int16_t>(strip_.*motion_.lead - previous);
}

void ScrollAway::Draw(GfxRegion region) {
  if ((dx_ != 0 || dy_ != 0) && scroll_.right > scroll_.left && scroll_.bottom > scroll_.top)
    gfxScrollRect(&scroll_, dx_, dy_, 0);
  CopyToDestination(strip_, strip_);
  AddRect(region, scroll_);
  AddRect(region, strip_);
}

}  // namespace game

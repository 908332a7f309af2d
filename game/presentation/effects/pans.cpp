#include "effects/pans.h"

#include <algorithm>

namespace game {

// The new picture enters by the trailing edge: a pan to the left brings it in
// at the right, the strip it came in by growing from the left.
const EdgeMotion kPanLeft{&Rect::left, &Rect::right, false, false};
const EdgeMotion kPanRight{&Rect::right, &Rect::left, false, true};
const EdgeMotion kPanUp{&Rect::top, &Rect::bottom, true, false};
const EdgeMotion kPanDown{&Rect::bottom, &Rect::top, true, true};

std::int16_t Pan::Offset() const {
  return GetOffsetPan() == OffsetPan::kNone || offset_ < 0 ? std::int16_t{0} : offset_;
}

void Pan::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  // The offset never reaches past the rectangle along the pan.
  const OffsetPan pan = GetOffsetPan();
  const bool vertical = pan == OffsetPan::kUp || pan == OffsetPan::kDown;
  const int extent = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  offset_ = static_cast<std::int16_t>(std::clamp<int>(offset_, -1, std::max(extent, 0)));
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  from_ = rect_;
  to_ = rect_;
  dx_ = 0;
  dy_ = 0;
  // The offset's rows or columns stay out of the strip from the start.
  const int inward = motion_.fromEnd ? -Offset() : Offset();
  from_.*motion_.lead = static_cast<std::int16_t>(from_.*motion_.lead + inward);
  from_.*motion_.trail = from_.*motion_.lead;
  to_.*motion_.lead = to_.*motion_.trail;
}

void Pan::Advance(std::uint16_t t) {
  from_.*motion_.lead = from_.*motion_.trail;
  std::int16_t edge = EdgeAt(motion_, t);
  // The far edge of the rectangle is where the strip ends; short of it, the
  // edge stands the offset further in.
  const std::int16_t farEdge = motion_.vertical ? rect_.bottom : rect_.right;
  if (!motion_.fromEnd && edge != farEdge) edge = static_cast<std::int16_t>(edge + Offset());
  if (motion_.fromEnd && edge == farEdge) edge = static_cast<std::int16_t>(edge - Offset());
  from_.*motion_.trail = edge;
  const auto shift = static_cast<std::int16_t>(from_.*motion_.lead - edge);
  (motion_.vertical ? dy_ : dx_) = shift;
  to_.*motion_.lead = static_cast<std::int16_t>(to_.*motion_.trail + shift);
}

void Pan::Draw(GfxRegion region) {
  if (dx_ != 0 || dy_ != 0) gfxScrollRect(&rect_, dx_, dy_, 0);
  CopyToDestination(from_, to_);
  AddRect(region, rect_);
}

}  // namespace game

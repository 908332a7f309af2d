/*
 * Slides the new picture in from one edge. Each frame copies a strip from one edge of the new
 * picture, as wide as has come in so far, to the same width at the opposite edge of the rect.
 * Prepare collapses both rects to nothing at opposite edges, Advance widens the source and sizes
 * the destination to match, and Draw copies it.
 */
#include "effects/scrolls.h"

namespace game {

void Scroll::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  from_ = rect_;
  to_ = rect_;
  // from_ and to_ take rect_ only after the base Init has run, and Prepare then empties them.
  Prepare();
}

void Scroll::Draw(GfxRegion region) {
  CopyToDestination(from_, to_);
  AddRect(region, to_);
}

void ScrollLeft::Prepare() {
  from_.right = from_.left;
  to_.left = to_.right;
}

void ScrollLeft::Advance(std::uint16_t t) {
  from_.right = X(t);
  // With the rect at 0..608 and X(t) at 100, from_ spans 0..100 and to_ spans 508..608.
  to_.left = static_cast<std::int16_t>(to_.right - (from_.right - from_.left));
}

void ScrollRight::Prepare() {
  from_.left = from_.right;
  to_.right = to_.left;
}

void ScrollRight::Advance(std::uint16_t t) {
  from_.left = X(FromEnd(t));
  to_.right = static_cast<std::int16_t>(to_.left + (from_.right - from_.left));
}

void ScrollUp::Prepare() {
  from_.bottom = from_.top;
  to_.top = to_.bottom;
}

void ScrollUp::Advance(std::uint16_t t) {
  from_.bottom = Y(t);
  to_.top = static_cast<std::int16_t>(to_.bottom - (from_.bottom - from_.top));
}

void ScrollDown::Prepare() {
  from_.top = from_.bottom;
  to_.bottom = to_.top;
}

void ScrollDown::Advance(std::uint16_t t) {
  from_.top = Y(FromEnd(t));
  to_.bottom = static_cast<std::int16_t>(to_.top + (from_.bottom - from_.top));
}

}  // namespace game

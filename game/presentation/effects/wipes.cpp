/*
 * Uncovers the new picture in place. Prepare collapses strip_ to nothing at the edge the wipe
 * starts from, each Advance makes it the band between the last edge and this step's, and Draw
 * copies only that band to the same place.
 */
#include "effects/wipes.h"

namespace game {

void Wipe::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  ADirectionalEffect::Init(source, destination, scratch, rect, n);
  strip_ = rect_;
  Prepare();
}

void Wipe::Draw(GfxRegion region) {
  CopyToDestination(strip_, strip_);
  AddRect(region, strip_);
}

void WipeLeft::Prepare() {
  strip_.left = strip_.right;
}

void WipeLeft::Advance(std::uint16_t t) {
  strip_.right = strip_.left;
  strip_.left = X(FromEnd(t));
}

void WipeRight::Prepare() {
  strip_.right = strip_.left;
}

void WipeRight::Advance(std::uint16_t t) {
  // With the edge at 100 before and X(t) at 140, only columns 100..140 are copied.
  strip_.left = strip_.right;
  strip_.right = X(t);
}

void WipeUp::Prepare() {
  strip_.top = strip_.bottom;
}

void WipeUp::Advance(std::uint16_t t) {
  strip_.bottom = strip_.top;
  strip_.top = Y(FromEnd(t));
}

void WipeDown::Prepare() {
  strip_.bottom = strip_.top;
}

void WipeDown::Advance(std::uint16_t t) {
  strip_.top = strip_.bottom;
  strip_.bottom = Y(t);
}

}  // namespace game

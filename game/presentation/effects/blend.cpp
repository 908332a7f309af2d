#include "effects/blend.h"

namespace game {

Blend::Blend(ADisplay& display, std::int16_t mode) : ANonDirectionalEffect(display), mode_(mode) {}

std::int16_t Blend::KeyOf(std::int16_t mode) {
  switch (mode) {
    case 0: return kDissolveKeyFast;
    case 1: return kDissolveKeyMedium;
    default: return kDissolveKeySlow;
  }
}

void Blend::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) {
  // The dissolve works over the rectangle as both pages address it, the
  // view's pixels whatever the frame's place on the screen.
  dissolve_.reset();
  if (source != nullptr && destination != nullptr) {
    auto dissolve = std::make_unique<Dissolve>(source, destination, KeyOf(mode_), rect);
    if (dissolve->Usable()) {
      stepTotal_ = dissolve->StepCount();
      dissolve_ = std::move(dissolve);
    }
  }
  ANonDirectionalEffect::Init(source, destination, scratch, rect, n);
}

std::int16_t Blend::Step(std::uint16_t t, GfxRegion region) {
  if (source_ == nullptr || destination_ == nullptr) return 0;
  const std::int16_t done = Advance(t);
  if (region != 0) rgnUnionRect(region, &rect_);
  return done;
}

std::int16_t Blend::Advance(std::uint16_t t) {
  if (ended_ != 0) return 1;
  if (dissolve_ == nullptr) {
    // Pages the dissolve cannot blend: the new picture at the end.
    if (t < duration_) return 0;
    gfxCopyBits(destination_, source_, &rect_, &rect_, kGfxModeCopy);
    ended_ = 1;
    return 1;
  }
  const std::int32_t due = StepsDue(t);
  while (lastPatternStep_ < due) {
    ++lastPatternStep_;
    if (dissolve_->DissolveStep() != 0) {
      ended_ = 1;
      return 1;
    }
  }
  return 0;
}

}  // namespace game

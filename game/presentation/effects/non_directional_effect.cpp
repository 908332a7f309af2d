/*
 * Paces a pattern's steps by elapsed milliseconds and restores the display's transition time on
 * deletion: Init works out a 16.16 rate once, and StepsDue turns each frame's t into a step count.
 */
#include "effects/non_directional_effect.h"

#include "display/display.h"

namespace game {

ANonDirectionalEffect::ANonDirectionalEffect(ADisplay& display)
    : display_(display), savedTransitionTime_(display.GetTransitionTime()) {
  display_.SetBlendTime(savedTransitionTime_);
}

ANonDirectionalEffect::~ANonDirectionalEffect() { display_.SetTransitionTime(savedTransitionTime_); }

void ANonDirectionalEffect::Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect,
                                 std::uint16_t n) {
  AEffect::Init(source, destination, scratch, rect, n);
  const std::uint32_t drawing = stepTotal_ > 1 ? static_cast<std::uint32_t>(stepTotal_ - 1) : 0;
  // stepTotal_ must be set before this runs; e.g. 11 steps over 500 ms gives 1310, so t = 250
  // yields 4.
  stepRate_ = (drawing << 16) / duration_;
}

std::int32_t ANonDirectionalEffect::StepsDue(std::uint16_t t) const {
  if (t >= duration_) return stepTotal_;
  return static_cast<std::int32_t>((std::uint32_t{t} * stepRate_) >> 16);
}

}  // namespace game

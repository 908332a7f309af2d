// The stepped cross-fade through the third page: each step blends the old
// picture (the destination page) and the new one (the source page) into
// the scratch page, whole, alpha falling from 255 by 32, 16 or 8 a step
// (speed 0, 1, other) to 0, the new picture exactly. The display shows the
// scratch page after each step and makes it the buffer at the end.
#pragma once

#include "effects/non_directional_effect.h"
#include "pixels/port_pixels.h"

namespace game {

class BlendMMX : public ANonDirectionalEffect {
 public:
  BlendMMX(ADisplay& display, std::int16_t mode);
  // n: the display's step count.
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;
  // Never done by itself: the display runs its steps.
  std::int16_t Step(std::uint16_t t, GfxRegion region) override;

  std::int32_t Alpha() const { return alpha_; }

 private:
  PortPixels old_;
  PortPixels new_;
  PortPixels out_;
  std::int32_t alpha_ = 255;
  std::int32_t alphaStep_;
};

}  // namespace game

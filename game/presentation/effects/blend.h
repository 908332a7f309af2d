// The dissolve cross-fade: the new picture blended in over the old one by
// the pattern table of the transition speed, as time passes.
#pragma once

#include <memory>

#include "dissolve/dissolve.h"
#include "effects/non_directional_effect.h"

namespace game {

class Blend : public ANonDirectionalEffect {
 public:
  // mode: the transition speed, 0-2.
  Blend(ADisplay& display, std::int16_t mode);
  // Sets up the dissolve over the rectangle of both pages.
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;
  std::int16_t Step(std::uint16_t t, GfxRegion region) override;

  static std::int16_t KeyOf(std::int16_t mode);

 private:
  // Runs the pattern steps due by t; 1 once the pattern has ended.
  std::int16_t Advance(std::uint16_t t);

  std::int16_t mode_;
  std::unique_ptr<Dissolve> dissolve_;
  std::int16_t ended_ = 0;
};

}  // namespace game

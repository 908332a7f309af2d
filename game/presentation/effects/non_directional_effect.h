// The cross-fades. Made with the display's transition time in force, each
// sets the display's time to its own (200, 700 or 1200 ms for transition
// times of 300, 500 and 700 ms) for the flush that runs it, and puts the
// transition time back when it is deleted.
#pragma once

#include <cstdint>

#include "effects/effect.h"

namespace game {

class ADisplay;

class ANonDirectionalEffect : public AEffect {
 public:
  explicit ANonDirectionalEffect(ADisplay& display);
  ~ANonDirectionalEffect() override;
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;

 protected:
  // How many pattern steps are due at t: the steps that draw spread evenly
  // over the duration, the last one (which ends the pattern) at its end.
  std::int32_t StepsDue(std::uint16_t t) const;

  std::int16_t lastPatternStep_ = 0;
  std::int16_t stepTotal_ = 0;
  std::uint32_t stepRate_ = 0;  // 16.16 drawing steps per millisecond

 private:
  ADisplay& display_;
  std::int16_t savedTransitionTime_;
};

}  // namespace game

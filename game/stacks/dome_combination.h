// The slider positions of a dome's lock, kept in one game variable: position
// p (0 to 24, left to right) is bit 24 - p, set where a slider stands. Five
// sliders at the left end are 0x1F00000. The lock is solved when the value
// equals the game's combination "aDomeCombo".
#pragma once

#include <cstdint>

#include "state/state_value.h"

namespace game {

class AStateMgr;

inline constexpr std::int32_t kSlidersAtLeft = 0x1F00000;
inline constexpr std::int16_t kSliderPositions = 25;

class DomeCombination {
 public:
  // The variable (made when absent), reset to the sliders at the left.
  DomeCombination(AStateMgr& variables, const char* name);

  bool IsSet(std::int16_t position) const;
  void SetPosition(std::int16_t position);
  void ClearPosition(std::int16_t position);
  void Reset() { value_.Set(kSlidersAtLeft); }
  bool IsSolved() const;
  std::int32_t Value() const { return value_.Get(); }

 private:
  static std::int32_t BitOf(std::int16_t position);

  StateValue value_;
  StateValue solution_;
};

// The slider position (0-based) under the view's x, with 1-based bounds:
// position p covers 211 + 7.88 p < x <= 211 + 7.88 (p + 1); a position
// outside low..high is held to the nearest bound.
std::int16_t SliderPositionAt(std::int16_t x, std::int16_t low, std::int16_t high);

}  // namespace game

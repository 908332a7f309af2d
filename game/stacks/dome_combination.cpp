/*
 * Stores a dome's slider positions as bits of one game variable and compares them with the
 * variable aDomeCombo; SliderPositionAt turns a view x into a position for the drag code.
 */
#include "dome_combination.h"

#include <cmath>

#include "state/state_mgr.h"

namespace game {

DomeCombination::DomeCombination(AStateMgr& variables, const char* name)
    : value_(variables.GetValue(name)), solution_(variables.GetValue("aDomeCombo")) {
  Reset();
}

std::int32_t DomeCombination::BitOf(std::int16_t position) {
  // A position outside 0..24 gives no bit, so setting or clearing it changes nothing and IsSet
  // reports false.
  if (position < 0 || position >= kSliderPositions) return 0;
  return std::int32_t{1} << (kSliderPositions - 1 - position);
}

bool DomeCombination::IsSet(std::int16_t position) const { return (value_.Get() & BitOf(position)) != 0; }

void DomeCombination::SetPosition(std::int16_t position) { value_.Set(value_.Get() | BitOf(position)); }

void DomeCombination::ClearPosition(std::int16_t position) { value_.Set(value_.Get() & ~BitOf(position)); }

bool DomeCombination::IsSolved() const {
  // An unset combination counts as 0.
  const std::int32_t solution = solution_.IsUnset() ? 0 : solution_.Get();
  return value_.Get() == solution;
}

std::int16_t SliderPositionAt(std::int16_t x, std::int16_t low, std::int16_t high) {
  const double v = (x - 211.0) / 7.88;
  const double whole = std::trunc(v);
  // Rounded up: the right edge of a position belongs to it.
  const auto position = static_cast<std::int32_t>(v != whole ? whole + 1 : whole);
  // Example: x = 250 gives v = 4.95, rounded up to 5, which lies within low 3 and high 5, so 4 is
  // returned; x = 212 gives 1, below low 3, so 2 is returned.
  if (low > position) return static_cast<std::int16_t>(low - 1);
  if (high < position) return static_cast<std::int16_t>(high - 1);
  return static_cast<std::int16_t>(position - 1);
}

}  // namespace game

/*
 * Draws the elevator combination into the state variables.
 */
#include "prison_combination.h"

#include "state/state_mgr.h"
#include "utilities/random_range.h"

namespace game {

void MakePrisonCombination(AStateMgr& variables) {
  std::int32_t value = 0;
  // Draws of 2, 1, 3, 3, 1 build 21331.
  for (int digit = 0; digit < 5; ++digit) value = value * 10 + RandomRange(1, 3);
  variables.GetValue("pCorrectOrder").Set(value);
}

}  // namespace game

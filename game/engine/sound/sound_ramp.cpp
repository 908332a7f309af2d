/*
 * One pass of a volume or balance ramp toward its target, and a clamped balance packed as left and
 * right channel volumes.
 */
#include "sound/sound_ramp.h"

#include <algorithm>

namespace game {

bool RampVolume(std::int16_t* current, std::int16_t target) {
  const auto difference = static_cast<std::int16_t>(target - *current);
  double step = difference / 30.0;
  // The thirtieth truncates, so below 30 away this floor of 1 keeps the volume moving.
  if (difference < 0 && step > -1.0) step = -1.0;
  if (difference > 0 && step < 1.0) step = 1.0;
  if (step != 0.0)
    *current = static_cast<std::int16_t>(*current + static_cast<std::int16_t>(step));
  else
    *current = target;
  return *current == target;
}

bool RampBalance(std::int16_t* current, std::int16_t target) {
  const std::int32_t difference = target - *current;
  if (difference == 0) return true;
  // Under 10 away the truncated step is 0 and the balance jumps to target.
  const std::int32_t step = difference / 10;
  *current = static_cast<std::int16_t>(step == 0 ? target : *current + step);
  return *current == target;
}

std::int16_t ClampBalance(std::int32_t balance) { return static_cast<std::int16_t>(std::clamp(balance, -256, 256)); }

std::uint32_t BalanceToChannelVolume(std::int16_t balance) {
  const std::int32_t leftShare = 256 - ClampBalance(balance);
  // Balance -256 gives 512*128 - 1 = 65535; 0 gives 32768 left, 32767 right.
  const auto left = static_cast<std::uint16_t>(leftShare * 128 - (leftShare >> 9));
  const auto right = static_cast<std::uint16_t>(65535 - left);
  return left | (static_cast<std::uint32_t>(right) << 16);
}

}  // namespace game

// The steps by which the sound thread moves a background sound's volume and
// balance toward their targets, and a balance as the two channel volumes
// the mixer takes.
#pragma once

#include <cstdint>

namespace game {

// One pass: a thirtieth of the way, at least 1 toward the target. True when
// the volume has reached its target.
bool RampVolume(std::int16_t* current, std::int16_t target);
// One pass: a tenth of the way, or all of it once that tenth is 0. True
// when the balance has reached its target.
bool RampBalance(std::int16_t* current, std::int16_t target);

// -256 left only, 0 centre, 256 right only; outside values are held there.
std::int16_t ClampBalance(std::int32_t balance);
// Left in the low word, right in the high word, as the mixer's channel
// volume takes them.
std::uint32_t BalanceToChannelVolume(std::int16_t balance);

}  // namespace game

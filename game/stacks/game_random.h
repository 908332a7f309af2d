// The seed of the game's random draws. A new game seeds the generator once,
// before its first draw, from the seed source: the millisecond clock, or
// the seed a test or a scripted playthrough gives, so that the same seed
// gives the same game.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

// Null puts the millisecond clock back.
void SetGameSeedSource(std::function<std::uint32_t()> source);
// Seeds the generator RandomRange draws from.
void SeedGameRandom();

}  // namespace game

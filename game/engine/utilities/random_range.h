// A number drawn evenly from a range, on the C library's generator (rand,
// seeded with srand), so that a seed gives the same game again. Each draw
// of the generator gives 15 bits; wider ranges take several.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

// Low to high inclusive, each value equally often. A high below low is
// refused: reported, and low is the answer.
std::int32_t RandomRange(std::int32_t low, std::int32_t high);
// The same on another source of 15-bit draws (0 to 0x7FFF).
std::int32_t RandomRange(std::int32_t low, std::int32_t high, const std::function<std::uint32_t()>& draw15);

}  // namespace game

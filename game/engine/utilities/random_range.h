// A number drawn evenly from a range, on the C library's generator (rand,
// seeded with srand), so that a seed gives the same game again. Each draw
// of the generator gives 15 bits; wider ranges take several.
#pragma once

#include <cstdint>
#include <functional>

namespace game {

// Low to high inclusive. A draw is taken again only when it lies above the
// last whole run of the range's values (for 1..3 only 0x7FFF is), so a
// value comes up at most once more often than another. A high below low is
// refused: reported, and low is the answer.
std::int32_t RandomRange(std::int32_t low, std::int32_t high);
// The same on another source of 15-bit draws (0 to 0x7FFF).
std::int32_t RandomRange(std::int32_t low, std::int32_t high, const std::function<std::uint32_t()>& draw15);

}  // namespace game

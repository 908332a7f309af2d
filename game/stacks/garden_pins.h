// The garden's fixed tables: the pin model (which movie shows each of the
// 25 patterns, the grid of 5 by 5 cells under the click at each of its four
// turns, the pin codes the buttons accept, the turning movie's times) and
// the two viewers' times. Every lookup refuses what lies outside its table.
#pragma once

#include <cstdint>
#include <optional>

namespace game {

inline constexpr std::int16_t kPinPatterns = 25;
inline constexpr std::int16_t kPinTurns = 4;

// The movie code of pattern p (1 to 25); none for another p.
std::optional<std::int16_t> PinPatternMovie(std::int32_t pattern);
// The cell (1 to 25) under the click at (x, y) with the model at its turn
// (1 to 4), a click less than a cell left of or above the grid counting as
// in its first column or row; none for a click farther outside or another
// turn.
std::optional<std::int16_t> PinCellAt(std::int32_t x, std::int32_t y, std::int32_t turn);
// The code of the buttons' setting (1 to 5) and a cell: the setting's digits
// followed by the cell's, as the buttons read it; none when it is not one
// of the codes they accept.
std::optional<std::int32_t> ValidPinCode(std::int32_t buttons, std::int32_t cell);
// The turning movie's times from turn t (1 to 4) to the next.
struct MovieSpan {
  std::int32_t start;
  std::int32_t end;
};
std::optional<MovieSpan> PinTurnSpan(std::int32_t turn);
// The viewers' movie times at positions 0 to 11.
std::optional<std::int32_t> RightViewerTime(std::int32_t position);
std::optional<std::int32_t> LeftViewerTime(std::int32_t position);

}  // namespace game

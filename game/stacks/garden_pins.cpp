/*
 * Holds the garden's fixed tables and the lookups over them. Each lookup reads through At, which
 * returns no value for an index outside its table. PinCellAt turns a click into a grid column and
 * row and numbers the cell by the model's turn. ValidPinCode joins two numbers' decimal digits and
 * searches the accepted codes, and PinTurnSpan reads two neighbouring turning times.
 */
#include "garden_pins.h"

#include <array>
#include <string>

namespace game {
namespace {

// Indexed by pattern minus one; several patterns share a movie.
constexpr std::array<std::int16_t, 25> kPatternMovies = {1, 2, 1, 2, 1, 3, 4, 3, 4, 5, 1, 1, 2,
                                                          3, 4, 2, 5, 6, 7, 8, 3, 4, 9, 10, 11};
constexpr std::array<std::int32_t, 30> kValidCodes = {10,  11,  12,  16,  17,  20,  211, 216, 221, 222,
                                                       30,  312, 313, 314, 315, 317, 318, 319, 320, 323,
                                                       324, 325, 40,  45,  50,  53,  54,  58,  59,  510};
// Turn t reads entries t and t + 1, so turn 4 gives 3616 to 4846.
constexpr std::array<std::int32_t, 8> kTurnTimes = {8416, 0, 1216, 2416, 3616, 4846, 6016, 7216};
constexpr std::array<std::int32_t, 12> kRightViewer = {0,    816,  1617, 2416, 3216, 4016,
                                                        4816, 5616, 6416, 7216, 8016, 8816};
constexpr std::array<std::int32_t, 12> kLeftViewer = {0,    816,  1616, 2416, 3216, 4016,
                                                       4816, 5616, 6416, 7216, 8016, 8816};

// The grid's corner and its cells' sizes, in tenths of a pixel.
constexpr std::int32_t kGridLeft = 279;
constexpr std::int32_t kGridTop = 325;
constexpr std::int32_t kCellWidth10 = 98;
constexpr std::int32_t kCellHeight10 = 108;
constexpr std::int32_t kGridCells = 5;

// Any negative or too large index gives nullopt, and the array is never read outside its size.
template <class Table>
std::optional<std::int32_t> At(const Table& table, std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= table.size()) return std::nullopt;
  return table[static_cast<std::size_t>(i)];
}

}  // namespace

std::optional<std::int16_t> PinPatternMovie(std::int32_t pattern) {
  const std::optional<std::int32_t> movie = At(kPatternMovies, pattern - 1);
  if (!movie) return std::nullopt;
  return static_cast<std::int16_t>(*movie);
}

std::optional<std::int16_t> PinCellAt(std::int32_t x, std::int32_t y, std::int32_t turn) {
  if (turn < 1 || turn > kPinTurns) return std::nullopt;
  // Cut towards zero: the model's hotspot reaches a little left of and
  // above the grid's corner, and a click there is in the first column or
  // row. A whole cell or more outside is no cell.
  const std::int32_t fx = (x - kGridLeft) * 10 / kCellWidth10;
  const std::int32_t fy = (y - kGridTop) * 10 / kCellHeight10;
  // Examples: x 278 gives -10 / 98 = 0, the first column; x 269 gives -100 / 98 = -1, refused; x
  // 327 gives 480 / 98 = 4, the last column.
  if (fx < 0 || fy < 0 || fx >= kGridCells || fy >= kGridCells) return std::nullopt;
  std::int32_t cell = 0;
  // Turn 3 numbers row by row from 1 at the corner, and the other turns rotate or mirror that
  // numbering. The corner cell (fx 0, fy 0) is 25 at turn 1, 21 at turn 2, 1 at turn 3 and 5 at
  // turn 4. Default is reached only by turn 4.
  switch (turn) {
    case 1:
      cell = (5 - fx) + (20 - 5 * fy);
      break;
    case 2:
      cell = (20 - 5 * fx) + (fy + 1);
      break;
    case 3:
      cell = (fx + 1) + 5 * fy;
      break;
    default:
      cell = 5 * fx + (5 - fy);
      break;
  }
  return static_cast<std::int16_t>(cell);
}

std::optional<std::int32_t> ValidPinCode(std::int32_t buttons, std::int32_t cell) {
  if (buttons < 1 || buttons > 5 || cell < 1 || cell > kPinPatterns) return std::nullopt;
  // Decimal digits joined: buttons 5 and cell 10 give 510, buttons 1 and cell 1 give 11. The
  // accepted list is then searched in order.
  const std::int32_t code = std::stoi(std::to_string(buttons) + std::to_string(cell));
  for (std::int32_t valid : kValidCodes)
    if (valid == code) return code;
  return std::nullopt;
}

std::optional<MovieSpan> PinTurnSpan(std::int32_t turn) {
  if (turn < 1 || turn > kPinTurns) return std::nullopt;
  // turn + 1 is at most 5, within the 8 entries, so both reads hold a value.
  return MovieSpan{*At(kTurnTimes, turn), *At(kTurnTimes, turn + 1)};
}

// The position indexes the table directly, 0 to 11.
std::optional<std::int32_t> RightViewerTime(std::int32_t position) { return At(kRightViewer, position); }
std::optional<std::int32_t> LeftViewerTime(std::int32_t position) { return At(kLeftViewer, position); }

}  // namespace game

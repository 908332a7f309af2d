/*
 * Turns marble variables into grid holes and holes into screen rectangles for the temple's marble
 * puzzle, and checks the solution. In the close view hole centres lie on a linear grid from
 * (140,32) with fractional spacings, and positions are rounded half up. The far view takes each
 * row's top, left and spacing from tables to give perspective. MarbleHoleOf and MarbleValue
 * convert between variables and holes. MarbleHoleAt snaps a point to a hole, and the two Rect
 * functions place a marble in either view.
 */
#include "temple_marbles.h"

#include "utilities/fixed_point.h"

namespace game {
namespace {

constexpr double kHoleLeft = 140;
constexpr double kHoleTop = 32;
constexpr double kColumnSpacing = 13.625;
constexpr double kRowSpacing = 13.458;

// The far view's tables, by the row value (entry 0 first): the row's top,
// the left of its first column and its column spacing.
constexpr std::array<std::int16_t, 25> kFarTop{261, 263, 265, 267, 268, 270, 272, 274, 276, 278, 281, 284, 285,
                                               288, 290, 293, 295, 298, 300, 303, 306, 309, 311, 314, 316};
constexpr std::array<std::int16_t, 25> kFarLeft{246, 245, 244, 243, 243, 241, 240, 240, 239, 238, 237, 237, 236,
                                                235, 234, 233, 232, 231, 230, 229, 228, 227, 226, 226, 225};
constexpr std::array<double, 25> kFarSpacing{4.56, 4.68, 4.76, 4.84, 4.84, 4.96, 5.04, 5.04, 5.12,
                                             5.20, 5.28, 5.28, 5.36, 5.44, 5.40, 5.60, 5.72, 5.80,
                                             5.88, 5.96, 6.04, 6.12, 6.20, 6.20, 6.28};

constexpr std::array<std::int32_t, kMarbleCount> kSolution{
    MarbleValue({17, 9}), MarbleValue({22, 6}), 0, MarbleValue({1, 16}), MarbleValue({1, 22}), MarbleValue({4, 2})};

bool OnGrid(std::int32_t n) { return n >= 1 && n <= kMarbleGridSize; }

}  // namespace

const std::array<Rect, kMarbleCount> kFarViewHomes{
    {{375, 253, 379, 255}, {377, 257, 381, 259}, {379, 261, 383, 263}, {381, 265, 385, 267}, {383, 268, 387, 270},
     {385, 273, 389, 275}}};

std::optional<MarbleHole> MarbleHoleOf(std::int32_t value) {
  // Example: 0x00110009 gives row 17, column 9. Value 0 gives row 0, which fails OnGrid, so the
  // tray has no hole.
  const auto row = static_cast<std::int16_t>(static_cast<std::uint32_t>(value) >> 16);
  const auto column = static_cast<std::int16_t>(value & 0xFFFF);
  if (!OnGrid(row) || !OnGrid(column)) return std::nullopt;
  return MarbleHole{row, column};
}

std::optional<MarbleHole> MarbleHoleAt(Point point) {
  // Example: point (154,46) gives (14/13.625, 14/13.458), about (1.03, 1.04), which rounds to
  // index (1,1) and so to hole (2,2). Indices outside 0 to 24 are beyond the grid.
  const std::int32_t column = RoundHalfUp((point.x - kHoleLeft) / kColumnSpacing);
  const std::int32_t row = RoundHalfUp((point.y - kHoleTop) / kRowSpacing);
  if (column < 0 || column > 24 || row < 0 || row > 24) return std::nullopt;
  return MarbleHole{static_cast<std::int16_t>(row + 1), static_cast<std::int16_t>(column + 1)};
}

Rect MarbleHoleRect(MarbleHole hole, const Rect& size) {
  const double x = kHoleLeft + (hole.column - 1) * kColumnSpacing;
  const double y = kHoleTop + (hole.row - 1) * kRowSpacing;
  // Fixed offsets from the rounded hole centre give the hotspot's top-left corner. Example: hole
  // (1,1) has its centre at (140,32), so the corner is (134,24).
  const auto left = static_cast<std::int16_t>(RoundHalfUp(x) - 6);
  const auto top = static_cast<std::int16_t>(RoundHalfUp(y) - 8);
  return Rect{left, top, static_cast<std::int16_t>(left + size.right - size.left),
              static_cast<std::int16_t>(top + size.bottom - size.top)};
}

Rect FarViewMarbleRect(std::int32_t value) {
  const std::optional<MarbleHole> hole = MarbleHoleOf(value);
  // The tables hold rows 0 to 24: a marble in row 25 has no place there.
  if (!hole || hole->row >= static_cast<std::int16_t>(kFarTop.size())) return Rect{0, 0, 0, 0};
  const auto r = static_cast<std::size_t>(hole->row);
  // Example: row 1, column 1 gives x = 245 + 0 and y = 263, so a 4 by 2 rectangle at (245,263).
  const auto x = static_cast<std::int16_t>(RoundHalfUp((hole->column - 1) * kFarSpacing[r] + kFarLeft[r]));
  const std::int16_t y = kFarTop[r];
  return Rect{x, y, static_cast<std::int16_t>(x + 4), static_cast<std::int16_t>(y + 2)};
}

bool MarblePatternSolved(const std::array<std::int32_t, kMarbleCount>& values) {
  for (int n = 0; n < kMarbleCount; ++n) {
    // Each word as the unsigned 16-bit value it is.
    const auto value = static_cast<std::uint32_t>(values[static_cast<std::size_t>(n)]);
    const auto wanted = static_cast<std::uint32_t>(kSolution[static_cast<std::size_t>(n)]);
    // The high and low halves are compared separately as 16-bit values. Yellow's wanted 0 requires
    // that marble to be on the tray.
    if ((value >> 16 & 0xFFFF) != (wanted >> 16) || (value & 0xFFFF) != (wanted & 0xFFFF)) return false;
  }
  return true;
}

}  // namespace game

// The temple's marble puzzle, its geometry and its pattern: six marbles
// (red, orange, yellow, green, blue, violet) lie on a tray or in the holes
// of a 25 by 25 grid. A marble's game variable is 0 on the tray, else its
// row (1-25) in the high 16 bits and its column (1-25) in the low ones.
// The grid is seen close up, where the player carries the marbles, and far
// off in perspective.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "gfx/rect.h"

namespace game {

inline constexpr int kMarbleCount = 6;
inline constexpr int kMarbleGridSize = 25;
// The marbles' variables, which are also their hotspots' names, in order.
inline constexpr std::array<const char*, kMarbleCount> kMarbleNames{"tRed",   "tOrange", "tYellow",
                                                                    "tGreen", "tBlue",   "tViolet"};
// The marbles' pictures in the extras archive (tBMP), in marble order.
inline constexpr std::uint16_t kFirstMarbleBitmap = 200;
// Where the tray lies in the close view: the strip kept to lift marbles off
// it.
inline constexpr Rect kMarbleTrayStrip{533, 107, 546, 279};

struct MarbleHole {
  std::int16_t row;
  std::int16_t column;
  bool operator==(const MarbleHole&) const = default;
};

constexpr std::int32_t MarbleValue(MarbleHole hole) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(hole.row) << 16 |
                                   static_cast<std::uint16_t>(hole.column));
}
// The hole a variable names; none for 0 (the tray) and for a row or column
// outside 1-25.
std::optional<MarbleHole> MarbleHoleOf(std::int32_t value);

// The hole nearest to a point of the close view; none beyond the grid's
// half-hole margin (the marble then goes home).
std::optional<MarbleHole> MarbleHoleAt(Point point);
// A marble's hotspot of that size placed into the hole.
Rect MarbleHoleRect(MarbleHole hole, const Rect& size);
// Where a marble of that variable is drawn in the far view; empty for the
// tray's marbles (their far-view home rectangles are the caller's) and for
// a row the far view's tables have no entry for.
Rect FarViewMarbleRect(std::int32_t value);
// The far view's rectangles of the marbles on the tray, in marble order.
extern const std::array<Rect, kMarbleCount> kFarViewHomes;

// Red (17, 9), orange (22, 6), yellow on the tray, green (1, 16), blue
// (1, 22), violet (4, 2).
bool MarblePatternSolved(const std::array<std::int32_t, kMarbleCount>& values);

}  // namespace game

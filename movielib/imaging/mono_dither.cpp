#include "imaging/mono_dither.h"

#include <array>

namespace movielib::imaging {
namespace {

// Pixel (x, y) of the pattern of level L is white when L reaches this
// threshold: the 4 x 4 Bayer matrix plus one, so level L lights exactly L
// pixels and a pixel once lit stays lit at every higher level.
constexpr unsigned kThreshold[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};

constexpr std::array<std::array<std::uint8_t, 4>, 17> MakePatterns() {
  std::array<std::array<std::uint8_t, 4>, 17> patterns{};
  for (unsigned level = 0; level <= 16; ++level) {
    for (unsigned row = 0; row < 4; ++row) {
      unsigned bits = 0;
      for (unsigned column = 0; column < 4; ++column) {
        if (level >= kThreshold[row][column]) bits |= 0x80u >> column;
      }
      patterns[level][row] = static_cast<std::uint8_t>(bits);
    }
  }
  return patterns;
}
constexpr auto kPatterns = MakePatterns();

}  // namespace

unsigned MonoGreyLevel(unsigned cell) {
  const unsigned b = cell & 15;
  const unsigned g = (cell >> 4) & 31;
  const unsigned r = (cell >> 9) & 31;
  const unsigned blue = (b << 4) | b;
  const unsigned green = (g << 3) | (g >> 2);
  const unsigned red = (r << 3) | (r >> 2);
  const unsigned s = blue + 6 * green + 3 * red;
  const unsigned level = s / 150;
  return level != 0 && s % 150 == 0 ? level - 1 : level;
}

void BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes> block) {
  for (unsigned cell = 0; cell < kCellCount; ++cell) {
    const auto& pattern = kPatterns[MonoGreyLevel(cell)];
    for (unsigned row = 0; row < 4; ++row) block[row * kCellCount + cell] = pattern[row];
  }
}

}  // namespace movielib::imaging

#include "utilities/random_range.h"

#include <cstdlib>

#include "report/game_report.h"

namespace game {
namespace {
constexpr int kBitsPerDraw = 15;
constexpr std::uint32_t kDrawMask = (1u << kBitsPerDraw) - 1;
}  // namespace

std::int32_t RandomRange(std::int32_t low, std::int32_t high, const std::function<std::uint32_t()>& draw15) {
  if (high < low) {
    ReportError("RandomRange", 0, "the range's top is below its bottom");
    return low;
  }
  const std::uint64_t count = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
  // As many draws as the range needs; the values above the last whole run
  // of the count's values (space - space mod count) are drawn again, so no
  // value comes up more than once more often than another.
  int draws = 1;
  std::uint64_t space = std::uint64_t{1} << kBitsPerDraw;
  while (space < count) {
    space <<= kBitsPerDraw;
    ++draws;
  }
  const std::uint64_t limit = space - space % count;
  std::uint64_t value = 0;
  do {
    value = 0;
    for (int i = 0; i < draws; ++i) value = value << kBitsPerDraw | (draw15() & kDrawMask);
  } while (value > limit);
  return static_cast<std::int32_t>(std::int64_t{low} + static_cast<std::int64_t>(value % count));
}

std::int32_t RandomRange(std::int32_t low, std::int32_t high) {
  return RandomRange(low, high, [] { return static_cast<std::uint32_t>(std::rand()); });
}

}  // namespace game

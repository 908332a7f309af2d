/*
 * Carries out the icon puzzle's state changes. ToggleIcon keeps the pressed-icon mask and the
 * packed order in step: it unpacks the order with IconsInOrder and repacks what remains with
 * OrderOf. IconLook reads both the mask and the order to choose each icon's picture.
 */
#include "jungle_icons.h"

namespace game {
namespace {

constexpr std::uint32_t kIconBits = 5;
constexpr std::uint32_t kIconField = 31;

bool IsIcon(std::int16_t n) { return n >= 1 && n <= kIconCount; }

std::uint32_t MaskOf(std::int16_t n) { return 1u << static_cast<std::uint32_t>(n - 1); }

// Packs icons first to last into five-bit fields, with the last in the lowest field: {3, 7} gives
// 3 << 5 | 7 = 103.
std::int32_t OrderOf(const std::int16_t* icons, int count) {
  std::uint32_t order = 0;
  for (int i = 0; i < count; ++i) order = order << kIconBits | static_cast<std::uint32_t>(icons[i]);
  return static_cast<std::int32_t>(order);
}

}  // namespace

int IconsInOrder(std::int32_t order, std::int16_t* icons) {
  std::int16_t reversed[kIconsInASequence + 2];
  int count = 0;
  // Reads fields from the low end until nothing is left, at most seven of them. No icon is 0, so a
  // zero field ends the order. 103 reads 7 then 3 and returns {3, 7} with count 2.
  for (auto rest = static_cast<std::uint32_t>(order); rest != 0 && count < kIconsInASequence + 2; rest >>= kIconBits)
    reversed[count++] = static_cast<std::int16_t>(rest & kIconField);
  for (int i = 0; i < count; ++i) icons[i] = reversed[count - 1 - i];
  return count;
}

IconPress ToggleIcon(IconState& state, std::int16_t n) {
  if (!IsIcon(n)) return IconPress::kRefused;
  const std::uint32_t mask = MaskOf(n);
  auto icons = static_cast<std::uint32_t>(state.icons);
  std::int16_t inOrder[kIconsInASequence + 2];
  const int count = IconsInOrder(state.order, inOrder);
  if ((icons & mask) != 0) {
    // Released: it leaves the order, whichever place it had.
    std::int16_t kept[kIconsInASequence + 2];
    int keptCount = 0;
    // Releasing 7 from {3, 7, 12} repacks {3, 12} as 108.
    for (int i = 0; i < count; ++i)
      if (inOrder[i] != n) kept[keptCount++] = inOrder[i];
    state.icons = static_cast<std::int32_t>(icons & ~mask);
    state.order = OrderOf(kept, keptCount);
    return IconPress::kReleased;
  }
  // A sixth would push the first out of the 32 bits' reach.
  if (count >= kIconsInASequence) return IconPress::kRefused;
  state.icons = static_cast<std::int32_t>(icons | mask);
  state.order = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.order) << kIconBits |
                                          static_cast<std::uint32_t>(n));
  return IconPress::kPressed;
}

std::int16_t IconLook(const IconState& state, bool solved, std::int16_t n) {
  if (solved) return 2;
  if (!IsIcon(n) || (static_cast<std::uint32_t>(state.icons) & MaskOf(n)) == 0) return 0;
  // Only the lowest field, the last pressed, shows 1.
  return (static_cast<std::uint32_t>(state.order) & kIconField) == static_cast<std::uint32_t>(n) ? 1 : 2;
}

}  // namespace game

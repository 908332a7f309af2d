// The icon puzzle of the jungle's tunnels: 25 icons, at most five pressed
// at a time. The pressed icons are a mask (bit n - 1 for icon n) and their
// order, five bits an icon with the last pressed in the lowest five bits.
// The right five in the right order open the book.
#pragma once

#include <cstdint>

namespace game {

inline constexpr std::int16_t kIconCount = 25;
inline constexpr std::int16_t kIconsInASequence = 5;

struct IconState {
  std::int32_t icons = 0;  // the pressed icons' mask
  std::int32_t order = 0;  // the pressed icons in order
};

enum class IconPress {
  kPressed,
  kReleased,
  kRefused,  // no such icon, or five are pressed already
};

// Presses icon n, or releases it when it is pressed. A released icon leaves
// the order wherever it stood in it, the others keeping theirs, so the mask
// and the order always name the same icons.
IconPress ToggleIcon(IconState& state, std::int16_t n);
// The icons in the order, first pressed first; the count.
int IconsInOrder(std::int32_t order, std::int16_t* icons);
// A fifth icon is in the order: the sequence is complete.
inline bool FifthIconPressed(std::int32_t order) { return (static_cast<std::uint32_t>(order) & 0xFFF00000u) != 0; }
// What the card shows for icon n: 2 once the book is open (solved) and for
// a pressed icon other than the last, 1 for the last pressed, 0 for one not
// pressed.
std::int16_t IconLook(const IconState& state, bool solved, std::int16_t n);

}  // namespace game

// The specks' two kinds and their masks.
#include "ambient/everglades.h"

namespace game {
namespace {

// Each mask holds one entry per pixel, so its length is the product of its two sizes: 9, 12 or 16
// entries.
constexpr std::uint8_t kA33[] = {8, 16, 8, 16, 32, 16, 8, 16, 8};
constexpr std::uint8_t kA43[] = {4, 12, 12, 4, 8, 24, 24, 8, 4, 12, 12, 4};
constexpr std::uint8_t kA34[] = {4, 8, 4, 12, 24, 12, 12, 24, 12, 4, 8, 4};
constexpr std::uint8_t kA44[] = {2, 6, 6, 2, 6, 18, 18, 6, 6, 18, 18, 6, 2, 6, 6, 2};
constexpr std::uint8_t kB33[] = {4, 8, 4, 8, 32, 8, 4, 8, 4};
constexpr std::uint8_t kB43[] = {2, 6, 6, 2, 4, 24, 24, 4, 2, 6, 6, 2};
constexpr std::uint8_t kB34[] = {2, 4, 2, 6, 24, 6, 6, 24, 6, 2, 4, 2};
constexpr std::uint8_t kB44[] = {1, 3, 3, 1, 3, 18, 18, 3, 3, 18, 18, 3, 1, 3, 3, 1};

// By set, then (tall, wide): 3 x 3, 4 wide, 4 tall, 4 x 4.
constexpr SpriteMask kMasks[2][4] = {
    {{3, 3, kA33}, {4, 3, kA43}, {3, 4, kA34}, {4, 4, kA44}},
    {{3, 3, kB33}, {4, 3, kB43}, {3, 4, kB34}, {4, 4, kB44}},
};

// Chosen for any nonzero kind; kind zero gets the next set.
constexpr SpriteParameters kKindOne{true, true, 0, true, 3.0, 0.7, 40, 2.0, 1.0, 10, 0xE6, 0xE6, 0x80, 30, 10};
constexpr SpriteParameters kKindZero{false, false, 1, true, 8.0, 3.0, 80, 3.0, 1.0, 10, 0x18, 0x18, 0x0A, 30, 10};

}  // namespace

std::uint16_t SpriteParameters::Colour555() const {
  // The top five bits of each 8-bit channel, packed as 5-5-5: channels 0xE6, 0xE6, 0x80 give 28 <<
  // 10 | 28 << 5 | 16 = 0x7390.
  return static_cast<std::uint16_t>((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
}

const SpriteParameters& SpriteParametersOf(std::int16_t kind) { return kind != 0 ? kKindOne : kKindZero; }

const SpriteMask& SpriteMaskOf(int maskSet, bool wide, bool tall) {
  // Any nonzero set picks the second row; the column is 2 for tall plus 1 for wide, so wide alone
  // gives column 1 and both give column 3.
  return kMasks[maskSet != 0 ? 1 : 0][(tall ? 2 : 0) + (wide ? 1 : 0)];
}

}  // namespace game

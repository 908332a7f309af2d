#include "default_colour_tables.h"

#include <array>
#include <cstring>

#include "memory_exports.h"

namespace cincore {
namespace {

struct Rgb {
  std::uint16_t red, green, blue;
};

constexpr std::size_t kHeaderBytes = 10;
constexpr std::size_t kEntryBytes = 8;
constexpr std::uint16_t kWhite = 0xFFFF;

template <std::size_t N>
using Colours = std::array<Rgb, N>;

constexpr Rgb Grey(std::uint16_t level) { return {level, level, level}; }

// N greys evenly from white (entry 0) to black (the last entry).
template <std::size_t N>
constexpr Colours<N> GreyRamp() {
  Colours<N> colours{};
  for (std::size_t i = 0; i < N; ++i) colours[i] = Grey(static_cast<std::uint16_t>(kWhite - kWhite / (N - 1) * i));
  return colours;
}

// Two and four colours: the extremes and two greys between.
constexpr Colours<2> kColours1 = {Rgb{kWhite, kWhite, kWhite}, Rgb{0, 0, 0}};
constexpr Colours<4> kColours2 = {Rgb{kWhite, kWhite, kWhite}, Rgb{0xAAAA, 0xAAAA, 0xAAAA},
                                  Rgb{0x5555, 0x5555, 0x5555}, Rgb{0, 0, 0}};

// Sixteen colours: white, the six full hues (red, yellow, green, cyan, blue,
// magenta), the same at half strength, light and dark grey, black.
constexpr Colours<16> Colours4() {
  constexpr std::array<Rgb, 6> kHues = {Rgb{1, 0, 0}, Rgb{1, 1, 0}, Rgb{0, 1, 0},
                                        Rgb{0, 1, 1}, Rgb{0, 0, 1}, Rgb{1, 0, 1}};
  Colours<16> colours{};
  colours[0] = Grey(kWhite);
  for (std::size_t i = 0; i < kHues.size(); ++i) {
    colours[1 + i] = {static_cast<std::uint16_t>(kHues[i].red * kWhite),
                      static_cast<std::uint16_t>(kHues[i].green * kWhite),
                      static_cast<std::uint16_t>(kHues[i].blue * kWhite)};
    colours[7 + i] = {static_cast<std::uint16_t>(kHues[i].red * 0x8000),
                      static_cast<std::uint16_t>(kHues[i].green * 0x8000),
                      static_cast<std::uint16_t>(kHues[i].blue * 0x8000)};
  }
  colours[13] = Grey(0xC000);
  colours[14] = Grey(0x4000);
  colours[15] = Grey(0);
  return colours;
}

// 256 colours: the 6 x 6 x 6 cube from white to black (red slowest), then
// ten-step ramps of red, green, blue and grey that the cube lacks, each
// from light to dark, and black last.
constexpr Colours<256> Colours8() {
  Colours<256> colours{};
  std::size_t at = 0;
  constexpr std::uint16_t kCubeStep = 0x3333;
  for (int r = 5; r >= 0; --r) {
    for (int g = 5; g >= 0; --g) {
      for (int b = 5; b >= 0; --b) {
        colours[at++] = {static_cast<std::uint16_t>(r * kCubeStep), static_cast<std::uint16_t>(g * kCubeStep),
                         static_cast<std::uint16_t>(b * kCubeStep)};
      }
    }
  }
  at--;  // the cube's black moves to the end
  // The levels between the cube's steps: 0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, ...
  constexpr std::array<std::uint16_t, 10> kLevels = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888,
                                                     0x7777, 0x5555, 0x4444, 0x2222, 0x1111};
  for (int channel = 0; channel < 4; ++channel) {
    for (std::uint16_t level : kLevels) {
      colours[at++] = channel == 0   ? Rgb{level, 0, 0}
                      : channel == 1 ? Rgb{0, level, 0}
                      : channel == 2 ? Rgb{0, 0, level}
                                     : Grey(level);
    }
  }
  colours[at] = Rgb{0, 0, 0};
  return colours;
}

template <std::size_t N>
constexpr std::array<std::uint8_t, kHeaderBytes + N * kEntryBytes> Encode(int depth, const Colours<N>& colours) {
  std::array<std::uint8_t, kHeaderBytes + N * kEntryBytes> bytes{};
  auto put = [&bytes](std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
  };
  put(0, static_cast<std::uint16_t>(depth));
  put(8, static_cast<std::uint16_t>(N - 1));
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t at = kHeaderBytes + i * kEntryBytes;
    put(at, static_cast<std::uint16_t>(i));
    put(at + 2, colours[i].red);
    put(at + 4, colours[i].green);
    put(at + 6, colours[i].blue);
  }
  return bytes;
}

constexpr auto kTable1 = Encode(1, kColours1);
constexpr auto kTable2 = Encode(2, kColours2);
constexpr auto kTable4 = Encode(4, Colours4());
constexpr auto kTable8 = Encode(8, Colours8());
constexpr auto kTable33 = Encode(33, GreyRamp<2>());
constexpr auto kTable34 = Encode(34, GreyRamp<4>());
constexpr auto kTable36 = Encode(36, GreyRamp<16>());
// Depth 40 is built in place from the same ramp rule.
constexpr auto kTable40 = Encode(40, GreyRamp<256>());

}  // namespace

std::span<const std::uint8_t> StoredColourTable(int depth) {
  switch (depth) {
    case 1:
      return kTable1;
    case 2:
      return kTable2;
    case 4:
      return kTable4;
    case 8:
      return kTable8;
    case 33:
      return kTable33;
    case 34:
      return kTable34;
    case 36:
      return kTable36;
    default:
      return {};
  }
}

std::uint32_t DefaultColourTableBytes(int depth) {
  if (depth == 40) return static_cast<std::uint32_t>(kTable40.size());
  return static_cast<std::uint32_t>(StoredColourTable(depth).size());
}

void* GetDefaultColorTable(int depth) {
  const std::span<const std::uint8_t> table = depth == 40 ? std::span<const std::uint8_t>(kTable40)
                                                          : StoredColourTable(depth);
  if (table.empty()) return nullptr;
  void* block = GetMemory(static_cast<std::uint32_t>(table.size()));
  if (block != nullptr) std::memcpy(block, table.data(), table.size());
  return block;
}

}  // namespace cincore

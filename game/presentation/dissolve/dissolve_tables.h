// The dissolve's pattern tables: step by step, which sub-grid of the
// rectangle's pixels is blended toward the new picture, and how far. A
// table is a run of entries sorted by step and ended by an end entry whose
// step is the pattern's step count.
#pragma once

#include <cstdint>

namespace game {

struct DissolveEntry {
  std::int8_t step;
  std::uint8_t reserved;
  std::uint8_t end;           // non-zero: the end of the pattern, not drawn
  std::uint8_t columnDivisor; // 1, 2, 3, 4 or 8
  std::uint8_t columnPhase;   // columns phase, phase + divisor, ...
  std::uint8_t rowDivisor;
  std::uint8_t rowPhase;
  std::uint8_t kind;          // DissolveKind
};

// How an entry's pixels change: toward the new pixel by eighths, quarters
// or halves, a copy, or half way toward a neighbour of the old pixel.
enum DissolveKind : std::uint8_t {
  kDissolveEighth = 0,
  kDissolveQuarter = 1,
  kDissolveHalf = 2,
  kDissolveThreeQuarters = 3,
  kDissolveSevenEighths = 4,
  kDissolveCopy = 5,
  kDissolveLeftNeighbour = 6,
  kDissolveRightNeighbour = 7,
  kDissolveNeighbourAbove = 8,
  kDissolveNeighbourBelow = 9,
};

// The keys the transition speeds ask for: 0, 1 and 2.
inline constexpr std::int16_t kDissolveKeyFast = 16429;
inline constexpr std::int16_t kDissolveKeyMedium = 16426;
inline constexpr std::int16_t kDissolveKeySlow = 16436;

// The key's table, searched in the key index from its first entry; null
// for a key outside the index or one whose table the program does not
// carry (only the three the speeds use are built in).
const DissolveEntry* FindDissolveTable(std::int16_t key);
// The step of the table's end entry; 0 without a table.
std::int16_t DissolveStepCount(std::int16_t key);

}  // namespace game

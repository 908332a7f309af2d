/*
 * Holds the three dissolve patterns the speeds use and the key index that maps each key to its
 * table or to null. Entries are built at compile time: E sets end to 0, and End sets end and
 * reserved to 1. The slow table comes from a constexpr constructor fed three cell orders.
 * FindDissolveTable searches the index linearly, and DissolveStepCount walks the found table to
 * its end entry.
 */
#include "dissolve/dissolve_tables.h"

#include <array>

namespace game {
namespace {

// cd and cp are the column divisor and phase, and rd and rp are the row divisor and phase;
// reserved defaults to 0.
constexpr DissolveEntry E(int step, int cd, int cp, int rd, int rp, int kind, int reserved = 0) {
  return DissolveEntry{static_cast<std::int8_t>(step), static_cast<std::uint8_t>(reserved), 0,
                       static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(cp), static_cast<std::uint8_t>(rd),
                       static_cast<std::uint8_t>(rp), static_cast<std::uint8_t>(kind)};
}
constexpr DissolveEntry End(int step) { return DissolveEntry{static_cast<std::int8_t>(step), 1, 1, 0, 0, 0, 0, 0}; }

// Fast: the nine cells of every 3 x 3 block copied in three steps, the
// centre first.
constexpr DissolveEntry kTable16429[] = {
    E(1, 3, 1, 3, 1, 5, 1),
    E(2, 3, 2, 3, 2, 5, 1), E(2, 3, 0, 3, 0, 5, 1), E(2, 3, 0, 3, 2, 5, 1), E(2, 3, 2, 3, 0, 5, 1),
    E(3, 3, 0, 3, 1, 5, 1), E(3, 3, 2, 3, 1, 5, 1), E(3, 3, 1, 3, 0, 5, 1), E(3, 3, 1, 3, 2, 5, 1),
    End(4),
};

// Medium: the sixteen cells of every 4 x 4 block blended toward the new
// picture over five steps.
constexpr DissolveEntry kTable16426[] = {
    E(1, 4, 2, 4, 2, 1), E(1, 4, 0, 4, 3, 1), E(1, 4, 2, 4, 0, 1), E(1, 4, 0, 4, 1, 1),
    E(1, 4, 3, 4, 3, 2), E(1, 4, 3, 4, 0, 1), E(1, 4, 1, 4, 1, 2), E(1, 4, 2, 4, 3, 1),
    E(2, 4, 0, 4, 0, 2), E(2, 4, 2, 4, 1, 2), E(2, 4, 1, 4, 3, 3), E(2, 4, 3, 4, 1, 2),
    E(2, 4, 0, 4, 2, 3), E(2, 4, 1, 4, 0, 5), E(2, 4, 3, 4, 2, 3), E(2, 4, 1, 4, 2, 5),
    E(3, 4, 2, 4, 2, 3), E(3, 4, 0, 4, 3, 5), E(3, 4, 2, 4, 0, 1), E(3, 4, 0, 4, 1, 5),
    E(3, 4, 3, 4, 3, 1), E(3, 4, 3, 4, 0, 5), E(3, 4, 1, 4, 1, 2), E(3, 4, 2, 4, 3, 5),
    E(4, 4, 0, 4, 0, 5), E(4, 4, 2, 4, 1, 5), E(4, 4, 1, 4, 3, 5), E(4, 4, 3, 4, 1, 5),
    E(4, 4, 0, 4, 2, 5), E(4, 4, 3, 4, 2, 5),
    E(5, 4, 2, 4, 2, 5), E(5, 4, 2, 4, 0, 5), E(5, 4, 3, 4, 3, 5), E(5, 4, 1, 4, 1, 5),
    End(6),
};

// Slow: every cell of the 3 x 3 blocks nudged by eighths, quarters, halves
// and three quarters, then the whole rectangle copied.
constexpr std::array<std::array<int, 2>, 9> kSlowFirst = {{{1, 1}, {2, 0}, {2, 2}, {0, 0}, {0, 2}, {1, 0}, {0, 1}, {1, 2}, {2, 1}}};
// Each order lists all nine (column phase, row phase) cells of a 3 x 3 block exactly once, so
// every slow step touches every pixel; only the visiting order differs.
constexpr std::array<std::array<int, 2>, 9> kSlowSecond = {{{1, 0}, {1, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}};
constexpr std::array<std::array<int, 2>, 9> kSlowLater = {{{1, 0}, {2, 2}, {0, 1}, {1, 1}, {2, 0}, {0, 0}, {0, 2}, {2, 1}, {1, 2}}};

struct SlowTable {
  std::array<DissolveEntry, 74> entries{};
  constexpr SlowTable() {
    // Eight steps of nine cells, plus the whole-rectangle copy and the end entry, make 74, the
    // array's size; adding a step means growing the array to match.
    std::size_t i = 0;
    const auto cells = [&](int step, const std::array<std::array<int, 2>, 9>& order, int kind) {
      for (const auto& cell : order) entries[i++] = E(step, 3, cell[0], 3, cell[1], kind);
    };
    cells(1, kSlowFirst, 0);
    cells(2, kSlowSecond, 0);
    cells(3, kSlowSecond, 0);
    cells(4, kSlowLater, 1);
    cells(5, kSlowLater, 1);
    cells(6, kSlowLater, 2);
    cells(7, kSlowLater, 2);
    cells(8, kSlowLater, 3);
    // Divisor 1 and phase 0 on both axes select every pixel, so step 9 leaves the rectangle
    // exactly the new picture whatever the earlier steps' rounding left.
    entries[i++] = E(9, 1, 0, 1, 0, 5);
    entries[i++] = End(10);
  }
};
constexpr SlowTable kTable16436;

struct KeyEntry {
  std::int16_t key;
  const DissolveEntry* table;
};

// Every key the index knows; the tables the program never asks for are
// not carried.
constexpr KeyEntry kKeyIndex[] = {
    {16422, nullptr},          {16423, nullptr}, {16424, nullptr}, {16425, nullptr},
    {16426, kTable16426},      {16427, nullptr}, {16428, nullptr}, {16429, kTable16429},
    {16430, nullptr},          {16431, nullptr}, {16432, nullptr}, {16433, nullptr},
    {16434, nullptr},          {16435, nullptr}, {16436, kTable16436.entries.data()},
    {16437, nullptr},          {16438, nullptr}, {16439, nullptr}, {16440, nullptr},
    {16441, nullptr},          {16442, nullptr}, {16443, nullptr}, {16444, nullptr},
    {16445, nullptr},          {16446, nullptr}, {16447, nullptr}, {16448, nullptr},
    {16449, nullptr},
};

}  // namespace

const DissolveEntry* FindDissolveTable(std::int16_t key) {
  // The first matching key wins; a key from 16422 to 16449 without a carried table and a key
  // outside that range both give null.
  for (const KeyEntry& entry : kKeyIndex)
    if (entry.key == key) return entry.table;
  return nullptr;
}

std::int16_t DissolveStepCount(std::int16_t key) {
  const DissolveEntry* entry = FindDissolveTable(key);
  if (entry == nullptr) return 0;
  while (entry->end == 0) ++entry;
  return entry->step;
}

}  // namespace game

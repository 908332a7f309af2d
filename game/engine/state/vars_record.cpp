/*
 * Converts a VARS record to and from cell handles. Reading cuts the bytes into 12-byte groups and
 * loads each one into a fresh cell. Encoding appends each cell's words in order.
 */
#include "state/vars_record.h"

#include <algorithm>

namespace game {
namespace {

// Cells belong to name indexes, which are signed 16-bit numbers.
constexpr std::size_t kMaxCells = 0x7FFF;

}  // namespace

ReadResult ReadVarsRecord(std::span<const std::uint8_t> bytes, std::vector<StateValue>* cells) {
  // Integer division drops a trailing part of a cell: 30 bytes give 2 cells, and the last 6 bytes
  // are ignored.
  const std::size_t count = bytes.size() / StateValue::kWordBytes;
  if (count > kMaxCells) return ReadResult::Fail("more cells than variables can number");
  std::vector<StateValue> read(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t words[StateValue::kWordBytes];
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * StateValue::kWordBytes), sizeof words, words);
    read[i].SetWords(words);
  }
  *cells = std::move(read);
  return ReadResult::Ok();
}

std::vector<std::uint8_t> EncodeVarsRecord(const std::vector<StateValue>& cells) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(cells.size() * StateValue::kWordBytes);
  for (const StateValue& cell : cells) {
    // This copy shares the cell, so each written count includes it: a cell held only by the vector
    // is written as 2.
    const StateValue shared = cell;
    std::uint8_t words[StateValue::kWordBytes];
    shared.GetWords(words);
    bytes.insert(bytes.end(), std::begin(words), std::end(words));
  }
  return bytes;
}

}  // namespace game

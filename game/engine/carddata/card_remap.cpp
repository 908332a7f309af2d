/*
 * Holds a card-ID table read through a big-endian reader: a signed 32-bit count, then that many
 * 32-bit IDs, with position n taken as index n. IdToIndex scans from the front and returns the
 * first match, or -1; IndexToId returns 0 outside 1 to Count().
 */
#include "carddata/card_remap.h"

#include <algorithm>
#include <string>

#include "common/big_endian.h"

namespace game {

ReadResult CardIdRemap::Read(std::span<const std::uint8_t> bytes) {
  vorlak::BigEndianReader reader(bytes);
  const std::int32_t count = reader.I32();
  if (reader.Failed()) return ReadResult::Fail("remap count cut short");
  // Dividing the remaining bytes by 4 checks that every ID fits before the vector is sized, so the
  // loop below cannot run short.
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / 4)
    return ReadResult::Fail("remap count " + std::to_string(count) + " larger than the record");
  std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
  for (std::int32_t& id : ids) id = reader.I32();
  ids_ = std::move(ids);
  return ReadResult::Ok();
}

std::int32_t CardIdRemap::IdToIndex(std::int32_t globalId) const {
  const auto found = std::find(ids_.begin(), ids_.end(), globalId);
  // The zero-based offset plus one gives the index, so the first ID is index 1.
  return found == ids_.end() ? -1 : static_cast<std::int32_t>(found - ids_.begin()) + 1;
}

std::int32_t CardIdRemap::IndexToId(std::int32_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > ids_.size()) return 0;
  return ids_[static_cast<std::size_t>(index) - 1];
}

}  // namespace game

#include "carddata/card_remap.h"

#include <algorithm>
#include <string>

#include "words/big_endian.h"

namespace game {

ReadResult CardIdRemap::Read(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return ReadResult::Fail("remap count cut short");
  const auto count = static_cast<std::int32_t>(LoadU32(bytes.data()));
  if (count < 0 || static_cast<std::size_t>(count) > (bytes.size() - 4) / 4)
    return ReadResult::Fail("remap count " + std::to_string(count) + " larger than the record");
  std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int32_t>(LoadU32(bytes.data() + 4 + 4 * i));
  ids_ = std::move(ids);
  return ReadResult::Ok();
}

std::int32_t CardIdRemap::IdToIndex(std::int32_t globalId) const {
  const auto found = std::find(ids_.begin(), ids_.end(), globalId);
  return found == ids_.end() ? -1 : static_cast<std::int32_t>(found - ids_.begin()) + 1;
}

std::int32_t CardIdRemap::IndexToId(std::int32_t index) const {
  if (index < 1 || static_cast<std::size_t>(index) > ids_.size()) return 0;
  return ids_[static_cast<std::size_t>(index) - 1];
}

}  // namespace game

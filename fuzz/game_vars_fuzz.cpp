// VARS records of saved games: whatever the reader takes it writes back
// with the same kinds and values, and a refused record leaves the cells
// alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "state/state_value.h"
#include "state/vars_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<game::StateValue> cells(1);
  if (!game::ReadVarsRecord(bytes, &cells)) {
    if (cells.size() != 1) __builtin_trap();
    return 0;
  }
  if (cells.size() != size / game::StateValue::kWordBytes) __builtin_trap();
  const std::vector<std::uint8_t> written = game::EncodeVarsRecord(cells);
  if (written.size() != cells.size() * game::StateValue::kWordBytes) __builtin_trap();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::size_t at = i * game::StateValue::kWordBytes;
    // The first word is the count while written; kind and value must agree.
    for (std::size_t b = 4; b < game::StateValue::kWordBytes; ++b)
      if (written[at + b] != data[at + b]) __builtin_trap();
  }
  return 0;
}

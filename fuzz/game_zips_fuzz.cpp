// ZIPS records of saved games: whatever the reader takes it writes back
// byte for byte, and a refused record leaves the entries alone.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cluster/zip_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<game::ZipEntry> entries{{"kept", 1}};
  if (!game::DecodeZipsRecord(bytes, &entries)) {
    if (entries.size() != 1 || entries[0].name != "kept") __builtin_trap();
    return 0;
  }
  for (const game::ZipEntry& entry : entries)
    if (entry.name.size() > game::kZipNameMax) __builtin_trap();
  if (game::EncodeZipsRecord(entries) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) __builtin_trap();
  return 0;
}

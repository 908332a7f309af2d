// Module resource tables: every count, offset and length comes from the
// data. A found resource lies within the table, and a cursor read from one
// has planes within it and a hotspot inside the picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "user/module_resource_table.h"

using namespace platform::user;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> table(data, size);
  const std::size_t entries = size >= kResourceHeaderBytes ? (size - kResourceHeaderBytes) / kResourceEntryBytes : 0;
  for (std::size_t i = 0; i < entries && i < 64; ++i) {
    const std::size_t at = kResourceHeaderBytes + i * kResourceEntryBytes;
    const auto kind = static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
    const auto id = static_cast<std::uint16_t>(data[at + 2] << 8 | data[at + 3]);
    const auto found = FindResource(table, kind, id);
    if (!found) continue;
    if (found->data() < data || found->data() + found->size() > data + size) std::abort();
    CursorImage image;
    if (ReadCursorImage(*found, &image)) {
      if (image.hotX >= image.width || image.hotY >= image.height) std::abort();
      if (image.xorPlane.data() + image.xorPlane.size() > found->data() + found->size()) std::abort();
    }
  }
  return 0;
}

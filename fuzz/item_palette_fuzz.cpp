// Window-item palettes: the range and the count come from the data. A read
// either yields entries that lie within 0 to 255 and within the data, or
// fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "items/item_palette_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ItemPaletteResource resource;
  if (!ReadItemPalette(std::span<const std::uint8_t>(data, size), &resource)) return 0;
  if (resource.first + resource.entries.size() > 256) std::abort();
  if (4 + resource.entries.size() * 4 > size) std::abort();
  return 0;
}

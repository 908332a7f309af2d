/*
 * Reads an item palette from big-endian bytes, checking the header's range and the data length
 * before it writes anything to out, so out is left untouched when it returns false.
 */
#include "items/item_palette_resource.h"

#include "common/big_endian.h"

namespace {

constexpr std::size_t kEntryBytes = 4;
constexpr std::uint8_t kItemEntryFlags = kPaletteEntryTakeAnimated | kPaletteEntryAnimated;

}  // namespace

bool ReadItemPalette(std::span<const std::uint8_t> data, ItemPaletteResource* out) {
  vorlak::BigEndianReader reader(data);
  const std::uint16_t first = reader.U16();
  const std::uint16_t count = reader.U16();
  // A header shorter than four bytes sets Failed; first 250 with count 6 covers entries 250 to 255
  // and passes, while count 7 fails; count 0 gives an empty list.
  if (reader.Failed() || first > 255 || count > 256 - first || reader.Remaining() < std::size_t{count} * kEntryBytes) {
    return false;
  }
  out->first = first;
  out->entries.assign(count, PaletteEntry{});
  for (PaletteEntry& entry : out->entries) {
    entry.red = reader.U8();
    entry.green = reader.U8();
    entry.blue = reader.U8();
    reader.U8();  // the stored flags give way to the item's own
    entry.flags = kItemEntryFlags;
  }
  return true;
}

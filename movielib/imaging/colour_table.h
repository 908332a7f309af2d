// Reading a big-endian colour table as it comes from movie files: id (16
// bits), seed (32), flags (16; bit 15: entry i is colour i), last index
// (signed 16), then entries of value, red, green, blue (16 bits each). The
// bytes are outside data: the entries read are those the last index names
// AND the bytes hold, so a table shorter than it claims loses its missing
// entries instead of being read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_fields.h"

namespace movielib::imaging {

struct ColourTableEntry {
  std::uint16_t value = 0;
  // Only the high byte of each 16-bit channel matters to the screen.
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

class ColourTableView {
 public:
  static constexpr std::size_t kHeaderBytes = 10;
  static constexpr std::size_t kEntryBytes = 8;

  explicit ColourTableView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Bit 15 of the flags: a device table, whose entry i is colour i.
  bool InIndexOrder() const;
  // The last index as stored; below 0 means no entries.
  std::int16_t LastIndex() const;
  // Entries that are both named and present.
  std::size_t EntryCount() const;
  ColourTableEntry Entry(std::size_t i) const;

  // Calls fn(index, entry) for each entry whose index (its position in a
  // device table, else its value) is below `limit`; others are skipped.
  template <typename Fn>
  void ForEachColour(unsigned limit, Fn fn) const {
    const bool inOrder = InIndexOrder();
    const std::size_t count = EntryCount();
    for (std::size_t i = 0; i < count; ++i) {
      const ColourTableEntry entry = Entry(i);
      const std::size_t index = inOrder ? i : entry.value;
      if (index < limit) fn(static_cast<unsigned>(index), entry);
    }
  }

 private:
  std::uint16_t Word(std::size_t offset) const {
    return platform::LoadBigEndianU16(bytes_.data() + offset);
  }

  std::span<const std::uint8_t> bytes_;
};

}  // namespace movielib::imaging

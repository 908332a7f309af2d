// Big-endian colour tables for tests, written field by field as movie
// files hold them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/byte_fields.h"

namespace movielib::imaging::test_support {

struct TableColour {
  std::uint16_t value;  // the index it goes to when the table is not in index order
  std::uint8_t red, green, blue;
};

inline void PutWord(std::vector<std::uint8_t>& out, std::uint16_t v) { platform::AppendBigEndianU16(out, v); }

// Each channel is stored as its byte repeated (0xAB -> 0xABAB), as colour
// tables do. lastIndex defaults to the entry count - 1.
inline std::vector<std::uint8_t> MakeColourTable(const std::vector<TableColour>& colours, bool inIndexOrder,
                                                 int lastIndex = -1000) {
  std::vector<std::uint8_t> out;
  PutWord(out, 8);  // id
  PutWord(out, 0);  // seed
  PutWord(out, 0);
  PutWord(out, inIndexOrder ? 0x8000 : 0);
  PutWord(out, static_cast<std::uint16_t>(lastIndex == -1000 ? static_cast<int>(colours.size()) - 1 : lastIndex));
  for (const TableColour& c : colours) {
    PutWord(out, c.value);
    PutWord(out, static_cast<std::uint16_t>(c.red * 0x101));
    PutWord(out, static_cast<std::uint16_t>(c.green * 0x101));
    PutWord(out, static_cast<std::uint16_t>(c.blue * 0x101));
  }
  return out;
}

// A device table (entry i is colour i) of the given colours.
inline std::vector<std::uint8_t> DeviceTable(const std::vector<std::array<std::uint8_t, 3>>& rgb) {
  std::vector<TableColour> colours;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    colours.push_back({static_cast<std::uint16_t>(i), rgb[i][0], rgb[i][1], rgb[i][2]});
  }
  return MakeColourTable(colours, true);
}

}  // namespace movielib::imaging::test_support

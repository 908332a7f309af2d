// Appending fixed-size fields to a byte buffer in either byte order: movie
// atoms and MPEG streams are big-endian, AVI files little-endian. The fields
// are the shared writer's (platform/byte_fields.h); movie files add their
// four-character codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/byte_fields.h"

namespace moview {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter : public platform::ByteWriter {
 public:
  using platform::ByteWriter::ByteWriter;

  // Four characters as they stand, whatever the byte order.
  void Code(std::string_view fourcc) {
    for (std::size_t i = 0; i < 4; ++i) U8(i < fourcc.size() ? static_cast<std::uint8_t>(fourcc[i]) : ' ');
  }
  const moview::Bytes& View() const { return Data(); }
};

inline ByteWriter BigEndian() { return ByteWriter(platform::ByteOrder::kBig); }
inline ByteWriter LittleEndian() { return ByteWriter(platform::ByteOrder::kLittle); }

}  // namespace moview

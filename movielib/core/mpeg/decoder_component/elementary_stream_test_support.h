// A system stream held in memory, read as the decoder component reads its
// streams, and the elementary stream of one kind it carries.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "system_demux.h"

namespace mpeg_component::test_support {

inline StreamReader MemoryReader(const std::vector<std::uint8_t>& bytes) {
  return [&bytes](std::uint32_t offset, void* buffer, std::uint32_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) return false;
    std::memcpy(buffer, bytes.data() + offset, count);
    return true;
  };
}

// Every payload of the kind, in stream order, joined.
inline std::vector<std::uint8_t> Payloads(const std::vector<std::uint8_t>& stream, PacketKind kind) {
  SystemDemux demux(MemoryReader(stream), static_cast<std::uint32_t>(stream.size()), kind);
  std::vector<std::uint8_t> all;
  while (auto payload = demux.Next()) all.insert(all.end(), payload->bytes.begin(), payload->bytes.end());
  return all;
}

}  // namespace mpeg_component::test_support

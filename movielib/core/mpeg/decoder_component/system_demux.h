// Walks an MPEG-1 system stream's packets in order and hands out the
// payloads of one kind (audio or video) with their presentation stamps.
// Damaged stretches are skipped to the next start code; every step moves
// forward, so a walk over any bytes ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mpeg_component {

// Reads count bytes at offset of the stream; false when it cannot.
using StreamReader = std::function<bool(std::uint32_t offset, void* buffer, std::uint32_t count)>;

enum class PacketKind { kVideo, kAudio };

struct Payload {
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint64_t> presentation;  // 33 bits, 90 kHz
};

class SystemDemux {
 public:
  SystemDemux(StreamReader reader, std::uint32_t size, PacketKind kind);

  // The next packet's payload of the kind, or nothing at the stream's end.
  std::optional<Payload> Next();
  // Back to the stream's start.
  void Rewind() { at_ = 0; }

 private:
  bool Fill(std::uint32_t at, std::uint32_t count);
  // The next start code at or after at (the offset of its 00 00 01), or size.
  std::uint32_t FindStartCode(std::uint32_t at);
  bool Wanted(std::uint8_t streamId) const;

  StreamReader reader_;
  std::uint32_t size_;
  PacketKind kind_;
  std::uint32_t at_ = 0;
  // A window of the stream, so that the walk does not read byte by byte.
  std::vector<std::uint8_t> window_;
  std::uint32_t windowAt_ = 0;
};

// The 33-bit clock in the five-byte form of clock references and stamps.
std::uint64_t ReadClock(const std::uint8_t* b);

}  // namespace mpeg_component

// A chunk of a sound container kept whole for the decoders: the loader
// keeps every chunk it does not read itself, and a decoder claims the ones
// it needs while it opens.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "common/big_endian.h"
#include "common/tag.h"

namespace vorlak::audio::container {

struct SoundChunk {
  std::uint32_t fourcc = 0;            // MakeTag order: the four characters in reading order
  std::vector<std::uint8_t> payload;   // as stored (big-endian fields)
  bool claimed = false;
};

// A four-character code as stored (four bytes in reading order), in MakeTag
// order.
inline std::uint32_t ReadFourcc(BigEndianReader& reader) {
  std::uint32_t fourcc = 0;
  for (int i = 0; i < 4; ++i) fourcc |= std::uint32_t{reader.U8()} << (8 * i);
  return fourcc;
}
inline void WriteFourcc(BigEndianWriter& writer, std::uint32_t fourcc) {
  for (int i = 0; i < 4; ++i) writer.U8(static_cast<std::uint8_t>(fourcc >> (8 * i)));
}

// The kept chunks of one sound, in container order. Nodes never move, so a
// claimed chunk's address stays valid while the list lives.
class SoundChunkList {
 public:
  void Add(SoundChunk chunk) { chunks_.push_back(std::move(chunk)); }
  // The first chunk with this fourcc not yet claimed, or null; mark claims it.
  const SoundChunk* Claim(std::uint32_t fourcc, bool mark) {
    for (SoundChunk& chunk : chunks_) {
      if (chunk.claimed || chunk.fourcc != fourcc) continue;
      if (mark) chunk.claimed = true;
      return &chunk;
    }
    return nullptr;
  }
  // Frees what no decoder claimed while it opened.
  void DropUnclaimed() { chunks_.remove_if([](const SoundChunk& chunk) { return !chunk.claimed; }); }
  std::size_t Size() const { return chunks_.size(); }

 private:
  std::list<SoundChunk> chunks_;
};

}  // namespace vorlak::audio::container

// The buffers a sound medium plays: data blocks that carry a piece of sound
// from the file to the output (read, converted, written, returned), pooled
// per medium so that playback allocates nothing once the pool is full, and
// the 64 headers that carry them through the medium's three queues.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "win/winmm.h"

namespace cincore {

// What a block says of the samples it holds, then the samples.
struct SoundBlock {
  std::uint32_t byteCount = 0;
  std::uint32_t sampleCount = 0;
  std::uint32_t sourceSamples = 0;   // as read: the piece's own count
  std::uint32_t referenceBytes = 0;  // the bytes its source frames came to before conversion
  std::uint32_t fileOffset = 0;      // kSilentSoundChunk: silence
  std::uint32_t format = 0;
  std::uint16_t channels = 0;
  std::uint16_t sampleBits = 0;
  std::uint16_t bakedVolume = 256;  // the volume already in the samples
  std::int32_t rate = 0;            // 16.16 source rate
  std::uint32_t skipBytes = 0;      // not to be played
  bool dataForward = true;
  bool converted = false;
  std::int32_t startTime = 0;

  std::size_t Capacity() const { return capacity; }
  std::uint8_t* Data() { return data.get(); }
  std::uint32_t FrameBytes() const { return sampleBits / 8u * channels; }

  // The header fields of another block (not its samples).
  void CopyFieldsFrom(const SoundBlock& other);

  std::unique_ptr<std::uint8_t[]> data;
  std::size_t capacity = 0;  // bytes of data
};

// A block's size counts its header fields: blocks start out 8116 bytes, so
// a piece of 7936 decoded bytes fits with room to spare.
inline constexpr std::size_t kSoundBlockFieldBytes = 180;
inline constexpr std::size_t kSoundBlockStartSize = 8116;
inline constexpr std::size_t kSoundBlockPoolSize = 66;

// The blocks of one medium: every new block is made at the largest size
// ever asked for, so pooled blocks serve any later piece.
class SoundBlockPool {
 public:
  // A block with room for `dataBytes`: the last pooled one when it is
  // larger, else a new one; null when none can be had.
  std::unique_ptr<SoundBlock> Get(std::size_t dataBytes);
  // Into the pool, or freed when the pool is full.
  void Release(std::unique_ptr<SoundBlock> block);
  // Makes blocks until the medium has its full number.
  void Fill();
  // Frees every pooled block.
  void Clear();
  // Makes the block exactly as large as its samples; false (and the block
  // freed) when that fails.
  bool Shrink(std::unique_ptr<SoundBlock>& block);

  std::size_t Pooled() const { return pool_.size(); }
  std::size_t Allocated() const { return allocated_; }
  std::size_t BlockSize() const { return blockSize_; }

 private:
  std::unique_ptr<SoundBlock> Make(std::size_t totalBytes);
  void Free(std::unique_ptr<SoundBlock> block);

  std::vector<std::unique_ptr<SoundBlock>> pool_;
  std::size_t allocated_ = 0;
  std::size_t blockSize_ = kSoundBlockStartSize;
};

inline constexpr std::size_t kSoundHeaderCount = 64;

struct SoundBufferHeader {
  std::int32_t next = -1;
  std::unique_ptr<SoundBlock> block;
  WAVEHDR wave{};
};

// A singly linked list of headers by index, in order.
class SoundHeaderList {
 public:
  bool Empty() const { return head_ < 0; }
  std::int32_t Head() const { return head_; }
  void PushBack(std::array<SoundBufferHeader, kSoundHeaderCount>& headers, std::int32_t index);
  std::int32_t PopFront(std::array<SoundBufferHeader, kSoundHeaderCount>& headers);
  std::size_t Count(const std::array<SoundBufferHeader, kSoundHeaderCount>& headers) const;

 private:
  std::int32_t head_ = -1;
  std::int32_t tail_ = -1;
};

}  // namespace cincore

/*
 * Pools the sample buffers of one sound medium and links its 64 wave headers into index lists. Get
 * reuses the most recently released block when its buffer is big enough, and otherwise makes a new
 * one at the largest total size yet asked for. Release returns blocks to the pool, up to
 * kSoundBlockPoolSize. allocated_ counts every live block made here, pooled or handed out.
 * SoundHeaderList threads headers through their single next field, so a header can sit in only one
 * list at a time.
 */
#include "sound/sound_blocks.h"

#include <algorithm>
#include <cstring>

namespace cincore {

// capacity is left alone too, so copying from a default SoundBlock resets a reused block's
// description while it keeps its buffer.
void SoundBlock::CopyFieldsFrom(const SoundBlock& other) {
  byteCount = other.byteCount;
  sampleCount = other.sampleCount;
  sourceSamples = other.sourceSamples;
  referenceBytes = other.referenceBytes;
  fileOffset = other.fileOffset;
  format = other.format;
  channels = other.channels;
  sampleBits = other.sampleBits;
  bakedVolume = other.bakedVolume;
  rate = other.rate;
  skipBytes = other.skipBytes;
  dataForward = other.dataForward;
  converted = other.converted;
  startTime = other.startTime;
}

std::unique_ptr<SoundBlock> SoundBlockPool::Make(std::size_t totalBytes) {
  auto block = std::unique_ptr<SoundBlock>(new (std::nothrow) SoundBlock);
  if (!block) return nullptr;
  // totalBytes includes the 180 field bytes, so the start size of 8116 gives a 7936-byte buffer.
  const std::size_t bytes = totalBytes - kSoundBlockFieldBytes;
  block->data.reset(new (std::nothrow) std::uint8_t[bytes]);
  if (!block->data) return nullptr;
  block->capacity = bytes;
  ++allocated_;
  return block;
}

void SoundBlockPool::Free(std::unique_ptr<SoundBlock> block) {
  if (block) --allocated_;
}

std::unique_ptr<SoundBlock> SoundBlockPool::Get(std::size_t dataBytes) {
  const std::size_t total = dataBytes + kSoundBlockFieldBytes;
  if (!pool_.empty()) {
    std::unique_ptr<SoundBlock> last = std::move(pool_.back());
    pool_.pop_back();
    // Only the last pooled block is tried, and its buffer must be strictly larger than the
    // request. With capacity 7936, a request for 7000 reuses it and one for 7936 does not.
    if (last->capacity + kSoundBlockFieldBytes > total) {
      last->CopyFieldsFrom(SoundBlock{});
      return last;
    }
    Free(std::move(last));
  }
  // blockSize_ never shrinks: after a request for 9000 data bytes, every new block is 9180 bytes
  // in total.
  blockSize_ = std::max(blockSize_, total);
  return Make(blockSize_);
}

void SoundBlockPool::Release(std::unique_ptr<SoundBlock> block) {
  if (!block) return;
  if (pool_.size() < kSoundBlockPoolSize) pool_.push_back(std::move(block));
  else Free(std::move(block));
}

void SoundBlockPool::Fill() {
  // allocated_ also counts blocks held outside the pool, so only the difference is made up. An
  // allocation failure stops early, leaving the pool short.
  while (allocated_ < kSoundBlockPoolSize) {
    std::unique_ptr<SoundBlock> block = Make(blockSize_);
    if (!block) return;
    pool_.push_back(std::move(block));
  }
}

void SoundBlockPool::Clear() {
  while (!pool_.empty()) {
    // Only pooled blocks are freed; blocks still handed out stay counted in allocated_.
    Free(std::move(pool_.back()));
    pool_.pop_back();
  }
}

bool SoundBlockPool::Shrink(std::unique_ptr<SoundBlock>& block) {
  // At least one byte is allocated, so an empty block still has a buffer and a non-zero capacity.
  auto smaller =
      std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[std::max<std::size_t>(block->byteCount, 1)]);
  if (!smaller) {
    // The block is moved into Free and destroyed there, so the caller's pointer is left null.
    Free(std::move(block));
    return false;
  }
  std::memcpy(smaller.get(), block->data.get(), block->byteCount);
  block->data = std::move(smaller);
  block->capacity = std::max<std::size_t>(block->byteCount, 1);
  return true;
}

void SoundHeaderList::PushBack(std::array<SoundBufferHeader, kSoundHeaderCount>& headers, std::int32_t index) {
  // next is cleared first so that the new tail ends the list, whatever list the header was in
  // before.
  headers[static_cast<std::size_t>(index)].next = -1;
  if (tail_ < 0) head_ = index;
  else headers[static_cast<std::size_t>(tail_)].next = index;
  tail_ = index;
}

std::int32_t SoundHeaderList::PopFront(std::array<SoundBufferHeader, kSoundHeaderCount>& headers) {
  const std::int32_t index = head_;
  if (index < 0) return -1;
  head_ = headers[static_cast<std::size_t>(index)].next;
  // Removing the last element empties the list, so tail goes back to -1 as well.
  if (head_ < 0) tail_ = -1;
  headers[static_cast<std::size_t>(index)].next = -1;
  return index;
}

std::size_t SoundHeaderList::Count(const std::array<SoundBufferHeader, kSoundHeaderCount>& headers) const {
  std::size_t count = 0;
  for (std::int32_t i = head_; i >= 0; i = headers[static_cast<std::size_t>(i)].next) ++count;
  return count;
}

}  // namespace cincore

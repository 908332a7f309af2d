/*
 * Allocates a wave buffer as a single memory block: the WaveBuffer header, then optional
 * per-buffer state, then the samples starting on an 8-byte boundary. The deleter must free through
 * the same memory calls.
 */
#include "audio/wave/wave_buffer.h"

#include <new>

#include "mem/mem.h"

namespace vorlak::audio::wave {
namespace {

// Samples start on this boundary, which every mixing kernel can read.
constexpr std::uint64_t kDataAlignment = 8;

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
constexpr std::uint64_t AlignUp(std::uint64_t value) { return (value + kDataAlignment - 1) & ~(kDataAlignment - 1); }

}  // namespace

void WaveBufferDelete::operator()(WaveBuffer* buffer) const {
  if (buffer == nullptr) return;
  buffer->~WaveBuffer();
  memFreePtr(buffer);
}

WaveBufferPtr NewWaveBuffer(std::uint32_t capacityFrames, std::uint16_t blockAlign, std::uint16_t stateSize) {
  const std::uint64_t stateAt = sizeof(WaveBuffer);
  const std::uint64_t dataAt = AlignUp(stateAt + stateSize);
  // The sizes are computed in 64 bits, so the product cannot wrap before the limit check.
  const std::uint64_t dataBytes = std::uint64_t{capacityFrames} * blockAlign;
  const std::uint64_t total = dataAt + dataBytes;
  if (total > kMemMaxBlockSize) return nullptr;
  auto* block = static_cast<std::uint8_t*>(memAllocPtr(static_cast<std::uint32_t>(total)));
  if (block == nullptr) return nullptr;
  // The header is built in place, so the deleter runs the destructor before it frees the block.
  auto* buffer = new (block) WaveBuffer;
  buffer->state = stateSize != 0 ? block + stateAt : nullptr;
  buffer->data = dataBytes != 0 ? block + dataAt : nullptr;
  // A buffer without sample bytes reports zero capacity and a null data pointer.
  buffer->capacityFrames = dataBytes != 0 ? capacityFrames : 0;
  buffer->capacityBytes = static_cast<std::uint32_t>(dataBytes);
  // Lets code that holds only the header find its buffer.
  buffer->header.dwUser = reinterpret_cast<DWORD_PTR>(buffer);
  return WaveBufferPtr(buffer);
}

}  // namespace vorlak::audio::wave

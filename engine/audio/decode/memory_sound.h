// A sound resource held whole in memory, opened with a decoder: the
// container's headers read, the decoder made by a factory and opened over
// the encoded samples. Used wherever a sound is decoded outside a wave
// object (tools, checks of sound data).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "audio/container/wave_container.h"
#include "audio/decode/wave_decoder.h"

namespace vorlak::audio::decode {

// The owner of a decoder over encoded samples in memory.
class MemoryDecoderOwner final : public waveXDecOwner {
 public:
  MemoryDecoderOwner() = default;
  MemoryDecoderOwner(std::span<const std::uint8_t> encoded, container::SoundChunkList* chunks)
      : encoded_(encoded), chunks_(chunks) {}

  AudioErr ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) override;
  const container::SoundChunk* ClaimChunk(std::uint32_t fourcc, bool mark) override;

  // Encoded bytes handed out so far, and the lowest offset read.
  std::uint64_t BytesRead() const { return bytesRead_; }
  std::uint32_t LowestOffsetRead() const { return lowestOffset_; }

 private:
  std::span<const std::uint8_t> encoded_;
  container::SoundChunkList* chunks_ = nullptr;
  std::uint64_t bytesRead_ = 0;
  std::uint32_t lowestOffset_ = 0xFFFFFFFF;
};

// Stays where it is made: the decoder points at its owner.
struct MemorySound {
  MemorySound() = default;
  MemorySound(const MemorySound&) = delete;
  MemorySound& operator=(const MemorySound&) = delete;

  vorlak::audio::container::WaveContainer container;
  WaveOutputFormat format{};
  MemoryDecoderOwner owner;
  std::unique_ptr<waveXDec> decoder;
  std::uint16_t stateSize = 0;
  std::uint16_t nativeOrder = 0;
};

// Reads resource's headers and opens a decoder made by factory (or, when
// factory is null, the registry's for the sound's encoding); unclaimed chunks
// are dropped. resource must outlive sound. 0, a container error,
// kSoundErrUnsupported without a decoder, kSoundErrNoMemory, or the
// decoder's Open error.
AudioErr OpenMemorySound(std::span<const std::uint8_t> resource, waveXDecFactory factory, MemorySound& sound);

}  // namespace vorlak::audio::decode

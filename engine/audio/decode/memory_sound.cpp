/*
 * Opens a sound held whole in memory. The container headers are read, and a decoder is made by the
 * given factory or the registered one. The decoder reads encoded bytes through MemoryDecoderOwner,
 * which serves a span of the resource and passes chunk claims to the container's list.
 */
#include "audio/decode/memory_sound.h"

#include <algorithm>
#include <cstring>

namespace vorlak::audio::decode {

AudioErr MemoryDecoderOwner::ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) {
  // Summed in 64 bits, so a large offset plus count cannot wrap past the check.
  if (std::uint64_t{offset} + count > encoded_.size()) return kSoundErrNotContainer;
  if (count != 0) std::memcpy(destination, encoded_.data() + offset, count);
  bytesRead_ += count;
  lowestOffset_ = std::min(lowestOffset_, offset);
  return 0;
}

const container::SoundChunk* MemoryDecoderOwner::ClaimChunk(std::uint32_t fourcc, bool mark) {
  return chunks_ == nullptr ? nullptr : chunks_->Claim(fourcc, mark);
}

AudioErr OpenMemorySound(std::span<const std::uint8_t> resource, waveXDecFactory factory, MemorySound& sound) {
  container::MemorySoundSource source(resource);
  if (const AudioErr error = container::ReadWaveContainer(source, sound.container)) return error;
  const container::WaveDataHeader& header = sound.container.header;
  if (factory == nullptr) factory = audioFindDecoder(header.encoding);
  if (factory == nullptr) return kSoundErrUnsupported;

  // The owner points into sound.container, which is why MemorySound must stay where it is.
  sound.owner = MemoryDecoderOwner(resource.subspan(sound.container.dataOffset, sound.container.encodedLength),
                                   &sound.container.chunks);
  sound.decoder.reset(factory(&sound.owner));
  if (!sound.decoder) return kSoundErrNoMemory;
  sound.format = MakeWaveOutputFormat(header.rate, header.bits, header.channels);
  const AudioErr error =
      sound.decoder->Open(sound.format, sound.container.encodedLength, &sound.stateSize, &sound.nativeOrder);
  // Runs whatever Open returned; only the chunks the decoder claimed stay.
  sound.container.chunks.DropUnclaimed();
  return error;
}

}  // namespace vorlak::audio::decode

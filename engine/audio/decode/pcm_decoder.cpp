/*
 * Raw PCM decoder: Open records the frame size and the encoded length, and Decode turns a frame
 * range into one byte-exact read from the owner.
 */
#include "audio/decode/pcm_decoder.h"

#include <new>

#include "audio/decode/output_format_check.h"

// nothrow: a failed allocation yields null, which OpenMemorySound reports as kSoundErrNoMemory.
waveXDec* pcmXDec::Create(waveXDecOwner* owner) { return new (std::nothrow) pcmXDec(owner); }

AudioErr pcmXDec::Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                       std::uint16_t* nativeOrder) {
  if (!vorlak::audio::decode::IsPcmOutputFormat(format, {8, 16})) return kSoundErrUnsupported;
  blockAlign_ = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
  encodedLength_ = encodedLength;
  *stateSize = 0;
  *nativeOrder = 0;
  return 0;
}

AudioErr pcmXDec::Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void*) {
  // Computed in 64 bits: startFrame 0xFFFFFFFF with 4-byte frames lands far past any 32-bit length
  // instead of wrapping.
  const std::uint64_t offset = std::uint64_t{startFrame} * blockAlign_;
  const std::uint64_t count = std::uint64_t{frames} * blockAlign_;
  if (blockAlign_ == 0 || offset + count > encodedLength_) return kSoundErrNotContainer;
  if (count == 0) return 0;
  return ReadSource(destination, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(offset));
}

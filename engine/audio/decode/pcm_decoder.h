// Raw PCM (encoding 0): frames stored as they are played, channels
// interleaved, 8-bit samples unsigned, 16-bit samples big-endian.
#pragma once

#include "audio/decode/wave_decoder.h"

class pcmXDec final : public waveXDec {
 public:
  using waveXDec::waveXDec;
  static waveXDec* Create(waveXDecOwner* owner);

  // Refuses (kSoundErrUnsupported) anything but tag 1 with 8 or 16 bits and
  // 1 or 2 channels. No position state; 16-bit output stays big-endian.
  AudioErr Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                std::uint16_t* nativeOrder) override;
  // kSoundErrNotContainer when the frames asked for lie past the encoded data.
  AudioErr Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void* state) override;

 private:
  std::uint16_t blockAlign_ = 0;
  std::uint32_t encodedLength_ = 0;
};

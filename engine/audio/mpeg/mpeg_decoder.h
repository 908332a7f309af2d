// MPEG audio Layers I and II (encoding 2) as a sound decoder: the wave
// object asks for PCM frames by position; frames are decoded one MPEG frame
// at a time into an output buffer that Decode copies from.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/decode/wave_decoder.h"
#include "audio/mpeg/mpeg_frame_decoder.h"

// The encoding type of MPEG audio in a sound's `Data` header.
inline constexpr std::uint32_t kMpegAudioEncoding = 2;
// The stream could not be decoded: no frame decoder, no frame found, a
// damaged or unreadable frame.
inline constexpr AudioErr kSoundErrMpegDecode = 10711;

class mpegXDec final : public waveXDec {
 public:
  using waveXDec::waveXDec;
  static waveXDec* Create(waveXDecOwner* owner);

  // Refuses (kSoundErrUnsupported) all but 8 or 16 bits and 1 or 2
  // channels; kSoundErrMpegDecode when the first frame cannot be found or
  // decoded; kSoundErrNoMemory. No position state; 16-bit output in
  // processor order.
  AudioErr Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                std::uint16_t* nativeOrder) override;
  // Positions before the buffered frame restart from the start of the data;
  // later ones decode forward. Frames past the end of the stream are
  // silence. kSoundErrMpegDecode when a frame cannot be read or decoded.
  AudioErr Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void* state) override;

 private:
  // The frame decoder's read procedure: the next bytes of the encoded data.
  int ReadEncoded(std::uint8_t* buffer, std::uint32_t* count);
  void Restart();
  // Decodes the next frame into the buffer; its answer.
  int DecodeIntoBuffer();

  std::unique_ptr<vorlak::audio::mpeg::FrameDecoder> frames_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint32_t total_ = 0;     // sample frames decoded before the buffer's first
  std::uint32_t buffered_ = 0;  // sample frames in the buffer
  WaveOutputFormat format_;
  std::uint32_t encodedLength_ = 0;
  std::uint32_t readPosition_ = 0;
};

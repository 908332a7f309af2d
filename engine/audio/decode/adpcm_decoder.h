// IMA ADPCM (encoding 1): 4 bits per sample, decoded to 16-bit samples in
// processor order. Mono packs two frames per byte, the first in the high
// nibble; stereo one frame per byte, channel 0 in the high nibble.
//
// Decoding is sequential, so the decoder keeps a position state (frame,
// and per channel the predictor and step index). A request at another frame
// starts from the nearest recorded state of the sound's `ADPC` chunk at or
// before it (or from frame 0) and decodes forward.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "audio/container/adpcm_seek_table.h"
#include "audio/decode/adpcm_table.h"
#include "audio/decode/wave_decoder.h"

class adpcmXDec final : public waveXDec {
 public:
  using waveXDec::waveXDec;
  static waveXDec* Create(waveXDecOwner* owner);

  // Refuses (kSoundErrUnsupported) anything but tag 1, 16 bits, 1 or 2
  // channels; a damaged `ADPC` chunk, or one recorded for another channel
  // count, gives kSoundErrNotContainer. State size 4 + 4 x channels; native
  // order.
  AudioErr Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                std::uint16_t* nativeOrder) override;
  // A read error, or kSoundErrNotContainer when the encoded data ends before
  // the last frame asked for.
  AudioErr Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void* state) override;

 private:
  struct Position {
    std::uint32_t frame = 0;
    std::array<vorlak::audio::container::AdpcmChannelState, 2> channels{};
  };
  static constexpr std::size_t kReadBufferSize = 4096;

  void LoadState(const void* state);
  void StoreState(void* state) const;
  void SeekTo(std::uint32_t frame);
  AudioErr SkipTo(std::uint32_t frame, std::uint8_t* destination, std::uint32_t destinationFrames);
  AudioErr DecodeForward(std::uint8_t* destination, std::uint32_t frames);
  AudioErr ReadStream(std::span<const std::uint8_t>& bytes);

  WaveOutputFormat format_{};
  std::vector<vorlak::audio::container::AdpcmSeekRecord> seekRecords_;
  std::uint16_t stateSize_ = 0;
  Position position_;
  std::uint32_t encodedLength_ = 0;
  std::uint32_t framesPerByte_ = 2;
  std::shared_ptr<const vorlak::audio::decode::AdpcmDifferenceTable> table_;
  std::array<std::uint8_t, kReadBufferSize> buffer_{};
  std::uint32_t bufferFirstFrame_ = 0;
  std::uint32_t bufferFrames_ = 0;
  std::vector<std::uint8_t> scratch_;
};

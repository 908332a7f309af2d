// Sound decoders: a wave object never reads samples itself, it asks its
// decoder for PCM frames by frame position. A decoder reads the encoded bytes
// through its owner, so one decoder serves a sound held in memory, streamed
// from its archive, or read from a file.
//
// A registry keyed by the encoding type of the sound's `Data` header holds one
// factory per type; the newest registration for a type wins. The audio
// manager registers types 0 (raw PCM) and 1 (IMA ADPCM) when it starts
// (audioRegisterBuiltinDecoders) and drops every node when it stops
// (audioUnregisterAllDecoders); the game adds type 2 (MPEG audio).
#pragma once

#include <cstdint>

#include "audio/container/sound_chunk.h"
#include "audio/container/sound_errors.h"
#include "audio/decode/decoder_registry.h"

// The 18-byte PCM output format a decoder produces (the layout of a
// WAVEFORMATEX with tag 1).
struct WaveOutputFormat {
  std::uint16_t formatTag = 1;      // 1: PCM; anything else is refused by the decoders
  std::uint16_t channels = 0;       // 1 or 2
  std::uint32_t samplesPerSec = 0;  // frames per second
  std::uint32_t avgBytesPerSec = 0; // samplesPerSec x blockAlign
  std::uint16_t blockAlign = 0;     // channels x bits / 8
  std::uint16_t bitsPerSample = 0;  // 8 or 16
  std::uint16_t extraSize = 0;      // always 0
};

constexpr WaveOutputFormat MakeWaveOutputFormat(std::uint32_t rate, std::uint16_t bits, std::uint16_t channels) {
  WaveOutputFormat format;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.bitsPerSample = bits;
  format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  format.avgBytesPerSec = rate * format.blockAlign;
  return format;
}

// What a decoder needs of the wave object that owns it.
class waveXDecOwner {
 public:
  // Reads exactly count encoded bytes at offset, counted from the start of
  // the encoded data, from the owner's memory block, resource or file.
  // Returns 0, or the read's error (which the owner also records as the
  // audio manager's last error); a read that would pass the end of the
  // encoded data fails.
  virtual AudioErr ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) = 0;
  // The first kept chunk with this fourcc not yet claimed, or null. With
  // mark set it becomes claimed: the owner keeps it for the decoder's life.
  // Chunks not claimed while the decoder opens are freed afterwards, so a
  // decoder keeps pointers only to chunks it marked.
  virtual const vorlak::audio::container::SoundChunk* ClaimChunk(std::uint32_t fourcc, bool mark) = 0;

 protected:
  ~waveXDecOwner() = default;
};

// The abstract decoder. Made by its factory for one wave object, opened once,
// then asked for frames any number of times; deleted through the base.
class waveXDec {
 public:
  explicit waveXDec(waveXDecOwner* owner) : owner_(owner) {}
  virtual ~waveXDec() = default;
  waveXDec(const waveXDec&) = delete;
  waveXDec& operator=(const waveXDec&) = delete;

  // Checks that the decoder can produce format from the owner's encoding.
  // encodedLength is the number of encoded bytes (the `Data` payload after
  // its 20-byte header). Returns in *stateSize the bytes of its position
  // state (0 when it keeps none) and in *nativeOrder 1 when its 16-bit output
  // is in processor order (0: big-endian as stored). 0 or an error.
  virtual AudioErr Open(const WaveOutputFormat& format, std::uint32_t encodedLength,
                        std::uint16_t* stateSize, std::uint16_t* nativeOrder) = 0;
  // Writes exactly frames output frames starting at startFrame into
  // destination. state is the caller's copy of the position state (stateSize
  // bytes; may be null when that is 0), read at entry and written back at
  // exit, so that consecutive calls continue where the last left off.
  // 0 or an error (a read error, or damaged or missing encoded data).
  virtual AudioErr Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void* state) = 0;

 protected:
  AudioErr ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) {
    return owner_->ReadSource(destination, count, offset);
  }
  const vorlak::audio::container::SoundChunk* ClaimChunk(std::uint32_t fourcc, bool mark) {
    return owner_->ClaimChunk(fourcc, mark);
  }
  waveXDecOwner* Owner() const { return owner_; }

 private:
  waveXDecOwner* owner_;
};

// A registry node; the tag reads "XDec".
struct XDec {
  std::uint32_t tag = 0;
  XDec* next = nullptr;
  XDec* previous = nullptr;
  waveXDecFactory factory = nullptr;
  std::uint32_t encoding = 0;
};

// For the audio manager: registers type 0 then type 1 (0 or
// kSoundErrNoMemory), and frees every node.
AudioErr audioRegisterBuiltinDecoders();
void audioUnregisterAllDecoders();
// The factory for an encoding (the newest registration), or null.
waveXDecFactory audioFindDecoder(std::uint32_t encoding);
// Where the registry calls record their result as the audio manager's last
// error; the manager installs its setter at start. Null records nothing.
void audioSetDecoderErrorSink(void (*sink)(AudioErr error));

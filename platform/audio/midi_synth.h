// The General MIDI synthesizer behind the MIDI output device: FluidSynth
// playing a sound font, mixed as one voice of a sound output. Messages take
// effect at the next mix; FluidSynth serialises them with the mixing itself,
// so any thread may send. This header carries no FluidSynth types.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_output.h"

namespace platform::audio {

class MidiSynth final : public AudioVoice {
 public:
  // Loads the sound font for an output mixing at `rate`; null, with the
  // reason in *why, when the font does not load.
  static std::unique_ptr<MidiSynth> Create(const std::string& soundFont, std::uint32_t rate, std::string* why);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  std::uint32_t Rate() const { return rate_; }
  const std::string& SoundFont() const { return soundFont_; }
  // Notes the synthesizer sounds at once.
  int Polyphony() const;

  // A channel message: status in the low byte, then the two data bytes.
  // System messages are ignored.
  void ShortMessage(std::uint32_t message);
  // One system-exclusive message without its 0xF0 and 0xF7.
  void SystemExclusive(const std::uint8_t* data, std::size_t size);
  // Releases every note on every channel, sustain released first.
  void ReleaseAll();
  // Back to the state after loading: every sound cut, controllers and
  // programs reset.
  void Restart();
  // 0xFFFF is full, per side.
  void SetVolume(std::uint16_t left, std::uint16_t right);

  void MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) override;

 private:
  struct Engine;
  MidiSynth(std::unique_ptr<Engine> engine, std::string soundFont, std::uint32_t rate);

  std::unique_ptr<Engine> engine_;
  std::string soundFont_;
  std::uint32_t rate_;
  std::atomic<std::uint32_t> volume_{0xFFFFFFFFu};
  // Scratch for one mix, used with the output's lock held.
  std::unique_ptr<float[]> left_;
  std::unique_ptr<float[]> right_;
  std::uint32_t scratchFrames_ = 0;
};

}  // namespace platform::audio

// Shared pieces of the sound tests that listen to the null device: a scope in
// which it is the only device, mixes at the tests' own rate and keeps what it
// played, and the PCM helpers that build and compare those frames.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "win/winmm.h"

namespace platform::test_hooks::null_audio {

// While alive: a manual clock from `clockStartMs`, no desktop outputs (so the
// null device is the only one), the device mixing at `rate` so every frame
// comes out as it went in, and capture on. Puts the defaults back on leaving.
class NullAudioScope {
 public:
  NullAudioScope(std::uint32_t clockStartMs, std::uint32_t rate) {
    UseManualClock(clockStartMs);
    UseWaveOutputs({});
    SetNullAudioRate(rate);
    CaptureNullAudio(true);
  }
  ~NullAudioScope() {
    CaptureNullAudio(false);
    SetNullAudioRate(kDefaultRate);
    UseDesktopWaveOutputs();
    UseRealClock();
  }
  NullAudioScope(const NullAudioScope&) = delete;
  NullAudioScope& operator=(const NullAudioScope&) = delete;

 private:
  static constexpr std::uint32_t kDefaultRate = 44100;
};

inline WAVEFORMATEX PcmFormat(WORD channels, WORD bits, DWORD rate) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nSamplesPerSec = rate;
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  return format;
}

// `count` 16-bit stereo frames whose samples say where they came from:
// frame i holds (first + i, -(first + i)).
inline std::vector<std::int16_t> StereoFrames(std::int16_t first, int count) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < count; ++i) {
    samples.push_back(static_cast<std::int16_t>(first + i));
    samples.push_back(static_cast<std::int16_t>(-(first + i)));
  }
  return samples;
}

inline std::vector<std::int16_t> Join(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace platform::test_hooks::null_audio

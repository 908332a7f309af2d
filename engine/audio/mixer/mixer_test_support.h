// The mixer over the test output driver, with the settings world of the
// audio manager's tests and the manual clock (so calibration measures 0 ms).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/mixer/dado_rez.h"
#include "audio/mixer/output_driver_test_support.h"
#include "platform/testing/clock.h"

namespace vorlak::audio::mixer::test_support {

struct Message {
  HWMIX channel;
  UINT message;
  DWORD_PTR param1;
};

// One sound buffer and its header; once played on a channel, given back
// to it (reset if still queued, unprepared) when the sound goes.
struct Sound {
  std::vector<std::uint8_t> bytes;
  WAVEHDR header{};
  HWMIX channel = nullptr;

  Sound(std::vector<std::uint8_t> data, DWORD flags = 0, DWORD loops = 0) : bytes(std::move(data)) {
    header.lpData = reinterpret_cast<LPSTR>(bytes.data());
    header.dwBufferLength = static_cast<DWORD>(bytes.size());
    header.dwFlags = flags;
    header.dwLoops = loops;
  }
  ~Sound() {
    if (channel == nullptr || (header.dwFlags & WHDR_PREPARED) == 0) return;
    if ((header.dwFlags & WHDR_INQUEUE) != 0) dadoRezReset(channel);
    dadoRezUnprepareHeader(channel, &header, sizeof header);
  }
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;
};

inline std::vector<std::uint8_t> Native16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

inline std::vector<std::uint8_t> Big16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t sample : samples) {
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(sample) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(sample));
  }
  return bytes;
}

inline WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  format.wBitsPerSample = bits;
  return format;
}

class MixerTest : public vorlak::audio::test_support::AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    if (HasFatalFailure()) return;
    platform::test_hooks::UseManualClock(1000);
    UseOutputDriverLayer(&layer_);
    messages().clear();
  }

  void TearDown() override {
    dadoRezTerm();
    UseOutputDriverLayer(nullptr);
    platform::test_hooks::UseRealClock();
    AudioTest::TearDown();
  }

  // Starts the mixer with these lines in its settings section.
  void StartMixer(const std::string& settings = "") {
    if (!settings.empty()) WriteSettings("[DadoRez]\r\n" + settings);
    ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
  }
  // 44,100 Hz stereo 16-bit output.
  void StartWideMixer() { StartMixer("ulFrameRate=44100\r\nuSampleSize=16\r\nfStereo=1\r\n"); }

  HWMIX Open(const WAVEFORMATEX& format, DWORD flags = 0) {
    HWMIX channel = nullptr;
    EXPECT_EQ(dadoRezOpen(&channel, 0, &format, reinterpret_cast<DWORD_PTR>(&Record), 0, flags | CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return channel;
  }

  static void Play(HWMIX channel, Sound& sound) {
    sound.channel = channel;
    ASSERT_EQ(dadoRezPrepareHeader(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(dadoRezWrite(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }

  // Commits the frames in steps of `chunk`, the play position right behind.
  void CommitFrames(std::uint32_t frames, std::uint32_t chunk) {
    for (std::uint32_t done = 0; done < frames; done += chunk) driver().Commit(std::min(chunk, frames - done));
  }

  TestOutputDriver& driver() { return *layer_.shared.driver; }

  // The messages of one channel, as their codes.
  static std::vector<UINT> MessagesOf(HWMIX channel) {
    std::vector<UINT> codes;
    for (const Message& m : messages())
      if (m.channel == channel) codes.push_back(m.message);
    return codes;
  }

  static std::vector<Message>& messages() {
    static std::vector<Message> log;
    return log;
  }

  TestOutputLayer layer_;

 private:
  static void Record(HWMIX channel, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    messages().push_back({channel, message, param1});
  }
};

}  // namespace vorlak::audio::mixer::test_support

// The mixer over the engine's own output drivers, playing on the layer's
// null wave device (the last one) at 44,100 Hz, whose frames the tests
// read back. The clock stands still: the device plays when a test renders
// frames and the drivers' feeders run when a test gives them a turn.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/drivers/drivers_test_hooks.h"
#include "audio/drivers/output_drivers.h"
#include "audio/mixer/dado_rez.h"
#include "platform/testing/audio.h"
#include "platform/lock_order.h"

namespace vorlak::audio::drivers::test_support {

struct Heard {
  HWMIX channel;
  UINT message;
};

// Messages come from the feeders and the layer's callback thread.
class MessageLog {
 public:
  void Add(const Heard& heard) {
    std::lock_guard lock(mutex_);
    heard_.push_back(heard);
  }
  std::vector<UINT> Of(HWMIX channel) {
    std::lock_guard lock(mutex_);
    std::vector<UINT> codes;
    for (const Heard& heard : heard_)
      if (heard.channel == channel) codes.push_back(heard.message);
    return codes;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    heard_.clear();
  }

 private:
  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  std::vector<Heard> heard_;
};

inline MessageLog& Messages() {
  static MessageLog log;
  return log;
}

// 16-bit stereo frames, no sample 0 (so silence is told apart from sound).
inline std::vector<std::int16_t> Tone(std::size_t frames) {
  std::vector<std::int16_t> samples(frames * 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<int>(9000 * std::sin(static_cast<double>(i) * 0.0123)) | 1);
  return samples;
}

class OutputDriversTest : public vorlak::audio::test_support::AudioTest {
 protected:
  static constexpr char kWideOutput[] = "[DadoRez]\r\nulFrameRate=44100\r\nuSampleSize=16\r\nfStereo=1\r\n";

  void SetUp() override {
    AudioTest::SetUp();
    if (HasFatalFailure()) return;
    platform::test_hooks::SetNullAudioRate(44100);
    platform::test_hooks::CaptureNullAudio(true);
    Messages().Clear();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &MainWindowProcedure;
    windowClass.lpszClassName = "OutputDriversTestMain";
    RegisterClassA(&windowClass);
    mainWindow_ = CreateWindowExA(0, "OutputDriversTestMain", "Main", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(mainWindow_, nullptr);
    osSetMainWindow(mainWindow_);
    mixer::UseOutputDriverLayer(&drivers_);
  }

  void TearDown() override {
    // A case that failed while it held the feeders or the device's notices
    // would leave them held for the cases after it in the process.
    test_hooks::HoldOutputFeeders(false);
    platform::test_hooks::HoldWaveCallbacks(false);
    dadoRezTerm();
    mixer::UseOutputDriverLayer(nullptr);
    platform::test_hooks::CaptureNullAudio(false);
    osSetMainWindow(nullptr);
    if (mainWindow_ != nullptr) DestroyWindow(mainWindow_);
    UnregisterClassA("OutputDriversTestMain", nullptr);
    AudioTest::TearDown();
  }

  void StartMixer(const std::string& settings) {
    WriteSettings(settings);
    ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
  }

  static UINT NullDevice() { return waveOutGetNumDevs() - 1; }

  static HWMIX Open(const WAVEFORMATEX& format, DWORD flags = vorlak::audio::mixer::kMixNativeOrder) {
    HWMIX channel = nullptr;
    EXPECT_EQ(dadoRezOpen(&channel, NullDevice(), &format, reinterpret_cast<DWORD_PTR>(&Record), 0,
                          flags | CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    return channel;
  }

  static void Write(HWMIX channel, WAVEHDR& header, std::vector<std::int16_t>& samples) {
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(dadoRezWrite(channel, &header, sizeof header), MMSYSERR_NOERROR);
  }

  // The device plays `frames` in steps, the feeders taking a turn after each.
  static void Play(std::uint32_t frames, std::uint32_t step = 1024) {
    for (std::uint32_t done = 0; done < frames; done += step) {
      platform::test_hooks::RenderNullAudio(std::min(step, frames - done));
      platform::test_hooks::WaitForWaveCallbacks();
      test_hooks::RunOutputFeedersOnce();
    }
  }

  // Plays until the channel's buffer came back, at most `limit` frames.
  static void PlayUntilDone(HWMIX channel, std::uint32_t limit) {
    for (std::uint32_t done = 0; done < limit; done += 1024) {
      const std::vector<UINT> heard = Messages().Of(channel);
      if (std::find(heard.begin(), heard.end(), WOM_DONE) != heard.end()) return;
      Play(1024);
    }
  }

  static WAVEFORMATEX Stereo16() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
    format.wBitsPerSample = 16;
    return format;
  }

  static void Record(HWMIX channel, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    Messages().Add({channel, message});
  }

  // What the main window's procedure was sent, for the activation relay.
  static std::vector<UINT>& MainWindowMessages() {
    static std::vector<UINT> messages;
    return messages;
  }

  EngineOutputDrivers drivers_;
  HWND mainWindow_ = nullptr;

 private:
  static LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindowMessages().push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
  }
};

}  // namespace vorlak::audio::drivers::test_support

// The wave output devices: the desktop's sound outputs, then the null device.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_driver.h"
#include "platform/lock_order.h"
#include "platform/testing/audio.h"
#include "winmm/device_caps.h"

namespace {

constexpr const char* kNullDeviceName = "Null Output";

struct WaveOutputs {
  platform::RankedMutex mutex{platform::LockRank::kWaveDevices};
  std::optional<std::vector<std::string>> names;  // taken at the first call
};

WaveOutputs& TheOutputs() {
  static WaveOutputs outputs;
  return outputs;
}

// A copy, so that a test replacing the list cannot pull it from under a caller.
std::vector<std::string> DeviceNames() {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (!outputs.names) {
    outputs.names = platform::audio::ActiveAudioDriver().outputNames();
    outputs.names->push_back(kNullDeviceName);
  }
  return *outputs.names;
}

}  // namespace

UINT waveOutGetNumDevs() { return static_cast<UINT>(DeviceNames().size()); }

MMRESULT waveOutGetDevCapsA(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize) {
  const std::vector<std::string> names = DeviceNames();
  return platform::winmm::AnswerCaps(deviceId, static_cast<UINT>(names.size()), caps, capsSize,
                                     [&](UINT id, WAVEOUTCAPSA& record) {
                                       record.vDriverVersion = platform::winmm::kDriverVersion;
                                       platform::winmm::CopyDeviceName(names[id], record.szPname);
                                       // The layer converts every format to what the output takes.
                                       record.dwFormats = 0xFFF;
                                       record.wChannels = 2;
                                       record.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
                                     });
}

namespace platform::test_hooks {

void UseWaveOutputs(const std::vector<std::string>& names) {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  outputs.names = names;
  outputs.names->push_back(kNullDeviceName);
}

void UseDesktopWaveOutputs() {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  outputs.names.reset();
}

}  // namespace platform::test_hooks

// The wave output devices: the desktop's sound outputs, then the null
// device where it was chosen.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_driver.h"
#include "common/environment.h"
#include "platform/lock_order.h"
#include "platform/testing/audio.h"
#include "winmm/device_caps.h"
#include "winmm/wave_out_devices.h"

namespace {

constexpr const char* kNullDeviceName = "Null Output";

struct WaveOutputs {
  platform::RankedMutex mutex{platform::LockRank::kWaveDevices};
  std::optional<std::vector<std::string>> names;  // taken at the first call
  bool nullListed = false;                        // the null device is the last of the names
};

WaveOutputs& TheOutputs() {
  static WaveOutputs outputs;
  return outputs;
}

// The null device plays into memory, heard by nobody: it is offered where
// that was chosen, by a headless run (tests and scripts among them) or by
// the player's VELMOR_NULL_AUDIO=1. Offered always, it would stand in for a
// machine without a sound output, and the game, which refuses to start
// there and says why, would start and play unheard without a word.
bool NullDeviceChosen() {
  return platform::EnvironmentIs("VELMOR_HEADLESS", "1") || platform::EnvironmentIs("VELMOR_NULL_AUDIO", "1");
}

void ListNames(WaveOutputs& outputs, std::vector<std::string> names, bool withNull) {
  outputs.names = std::move(names);
  outputs.nullListed = withNull;
  if (withNull) outputs.names->push_back(kNullDeviceName);
}

// The list, taken now when it has not been; the caller holds the mutex.
const std::vector<std::string>& Names(WaveOutputs& outputs) {
  if (!outputs.names) ListNames(outputs, platform::audio::ActiveAudioDriver().outputNames(), NullDeviceChosen());
  return *outputs.names;
}

// A copy, so that a test replacing the list cannot pull it from under a caller.
std::vector<std::string> DeviceNames() {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  return Names(outputs);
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

namespace platform::winmm {

WaveDeviceList ListedWaveDevices() {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  return {static_cast<UINT>(Names(outputs).size()), outputs.nullListed};
}

}  // namespace platform::winmm

namespace platform::test_hooks {

void UseWaveOutputs(const std::vector<std::string>& names) {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  ListNames(outputs, names, true);
}

void UseDesktopWaveOutputs() {
  WaveOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  outputs.names.reset();
  outputs.nullListed = false;
}

}  // namespace platform::test_hooks

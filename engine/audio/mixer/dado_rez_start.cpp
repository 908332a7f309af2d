// Starting and stopping the mixer, and turning remixing on and off.
#include <atomic>
#include <memory>

#include "audio/mixer/dado_rez.h"
#include "audio/mixer/mixer_state.h"
#include "config/config.h"
#include "os/os_core.h"

using vorlak::audio::mixer::Mixer;
using vorlak::audio::mixer::MixerSettings;
using vorlak::audio::mixer::MixerState;

namespace {

constexpr char kSection[] = "DadoRez";

bool ReadFlag(const char* key, bool fallback) {
  std::uint16_t value = fallback ? 1 : 0;
  configGetBool(nullptr, kSection, key, &value);
  return value != 0;
}

// False when the rate or sample size is one the mixer cannot render.
bool ReadSettings(MixerSettings& settings) {
  settings.enable = ReadFlag("fEnable", true);
  settings.deviceMixing = ReadFlag("fEnableDeviceMixing", false);
  settings.remix = ReadFlag("fEnableRemix", true);
  settings.stereo = ReadFlag("fStereo", false);
  std::int32_t rate = 22050;
  configGetInt(nullptr, kSection, "ulFrameRate", &rate, INT32_MIN, INT32_MAX);
  std::int32_t size = 8;
  if (configGetInt(nullptr, kSection, "uSampleSize", &size, INT32_MIN, INT32_MAX) == kConfigErrNoEntry)
    configGetInt(nullptr, kSection, "ulFrameSize", &size, INT32_MIN, INT32_MAX);
  if (rate != 11025 && rate != 22050 && rate != 44100) return false;
  if (size != 8 && size != 16) return false;
  settings.frameRate = static_cast<std::uint32_t>(rate);
  settings.sampleSize = static_cast<std::uint16_t>(size);
  return true;
}

// Each channel is closed as dadoRezClose closes one: its owner hears of its
// buffers and of the close while the handle still names the channel, and
// the handle goes with it. A channel leaves the list before its owner is
// told, so an owner that closes it from a callback finds nothing to delete.
void DeleteEverything(MixerState& mixer) {
  while (!mixer.channels.empty()) {
    std::unique_ptr<vorlak::audio::mixer::MixerChannel> channel = std::move(mixer.channels.front());
    mixer.channels.pop_front();
    channel->Reset();
    channel->Close();
  }
  mixer.devices.clear();
}

}  // namespace

MMRESULT dadoRezInit() {
  MixerState& mixer = Mixer();
  DeleteEverything(mixer);
  mixer.initialised = false;
  MixerSettings settings;
  if (!ReadSettings(settings)) return MMSYSERR_ERROR;
  mixer.settings = settings;
  mixer.kernels = vorlak::audio::mixer::DefaultMixKernels();
  mixer.accelerated = false;
  // An accelerated kernel library, when the OS manager found one, may
  // replace any kernel in the table.
  if (gOsSystemInfo.mmxLibrary != nullptr) {
    if (FARPROC entry = GetProcAddress(gOsSystemInfo.mmxLibrary, "dadoRezInitMMX"); entry != nullptr) {
      reinterpret_cast<void (*)(vorlak::audio::mixer::MixKernelTable*)>(entry)(&mixer.kernels);
      mixer.accelerated = true;
    }
  }
  if (vorlak::audio::mixer::OutputDriverLayer* layer = vorlak::audio::mixer::CurrentOutputDriverLayer(); layer != nullptr)
    layer->Start();
  mixer.initialised = true;
  return MMSYSERR_NOERROR;
}

void dadoRezTerm() {
  MixerState& mixer = Mixer();
  DeleteEverything(mixer);
  if (vorlak::audio::mixer::OutputDriverLayer* layer = vorlak::audio::mixer::CurrentOutputDriverLayer();
      layer != nullptr && mixer.initialised)
    layer->Stop();
  mixer.initialised = false;
}

BOOL dadoRezEnableRemix(BOOL enable) {
  MixerState& mixer = Mixer();
  const bool previous = mixer.settings.remix;
  std::atomic_ref<bool>(mixer.settings.remix).store(enable != 0);
  if (enable != 0 && !previous) {
    for (const auto& device : mixer.devices) {
      if (!device->started()) continue;
      {
        // The feeder may remix (and clear the mark) meanwhile.
        vorlak::audio::mixer::OutputLock lock(device->driver());
        if (!device->remixPending()) continue;
        device->RemixOrRenderOn();
      }
      device->driver().StartOutput();
    }
  }
  return previous ? TRUE : FALSE;
}

void dadoRezFreeIdleDevices() {
  Mixer().devices.remove_if([](const auto& device) { return device->channelCount() == 0; });
}

// The mixer's one state: its settings, kernels, devices and channels.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

#include "audio/mixer/mix_kernels.h"
#include "audio/mixer/mixer_channel.h"
#include "audio/mixer/mixer_device.h"

namespace vorlak::audio::mixer {

struct MixerSettings {
  bool enable = true;         // mix; else channels pass straight to the device
  bool deviceMixing = false;  // one device per channel where the driver allows
  bool remix = true;
  bool stereo = false;
  std::uint32_t frameRate = 22050;
  std::uint16_t sampleSize = 8;
};

struct MixerState {
  bool initialised = false;
  bool accelerated = false;  // the accelerated kernel library replaced the table
  MixerSettings settings;
  MixKernelTable kernels = DefaultMixKernels();
  // Before the channels, which leave it as they are destroyed.
  ChannelRegistry channelHandles;
  std::list<std::unique_ptr<MixerDevice>> devices;  // newest first
  std::list<std::unique_ptr<MixerChannel>> channels;
};

MixerState& Mixer();
inline const MixKernelTable& MixKernels() { return Mixer().kernels; }
// Read by the feeders while dadoRezEnableRemix changes it.
inline bool RemixEnabled() { return std::atomic_ref<bool>(Mixer().settings.remix).load(); }
void DeleteMixerDevice(MixerDevice* device);

}  // namespace vorlak::audio::mixer

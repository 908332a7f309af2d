// The waveOut-shaped calls on WMIX handles, and the device caps.
#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/mixer/dado_rez.h"
#include "audio/mixer/mixer_devices.h"
#include "audio/mixer/mixer_state.h"
#include "audio/mixer/mixing_channel.h"
#include "audio/mixer/pass_through_channel.h"
#include "audio/mixer/pcm_format.h"

using vorlak::audio::mixer::Mixer;
using vorlak::audio::mixer::MixerChannel;
using vorlak::audio::mixer::MixerDevice;
using vorlak::audio::mixer::MixerState;

namespace {

// Finds the channel in the mixer's handle table, giving null for a null, closed or foreign handle,
// which the calls below turn into MMSYSERR_INVALHANDLE.
MixerChannel* ChannelOf(HWMIX handle) { return Mixer().channelHandles.Find(handle); }

// Gives a new channel its handle before it opens, so that whatever it tells
// its callback names the handle the caller gets.
bool Register(MixerChannel& channel) {
  // A null result from the table means no handle could be given out, and the open paths report
  // that as MMSYSERR_NOMEM.
  return channel.registration.Register(Mixer().channelHandles, channel) != nullptr;
}

// Runs the operation on the channel the handle names.
template <typename Operation>
MMRESULT OnChannel(HWMIX handle, Operation operation) {
  MixerChannel* channel = ChannelOf(handle);
  return channel != nullptr ? operation(*channel) : MMSYSERR_INVALHANDLE;
}

// Deletes a channel, and the device that served only it.
void DeleteChannel(MixerChannel* channel) {
  // The channel list owns its channels, so remove_if destroys the channel. Its device must
  // therefore be read first. Pass-through channels have no mixer device and leave it null.
  MixerState& mixer = Mixer();
  MixerDevice* device = nullptr;
  if (auto* mixing = dynamic_cast<vorlak::audio::mixer::MixingChannel*>(channel); mixing != nullptr)
    device = &mixing->device();
  mixer.channels.remove_if([channel](const auto& each) { return each.get() == channel; });
  // Only a device opened for one channel is deleted here, and only once that channel was its last.
  // A shared device stays in place even when it is empty.
  if (device != nullptr && device->perChannel() && device->channelCount() == 0)
    vorlak::audio::mixer::DeleteMixerDevice(device);
}

// When mixing is off, dadoRezOpen uses this to refuse a straight open with MMSYSERR_ALLOCATED
// while a mixed stream still holds a device.
bool AnyDeviceHasChannels() {
  return std::any_of(Mixer().devices.begin(), Mixer().devices.end(),
                     [](const auto& device) { return device->channelCount() != 0; });
}

// Mixing is off or the driver refused the device: the stream goes straight
// to the wave device.
MMRESULT OpenPassThrough(HWMIX* handle, UINT deviceId, const PCMWAVEFORMAT& format, DWORD_PTR callback,
                         DWORD_PTR instance, DWORD flags) {
  // A query opens nothing. The 16-byte PCM record is copied into a zeroed WAVEFORMATEX so that
  // cbSize is 0, and the mixer's own flags are cleared before the system sees them.
  if ((flags & WAVE_FORMAT_QUERY) != 0) {
    WAVEFORMATEX wave{};
    std::memcpy(&wave, &format, sizeof format);
    return waveOutOpen(nullptr, deviceId, &wave, callback, instance, flags & ~vorlak::audio::mixer::kMixOwnFlags);
  }
  // If registering or opening fails, the unique_ptr frees the channel on return. Nothing has been
  // listed by then, so nothing is left behind.
  auto channel = std::make_unique<vorlak::audio::mixer::PassThroughChannel>(deviceId);
  if (!Register(*channel)) return MMSYSERR_NOMEM;
  if (const MMRESULT opened = channel->Open(format, callback, instance, flags); opened != MMSYSERR_NOERROR)
    return opened;
  MixerState& mixer = Mixer();
  MixerChannel* opened = channel.get();
  // The list takes ownership only after a successful open. The handle is then read through the raw
  // pointer, because channel is moved-from.
  mixer.channels.push_back(std::move(channel));
  *handle = opened->handle();
  return MMSYSERR_NOERROR;
}

MMRESULT OpenMixing(HWMIX* handle, UINT deviceId, const PCMWAVEFORMAT& format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  // A PCM query is answered from PlayableFormat alone, without touching any device.
  if (format.wf.wFormatTag != WAVE_FORMAT_PCM) return WAVERR_BADFORMAT;
  if ((flags & WAVE_FORMAT_QUERY) != 0)
    return vorlak::audio::mixer::PlayableFormat(format) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
  // Only CALLBACK_NULL or CALLBACK_FUNCTION pass, so window and event callbacks give
  // MMSYSERR_INVALPARAM.
  const DWORD callbackKind = flags & CALLBACK_TYPEMASK;
  if (callbackKind != CALLBACK_NULL && callbackKind != CALLBACK_FUNCTION) return MMSYSERR_INVALPARAM;

  MixerDevice* device = vorlak::audio::mixer::FindSharedDevice(deviceId);
  MixerDevice* made = nullptr;
  if (device == nullptr) {
    const MMRESULT opened = vorlak::audio::mixer::OpenMixerDevice(deviceId, &format, &device);
    // MMSYSERR_NOTSUPPORTED means the driver refused the device, and the stream goes straight to
    // the wave device instead.
    if (opened == MMSYSERR_NOTSUPPORTED) return OpenPassThrough(handle, deviceId, format, callback, instance, flags);
    if (opened != MMSYSERR_NOERROR) return opened;
    made = device;
  }
  // made is set only when this call opened the device. The failure paths therefore delete that
  // device and never a shared one that other channels still use.
  const auto dropMade = [made] {
    if (made != nullptr) vorlak::audio::mixer::DeleteMixerDevice(made);
  };
  // Start runs for a shared device as well as a new one, and its failure is returned as is.
  if (const MMRESULT started = device->Start(); started != MMSYSERR_NOERROR) {
    dropMade();
    return started;
  }
  auto channel = std::make_unique<vorlak::audio::mixer::MixingChannel>(*device);
  MMRESULT opened = Register(*channel) ? MMSYSERR_NOERROR : MMSYSERR_NOMEM;
  if (opened == MMSYSERR_NOERROR) opened = channel->Open(format, callback, instance, flags);
  if (opened != MMSYSERR_NOERROR) {
    // The channel was built on *device, so it is destroyed before dropMade can delete that device.
    channel.reset();
    dropMade();
    return opened;
  }
  MixerState& mixer = Mixer();
  MixerChannel* added = channel.get();
  mixer.channels.push_back(std::move(channel));
  // The open is announced only after the channel is listed and no step that could fail remains.
  added->NotifyOpened();
  *handle = added->handle();
  return MMSYSERR_NOERROR;
}

// Turns a two-digit BCD byte into its value: 0x12 gives 1*10+2 = 12. A driver version 0x0412 thus
// becomes 4<<8 | 12 = 0x040C.
unsigned FromBcd(unsigned value) { return (value >> 4) * 10 + (value & 0x0F); }

}  // namespace

MMRESULT dadoRezOpen(HWMIX* channel, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
  // The out handle is cleared before any later check, so every failed open leaves the caller a
  // null handle.
  if (channel == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
  *channel = nullptr;
  const MixerState& mixer = Mixer();
  if (!mixer.initialised) return MMSYSERR_NODRIVER;
  // Only the PCM part is read: callers pass 16-byte PCM formats.
  PCMWAVEFORMAT pcm;
  // Only sizeof(PCMWAVEFORMAT) bytes are read, so a cbSize field or extra format bytes are never
  // looked at.
  std::memcpy(&pcm, format, sizeof pcm);
  if (mixer.settings.enable) return OpenMixing(channel, deviceId, pcm, callback, instance, flags);
  // With mixing off, straight opens are allowed only while no mixer device has channels.
  if (AnyDeviceHasChannels()) return MMSYSERR_ALLOCATED;
  return OpenPassThrough(channel, deviceId, pcm, callback, instance, flags);
}

MMRESULT dadoRezClose(HWMIX handle) {
  MixerChannel* channel = ChannelOf(handle);
  if (channel == nullptr) return MMSYSERR_INVALHANDLE;
  // A refused close leaves the channel listed and its handle valid, for example while headers are
  // still queued (WAVERR_STILLPLAYING).
  if (const MMRESULT closed = channel->Close(); closed != MMSYSERR_NOERROR) return closed;
  DeleteChannel(channel);
  return MMSYSERR_NOERROR;
}

MMRESULT dadoRezPrepareHeader(HWMIX handle, WAVEHDR* header, UINT size) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.PrepareHeader(header, size); });
}
MMRESULT dadoRezUnprepareHeader(HWMIX handle, WAVEHDR* header, UINT size) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.UnprepareHeader(header, size); });
}
MMRESULT dadoRezWrite(HWMIX handle, WAVEHDR* header, UINT size) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.Write(header, size); });
}
MMRESULT dadoRezPause(HWMIX handle) {
  return OnChannel(handle, [](MixerChannel& c) { return c.Pause(); });
}
MMRESULT dadoRezRestart(HWMIX handle) {
  return OnChannel(handle, [](MixerChannel& c) { return c.Restart(); });
}
MMRESULT dadoRezReset(HWMIX handle) {
  return OnChannel(handle, [](MixerChannel& c) { return c.Reset(); });
}
MMRESULT dadoRezBreakLoop(HWMIX handle) {
  return OnChannel(handle, [](MixerChannel& c) { return c.BreakLoop(); });
}
MMRESULT dadoRezGetPosition(HWMIX handle, MMTIME* time, UINT size) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.GetPosition(time, size); });
}
MMRESULT dadoRezSetVolume(HWMIX handle, DWORD volume) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.SetVolume(volume); });
}
MMRESULT dadoRezGetVolume(HWMIX handle, DWORD* volume) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.GetVolume(volume); });
}
MMRESULT dadoRezSetPlaybackRate(HWMIX handle, DWORD rate) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.SetPlaybackRate(rate); });
}
MMRESULT dadoRezSetGain(HWMIX handle, DWORD gain) {
  return OnChannel(handle, [&](MixerChannel& c) { return c.SetGain(gain); });
}
MMRESULT dadoRezGetRouteCount(HWMIX handle, UINT* routes) {
  return OnChannel(handle, [&](MixerChannel& c) -> MMRESULT {
    // Only mixing channels have routes. The handle is checked before the routes pointer, so a bad
    // handle wins over a null pointer.
    const auto* mixing = dynamic_cast<const vorlak::audio::mixer::MixingChannel*>(&c);
    if (mixing == nullptr) return MMSYSERR_NOTSUPPORTED;
    if (routes == nullptr) return MMSYSERR_INVALPARAM;
    *routes = static_cast<UINT>(mixing->RouteCount());
    return MMSYSERR_NOERROR;
  });
}

MMRESULT dadoRezGetDevCaps(UINT deviceId, void* caps, UINT size) {
  if (caps == nullptr) return MMSYSERR_INVALPARAM;
  const MixerState& mixer = Mixer();
  WAVEOUTCAPSA described{};
  // Three DWORDs are written right after WAVEOUTCAPSA. 52 bytes of caps plus 12 bytes make the 64
  // that callers pass to ask for them.
  DWORD extra[3] = {11025, 0, 0};  // base rate, format mask, latency in ms
  MMRESULT found = MMSYSERR_NOTSUPPORTED;
  if (mixer.initialised && mixer.settings.enable) {
    MixerDevice* device = vorlak::audio::mixer::FindAnyDevice(deviceId);
    // A listed device of any kind answers. Otherwise one is opened with no stream format, only to
    // ask its driver.
    found = device != nullptr ? MMSYSERR_NOERROR : vorlak::audio::mixer::OpenMixerDevice(deviceId, nullptr, &device);
    if (found != MMSYSERR_NOERROR && found != MMSYSERR_NOTSUPPORTED) return found;
    if (found == MMSYSERR_NOERROR) {
      vorlak::audio::mixer::OutputDriver& driver = device->driver();
      const vorlak::audio::mixer::OutputDriverInfo& info = driver.Info();
      described.vDriverVersion = FromBcd(info.versionBcd >> 8) << 8 | FromBcd(info.versionBcd & 0xFF);
      std::memcpy(described.szPname, info.name, sizeof described.szPname);
      // The driver's name fills the whole field, so the last byte is forced to end the string.
      described.szPname[MAXPNAMELEN - 1] = '\0';
      described.wChannels = 2;
      // 14 in total: volume (4), separate left and right volume (8) and playback rate (2). All
      // twelve standard format bits are claimed.
      described.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_PLAYBACKRATE;
      described.dwFormats = 0xFFF;
      std::uint32_t baseRate = 11025;
      std::uint32_t formats = 0;
      driver.GetOutputFormats(&baseRate, &formats);
      std::uint32_t latency = 0;
      driver.GetOutputLatency(device->format(), &latency);
      extra[0] = baseRate;
      extra[1] = formats;
      extra[2] = latency;
      // The mixed and DirectSound bits are added only for callers asking for the 64-byte record. A
      // plain caps-sized request sees just 14.
      if (size >= 64) described.dwSupport |= kDadoRezCapsMixed | (info.directSound ? kDadoRezCapsDirectSound : 0);
    }
  }
  // When mixing is off or the driver refused the device, the system's own caps are used, and its
  // format mask goes into the extra record.
  if (found != MMSYSERR_NOERROR) {
    if (const MMRESULT system = waveOutGetDevCapsA(deviceId, &described, sizeof described); system != 0)
      return system;
    extra[1] = described.dwFormats;
  }
  // A buffer shorter than the caps gets only their leading bytes.
  std::memcpy(caps, &described, std::min<std::size_t>(size, sizeof described));
  if (size >= 64) std::memcpy(static_cast<std::uint8_t*>(caps) + sizeof described, extra, sizeof extra);
  return MMSYSERR_NOERROR;
}

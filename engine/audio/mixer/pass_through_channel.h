// A channel that is no more than a real waveOut stream: with mixing off
// (or the driver refusing the device) every call goes straight to the
// device, and the device's messages reach the caller's callback with the
// channel as their handle. Big-endian 16-bit sources are turned to the
// device's byte order as they are written, into copies of the channel's
// own: the caller's data is never changed, so headers may share it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/mixer/mixer_channel.h"
#include "platform/lock_order.h"

namespace vorlak::audio::mixer {

class PassThroughChannel final : public MixerChannel {
 public:
  explicit PassThroughChannel(UINT deviceId) : deviceId_(deviceId) {}
  // Gives back every queued header and closes the device, so that no
  // device message can reach the channel once it is gone.
  ~PassThroughChannel() override;

  MMRESULT Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) override;
  MMRESULT BreakLoop() override { return waveOutBreakLoop(device_); }
  MMRESULT Close() override;
  MMRESULT GetVolume(DWORD*) override { return MMSYSERR_NOTSUPPORTED; }
  MMRESULT GetID(UINT* deviceId) override { return waveOutGetID(device_, deviceId); }
  MMRESULT GetPitch(DWORD* pitch) override { return waveOutGetPitch(device_, pitch); }
  MMRESULT GetPlaybackRate(DWORD* rate) override { return waveOutGetPlaybackRate(device_, rate); }
  MMRESULT GetPosition(MMTIME* time, UINT size) override { return waveOutGetPosition(device_, time, size); }
  MMRESULT GetGain(DWORD* gain) override;
  MMRESULT Pause() override { return waveOutPause(device_); }
  MMRESULT PrepareHeader(WAVEHDR* header, UINT size) override;
  MMRESULT Reset() override { return waveOutReset(device_); }
  MMRESULT Restart() override { return waveOutRestart(device_); }
  MMRESULT SetVolume(DWORD) override { return MMSYSERR_NOTSUPPORTED; }
  MMRESULT SetPitch(DWORD pitch) override;
  MMRESULT SetPlaybackRate(DWORD rate) override;
  MMRESULT SetGain(DWORD gain) override { return gain == 0x10000 ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED; }
  MMRESULT UnprepareHeader(WAVEHDR* header, UINT size) override;
  MMRESULT Write(WAVEHDR* header, UINT size) override;

 private:
  // The header the device plays in place of a caller's, over the samples in
  // the device's order; its dwUser is the caller's header.
  struct DeviceCopy {
    WAVEHDR header{};
    std::vector<std::uint8_t> samples;
  };

  static void Forward(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
  // The source's samples are big-endian 16-bit and must be swapped.
  bool SwapsSamples() const;
  MMRESULT PrepareCopy(WAVEHDR& header);
  MMRESULT WriteCopy(WAVEHDR& header);
  MMRESULT UnprepareCopy(WAVEHDR& header);
  // A control the device has: its call; else only the unit value is taken.
  MMRESULT SetControl(DWORD capability, MMRESULT (*call)(HWAVEOUT, DWORD), DWORD value);

  UINT deviceId_;
  HWAVEOUT device_ = nullptr;
  PCMWAVEFORMAT format_{};
  WAVEOUTCAPSA caps_{};
  platform::RankedMutex copiesMutex_{platform::LockRank::kEngineChannelCopies};
  std::map<const WAVEHDR*, std::unique_ptr<DeviceCopy>> copies_;  // by the caller's header
};

}  // namespace vorlak::audio::mixer

// What a WMIX handle names: one sound stream opened on a wave device
// through the mixer, with the waveOut operations. The mixing channel
// (audio/mixer/mixing_channel.h) places its buffers on a mixer device's
// timeline; the pass-through channel (audio/mixer/pass_through_channel.h)
// hands them to the real device.
#pragma once

#include <cstdint>

#include "audio/mixer/mixer_controls.h"
#include "common/handle_registry.h"
#include "win/winmm.h"

namespace vorlak::audio::mixer {


// Sent with the header each time a loop pass of a buffer completes.
inline constexpr UINT kMixLoopPassMessage = 0x8000;

class MixerChannel;
using ChannelRegistry = HandleRegistry<WMIX__, MixerChannel, 0x574D>;

using MixerCallback = void (*)(HWMIX channel, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                               DWORD_PTR param2);

class MixerChannel {
 public:
  MixerChannel();
  virtual ~MixerChannel();
  MixerChannel(const MixerChannel&) = delete;
  MixerChannel& operator=(const MixerChannel&) = delete;

  virtual MMRESULT Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) = 0;
  virtual MMRESULT BreakLoop() = 0;
  virtual MMRESULT Close() = 0;
  virtual MMRESULT GetVolume(DWORD* volume) = 0;
  virtual MMRESULT GetID(UINT* deviceId) = 0;
  virtual MMRESULT GetPitch(DWORD* pitch) = 0;
  virtual MMRESULT GetPlaybackRate(DWORD* rate) = 0;
  virtual MMRESULT GetPosition(MMTIME* time, UINT size) = 0;
  virtual MMRESULT GetGain(DWORD* gain) = 0;
  virtual MMRESULT Pause() = 0;
  virtual MMRESULT PrepareHeader(WAVEHDR* header, UINT size) = 0;
  virtual MMRESULT Reset() = 0;
  virtual MMRESULT Restart() = 0;
  virtual MMRESULT SetVolume(DWORD volume) = 0;
  virtual MMRESULT SetPitch(DWORD pitch) = 0;
  virtual MMRESULT SetPlaybackRate(DWORD rate) = 0;
  virtual MMRESULT SetGain(DWORD gain) = 0;
  virtual MMRESULT UnprepareHeader(WAVEHDR* header, UINT size) = 0;
  virtual MMRESULT Write(WAVEHDR* header, UINT size) = 0;

  // The channel's place in the mixer's table: its handle, null until it is
  // registered and again once it is closed.
  ChannelRegistry::Registration registration;
  HWMIX handle() const { return registration.handle(); }
  // WOM_OPEN, once the open has succeeded.
  void NotifyOpened() const { Notify(WOM_OPEN, 0); }

 protected:
  // To the open's CALLBACK_FUNCTION, if any, as the open flags say.
  void Notify(UINT message, DWORD_PTR param1) const;
  void KeepOpenArguments(DWORD_PTR callback, DWORD_PTR instance, DWORD flags);

  DWORD flags_ = 0;

 private:
  MixerCallback callback_ = nullptr;
  DWORD_PTR instance_ = 0;
};

}  // namespace vorlak::audio::mixer

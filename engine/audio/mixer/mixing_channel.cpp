// Opening, closing and the settings of a mixing channel: format, rate,
// gain, volume and position.
#include <algorithm>

#include "audio/mixer/mixer_device.h"
#include "audio/mixer/mixer_state.h"
#include "audio/mixer/mixing_channel.h"
#include "audio/mixer/pcm_format.h"
#include "audio/mixer/prepared_buffers.h"

namespace vorlak::audio::mixer {
namespace {

// Output frames per source frame, 16.16: device rate / (source rate x rate).
// 0 when it does not fit: a zero step would never advance through the
// source, and the step must fit the kernels' 32 bits.
std::uint32_t StepFor(std::uint32_t deviceRate, std::uint32_t sourceRate, std::uint32_t rate) {
  const unsigned __int128 divisor = static_cast<unsigned __int128>(sourceRate) * rate;
  if (divisor == 0) return 0;
  const unsigned __int128 step = (static_cast<unsigned __int128>(deviceRate) << 32) / divisor;
  return step > UINT32_MAX ? 0 : static_cast<std::uint32_t>(step);
}

}  // namespace

MixingChannel::MixingChannel(MixerDevice& device) : device_(device) { device_.Attach(*this); }

MixingChannel::~MixingChannel() {
  if (queued()) {
    Reset();
    Close();
  }
  device_.Detach(*this);
}

MMRESULT MixingChannel::Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!PlayableFormat(format)) return WAVERR_BADFORMAT;
  format_ = format;
  KeepOpenArguments(callback, instance, flags);
  completed_ = position_ = 0;
  volume_ = 0;
  gain_ = 0;
  rate_ = 0;
  Reset();
  // A source rate the output cannot be stepped to is a format it cannot play.
  if (SetPlaybackRate(0x10000) != MMSYSERR_NOERROR) return WAVERR_BADFORMAT;
  SetVolume(0xFFFFFFFF);
  SetGain(0x10000);
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::Close() {
  {
    // The feeder completes buffers under the lock.
    OutputLock lock(device_.driver());
    if (queued()) return WAVERR_STILLPLAYING;
  }
  Notify(WOM_CLOSE, 0);
  return MMSYSERR_NOERROR;
}

int MixingChannel::RouteCount() const { return std::max<int>(format_.wf.nChannels, device_.format().wf.nChannels); }

MMRESULT MixingChannel::GetVolume(DWORD* volume) {
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  *volume = volume_;
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::GetID(UINT* deviceId) {
  if (deviceId == nullptr) return MMSYSERR_INVALPARAM;
  *deviceId = device_.id();
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::GetPitch(DWORD* pitch) {
  if (pitch == nullptr) return MMSYSERR_INVALPARAM;
  *pitch = 0x10000;
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::GetPlaybackRate(DWORD* rate) {
  if (rate == nullptr) return MMSYSERR_INVALPARAM;
  *rate = static_cast<DWORD>(rate_);
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::GetGain(DWORD* gain) {
  if (gain == nullptr) return MMSYSERR_INVALPARAM;
  *gain = static_cast<DWORD>(gain_);
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::SetPitch(DWORD) { return MMSYSERR_NOTSUPPORTED; }

MMRESULT MixingChannel::GetPosition(MMTIME* time, UINT size) {
  if (time == nullptr || size != sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  Frame position = 0;
  {
    OutputLock lock(device_.driver());
    position = position_;
  }
  switch (time->wType) {
    case TIME_MS:
      // Exact: a 16.16 milliseconds-per-frame falls short (one second of
      // play read as 999 ms, more as play goes on), and turns negative for
      // rates past 2^31.
      time->u.ms = static_cast<DWORD>(position * 1000 / format_.wf.nSamplesPerSec);
      return MMSYSERR_NOERROR;
    case TIME_SAMPLES: time->u.sample = static_cast<DWORD>(position); return MMSYSERR_NOERROR;
    case TIME_BYTES: time->u.cb = static_cast<DWORD>(position * format_.wf.nBlockAlign); return MMSYSERR_NOERROR;
    default: return MMSYSERR_INVALPARAM;
  }
}

MMRESULT MixingChannel::SetVolume(DWORD volume) {
  volume_ = volume;
  ApplyGain();
  return MMSYSERR_NOERROR;
}

MMRESULT MixingChannel::SetGain(DWORD gain) {
  const auto fixedGain = static_cast<std::int32_t>(gain);
  if (fixedGain < 0) return MMSYSERR_INVALPARAM;
  if (fixedGain == gain_) return MMSYSERR_NOERROR;
  gain_ = fixedGain;
  ApplyGain();
  return MMSYSERR_NOERROR;
}

void MixingChannel::ApplyGain() {
  OutputLock lock(device_.driver());
  BuildRoutes(routes_, format_, device_.format(), flags_, MixKernels());
  SetRouteGains(routes_, gain_, volume_, format_.wBitsPerSample);
  RerenderQueued();
}

MMRESULT MixingChannel::SetPlaybackRate(DWORD rate) {
  const auto fixedRate = static_cast<std::int32_t>(rate);
  // A zero rate would make the step infinite.
  if (fixedRate <= 0) return MMSYSERR_INVALPARAM;
  if (fixedRate == rate_) return MMSYSERR_NOERROR;
  const std::uint32_t step = StepFor(device_.format().wf.nSamplesPerSec, format_.wf.nSamplesPerSec, rate);
  if (step == 0) return MMSYSERR_INVALPARAM;
  OutputLock lock(device_.driver());
  const std::uint32_t oldStep = step_;
  rate_ = fixedRate;
  step_ = step;
  BuildRoutes(routes_, format_, device_.format(), flags_, MixKernels());
  SetRouteGains(routes_, gain_, volume_, format_.wBitsPerSample);
  if (queued()) {
    Frame play = 0;
    Frame write = 0;
    device_.driver().GetOutputPosition(&play, &write);
    LayOut(scheduled_ && write > head_->start ? write - NewOffsetAt(write, oldStep) : head_->start);
    RerenderQueued();
  }
  return MMSYSERR_NOERROR;
}

void MixingChannel::RerenderQueued() {
  if (!queued()) return;
  if (RemixEnabled())
    device_.RenderFromWritePosition();
  else
    device_.MarkRemixPending();
}

MMRESULT MixingChannel::PrepareHeader(WAVEHDR* header, UINT size) { return PrepareBuffer(header, size); }

MMRESULT MixingChannel::UnprepareHeader(WAVEHDR* header, UINT size) {
  // Whether the buffer is still queued is the feeder's to change.
  OutputLock lock(device_.driver());
  return UnprepareBuffer(header, size);
}

}  // namespace vorlak::audio::mixer

#include "audio/mixer/pass_through_channel.h"

#include <cstring>
#include <utility>

namespace vorlak::mixer {
namespace {

constexpr DWORD kUnity = 0x10000;

}  // namespace

PassThroughChannel::~PassThroughChannel() {
  if (device_ == nullptr) return;
  waveOutReset(device_);
  waveOutClose(device_);
}

MMRESULT PassThroughChannel::Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (device_ != nullptr) return MMSYSERR_ALLOCATED;
  format_ = format;
  KeepOpenArguments(callback, instance, flags);
  WAVEFORMATEX wave{};
  std::memcpy(&wave, &format, sizeof format);
  // The device's messages come to the channel, which passes them on as the
  // open flags say; the device never sees the mixer's own flags.
  const MMRESULT opened = waveOutOpen(&device_, deviceId_, &wave, reinterpret_cast<DWORD_PTR>(&Forward),
                                      reinterpret_cast<DWORD_PTR>(this), flags & ~kMixOwnFlags);
  if (opened != MMSYSERR_NOERROR) {
    device_ = nullptr;
    return opened;
  }
  if (waveOutGetDevCapsA(deviceId_, &caps_, sizeof caps_) != MMSYSERR_NOERROR) caps_ = {};
  return MMSYSERR_NOERROR;
}

MMRESULT PassThroughChannel::Close() {
  const MMRESULT closed = waveOutClose(device_);
  if (closed == MMSYSERR_NOERROR) device_ = nullptr;
  return closed;
}

MMRESULT PassThroughChannel::GetGain(DWORD* gain) {
  if (gain == nullptr) return MMSYSERR_INVALPARAM;
  *gain = kUnity;
  return MMSYSERR_NOERROR;
}

MMRESULT PassThroughChannel::SetControl(DWORD capability, MMRESULT (*call)(HWAVEOUT, DWORD), DWORD value) {
  if ((caps_.dwSupport & capability) != 0) return call(device_, value);
  return value == kUnity ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

MMRESULT PassThroughChannel::SetPitch(DWORD pitch) { return SetControl(WAVECAPS_PITCH, &waveOutSetPitch, pitch); }

MMRESULT PassThroughChannel::SetPlaybackRate(DWORD rate) {
  return SetControl(WAVECAPS_PLAYBACKRATE, &waveOutSetPlaybackRate, rate);
}

bool PassThroughChannel::SwapsSamples() const {
  return format_.wBitsPerSample == 16 && (flags_ & kMixNativeOrder) == 0;
}

bool PassThroughChannel::Swappable(const WAVEHDR* header, UINT size) {
  return header != nullptr && size == sizeof(WAVEHDR) && header->lpData != nullptr &&
         (header->dwFlags & WHDR_INQUEUE) == 0;
}

void PassThroughChannel::SwapSamples(WAVEHDR& header) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(header.lpData);
  // Only whole samples: a stray last byte stays where it is.
  for (DWORD at = 0; at + 1 < header.dwBufferLength; at += 2) std::swap(bytes[at], bytes[at + 1]);
}

MMRESULT PassThroughChannel::PrepareHeader(WAVEHDR* header, UINT size) {
  const bool swap = SwapsSamples() && Swappable(header, size) && (header->dwFlags & WHDR_PREPARED) == 0;
  if (swap) SwapSamples(*header);
  const MMRESULT prepared = waveOutPrepareHeader(device_, header, size);
  // Refused: the caller keeps its data as it gave it.
  if (prepared != MMSYSERR_NOERROR && swap) SwapSamples(*header);
  return prepared;
}

MMRESULT PassThroughChannel::UnprepareHeader(WAVEHDR* header, UINT size) {
  const bool swap = SwapsSamples() && Swappable(header, size) && (header->dwFlags & WHDR_PREPARED) != 0;
  if (swap) SwapSamples(*header);
  const MMRESULT unprepared = waveOutUnprepareHeader(device_, header, size);
  // Still prepared: the device keeps its order.
  if (unprepared != MMSYSERR_NOERROR && swap) SwapSamples(*header);
  return unprepared;
}

void PassThroughChannel::Forward(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  reinterpret_cast<PassThroughChannel*>(instance)->Notify(message, param1);
}

}  // namespace vorlak::mixer

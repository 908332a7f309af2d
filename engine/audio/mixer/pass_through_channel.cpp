/*
 * Implements a mixer channel that passes each call straight to a waveOut device opened on the
 * channel's device id, with device messages routed through Forward to Notify. When the format is
 * 16-bit and the stored flags_ lack kMixNativeOrder, the caller's headers never reach the device.
 * Instead, PrepareHeader makes a DeviceCopy per caller header in copies_, Write byte-swaps the
 * caller's samples into that copy and queues it, and UnprepareHeader releases it. Forward maps
 * each finished copy back to the caller's header. copiesMutex_ guards copies_ across these calls,
 * and Open must succeed before any other call, since all of them use device_.
 */
#include "audio/mixer/pass_through_channel.h"

#include <cstring>
#include <utility>

namespace vorlak::audio::mixer {
namespace {

// This is the gain, pitch and rate value the channel accepts without device support, and GetGain
// always reports it.
constexpr DWORD kUnity = 0x10000;

}  // namespace

PassThroughChannel::~PassThroughChannel() {
  // A channel that was never opened, or was closed successfully, has no device to reset.
  if (device_ == nullptr) return;
  // The reset comes first because waveOutClose fails while buffers are still queued.
  waveOutReset(device_);
  waveOutClose(device_);
}

MMRESULT PassThroughChannel::Open(const PCMWAVEFORMAT& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  // A second Open is refused so the first device handle is not overwritten.
  if (device_ != nullptr) return MMSYSERR_ALLOCATED;
  format_ = format;
  KeepOpenArguments(callback, instance, flags);
  WAVEFORMATEX wave{};
  // PCMWAVEFORMAT is a prefix of WAVEFORMATEX, so copying sizeof format bytes leaves cbSize at
  // zero from the value-initialised wave.
  std::memcpy(&wave, &format, sizeof format);
  // The device's messages come to the channel, which passes them on as the
  // open flags say; the device never sees the mixer's own flags.
  const MMRESULT opened = waveOutOpen(&device_, deviceId_, &wave, reinterpret_cast<DWORD_PTR>(&Forward),
                                      reinterpret_cast<DWORD_PTR>(this), flags & ~kMixOwnFlags);
  if (opened != MMSYSERR_NOERROR) {
    // waveOutOpen may have written the handle; clearing it keeps the destructor and the re-open
    // check from treating the channel as open.
    device_ = nullptr;
    return opened;
  }
  // Without capabilities, dwSupport is zero, so SetPitch and SetPlaybackRate then accept only the
  // unit value.
  if (waveOutGetDevCapsA(deviceId_, &caps_, sizeof caps_) != MMSYSERR_NOERROR) caps_ = {};
  return MMSYSERR_NOERROR;
}

MMRESULT PassThroughChannel::Close() {
  // On failure, for example with buffers still queued, device_ stays set so the destructor still
  // resets and closes the device.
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
  // Example: on a device without WAVECAPS_PLAYBACKRATE, SetPlaybackRate(0x10000) succeeds here
  // without a device call, while 0x20000 gets MMSYSERR_NOTSUPPORTED.
  if ((caps_.dwSupport & capability) != 0) return call(device_, value);
  return value == kUnity ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

MMRESULT PassThroughChannel::SetPitch(DWORD pitch) { return SetControl(WAVECAPS_PITCH, &waveOutSetPitch, pitch); }

MMRESULT PassThroughChannel::SetPlaybackRate(DWORD rate) {
  return SetControl(WAVECAPS_PLAYBACKRATE, &waveOutSetPlaybackRate, rate);
}

bool PassThroughChannel::SwapsSamples() const {
  // 8-bit samples are single bytes, so they are never swapped.
  return format_.wBitsPerSample == 16 && (flags_ & kMixNativeOrder) == 0;
}

MMRESULT PassThroughChannel::PrepareHeader(WAVEHDR* header, UINT size) {
  // Headers that need no swap belong to the device as they are; the copy path below runs only when
  // swapping.
  if (!SwapsSamples()) return waveOutPrepareHeader(device_, header, size);
  if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // A null data pointer is accepted only for an empty buffer.
  if (header->lpData == nullptr && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  // Preparing twice is a no-op, so a second call neither allocates another copy nor replaces the
  // map entry.
  if ((header->dwFlags & WHDR_PREPARED) != 0) return MMSYSERR_NOERROR;
  std::lock_guard hold(copiesMutex_);
  return PrepareCopy(*header);
}

MMRESULT PassThroughChannel::PrepareCopy(WAVEHDR& header) {
  // The copy is sized to the length at prepare time, and its dwUser leads back to the caller's
  // header for Forward.
  auto copy = std::make_unique<DeviceCopy>();
  copy->samples.resize(header.dwBufferLength);
  copy->header.lpData = reinterpret_cast<LPSTR>(copy->samples.data());
  copy->header.dwBufferLength = header.dwBufferLength;
  copy->header.dwUser = reinterpret_cast<DWORD_PTR>(&header);
  const MMRESULT prepared = waveOutPrepareHeader(device_, &copy->header, sizeof(WAVEHDR));
  // On failure the copy is freed and the caller's header stays unprepared.
  if (prepared != MMSYSERR_NOERROR) return prepared;
  // Copies are keyed by the caller's header address, so two headers over the same data each get
  // their own copy.
  copies_[&header] = std::move(copy);
  header.dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT PassThroughChannel::Write(WAVEHDR* header, UINT size) {
  if (!SwapsSamples()) return waveOutWrite(device_, header, size);
  if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->lpData == nullptr && header->dwBufferLength != 0) return MMSYSERR_INVALPARAM;
  // These checks give the answers waveOutWrite would give, since the device never sees the
  // caller's header.
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  // A header already queued is refused, so one copy is never queued twice.
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  std::lock_guard hold(copiesMutex_);
  return WriteCopy(*header);
}

// The samples are taken as they are when written (a caller may fill a
// buffer after preparing it), swapped into the copy, which the device plays
// with the caller's loop settings.
MMRESULT PassThroughChannel::WriteCopy(WAVEHDR& header) {
  const auto found = copies_.find(&header);
  // This is reached when WHDR_PREPARED was set on the header without going through PrepareHeader.
  if (found == copies_.end()) return WAVERR_UNPREPARED;
  DeviceCopy& copy = *found->second;
  // Only growth needs new storage; a shorter buffer reuses the larger vector with a smaller
  // dwBufferLength.
  if (header.dwBufferLength > copy.samples.size()) {
    // Longer than when prepared: the device gets a copy of the new length.
    if (const MMRESULT unprepared = waveOutUnprepareHeader(device_, &copy.header, sizeof(WAVEHDR))) return unprepared;
    copy.samples.resize(header.dwBufferLength);
    copy.header.lpData = reinterpret_cast<LPSTR>(copy.samples.data());
    // Clearing the flags lets the device prepare the resized copy afresh.
    copy.header.dwFlags = 0;
    if (const MMRESULT prepared = waveOutPrepareHeader(device_, &copy.header, sizeof(WAVEHDR))) return prepared;
  }
  const auto* from = reinterpret_cast<const std::uint8_t*>(header.lpData);
  const DWORD length = header.dwBufferLength;
  // Only whole samples: a stray last byte stays where it is.
  DWORD at = 0;
  // Example: with length 5, bytes 0–1 and 2–3 are swapped, the loop stops at 4, and byte 4 is
  // copied unchanged below.
  for (; at + 1 < length; at += 2) {
    copy.samples[at] = from[at + 1];
    copy.samples[at + 1] = from[at];
  }
  if (at < length) copy.samples[at] = from[at];
  copy.header.dwBufferLength = length;
  copy.header.dwLoops = header.dwLoops;
  constexpr DWORD kLoopFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  // Only the loop marks come from the caller; the copy keeps the prepared and queue flags the
  // device manages.
  copy.header.dwFlags = (copy.header.dwFlags & ~kLoopFlags) | (header.dwFlags & kLoopFlags);
  // Queued before the device can finish it, which clears the mark again.
  header.dwFlags = (header.dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
  const MMRESULT written = waveOutWrite(device_, &copy.header, sizeof(WAVEHDR));
  // A failed write leaves the caller's header not queued, so it can be written again or
  // unprepared.
  if (written != MMSYSERR_NOERROR) header.dwFlags &= ~WHDR_INQUEUE;
  return written;
}

MMRESULT PassThroughChannel::UnprepareHeader(WAVEHDR* header, UINT size) {
  if (!SwapsSamples()) return waveOutUnprepareHeader(device_, header, size);
  if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  // This is checked before WHDR_PREPARED so a queued header is never unprepared.
  if ((header->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
  // Unpreparing an unprepared header succeeds without touching anything.
  if ((header->dwFlags & WHDR_PREPARED) == 0) return MMSYSERR_NOERROR;
  std::lock_guard hold(copiesMutex_);
  return UnprepareCopy(*header);
}

MMRESULT PassThroughChannel::UnprepareCopy(WAVEHDR& header) {
  const auto found = copies_.find(&header);
  // A header marked prepared but with no copy is simply marked unprepared.
  if (found != copies_.end()) {
    const MMRESULT unprepared = waveOutUnprepareHeader(device_, &found->second->header, sizeof(WAVEHDR));
    // While the device refuses, the map entry and the caller's prepared mark both stay.
    if (unprepared != MMSYSERR_NOERROR) return unprepared;
    copies_.erase(found);
  }
  header.dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

// A copy the device is done with stands for the caller's header, which is
// marked done in its place.
void PassThroughChannel::Forward(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto& self = *reinterpret_cast<PassThroughChannel*>(instance);
  // Only done messages carry a header in param1; open and close pass through unchanged.
  if (message == WOM_DONE && self.SwapsSamples()) {
    auto* header = reinterpret_cast<WAVEHDR*>(reinterpret_cast<const WAVEHDR*>(param1)->dwUser);
    // The caller's header is marked done before Notify, so the callback already sees it finished.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    param1 = reinterpret_cast<DWORD_PTR>(header);
  }
  self.Notify(message, param1);
}

}  // namespace vorlak::audio::mixer

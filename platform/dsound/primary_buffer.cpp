/*
 * Keeps the primary buffer's format, volume, pan and play flag behind its own ranked mutex so they
 * can be read back; nothing here feeds them to the output. The owning DirectSound is referenced
 * for as long as the buffer exists, and Release goes through the owner instead of dropping the
 * count here. SetFormat needs at least priority cooperative level and stores a PCM format rebuilt
 * from the validated layout.
 */
#include "dsound/primary_buffer.h"

#include "dsound/buffer_calls.h"
#include "dsound/direct_sound.h"
#include "winmm/wave_out_format.h"

namespace platform::dsound {

// Until told otherwise a device plays 22050 Hz 8-bit stereo.
PrimaryBuffer::PrimaryBuffer(DirectSound& owner, DWORD flags)
    : owner_(owner), flags_(flags), format_{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0} {
  // Keeps the owner alive while this buffer exists.
  owner_.AddRef();
}

HRESULT PrimaryBuffer::QueryInterface(REFIID iid, void** object) { return QueryBufferInterface(this, iid, object); }

// The count is dropped by the owner, which the header says does it under its lock.
ULONG PrimaryBuffer::Release() { return owner_.ReleasePrimary(this); }

HRESULT PrimaryBuffer::GetCaps(LPDSBCAPS caps) {
  // The size is rounded down to whole blocks: 11025 Hz 16-bit stereo gives 44100 / 10 = 4410, then
  // 4410 / 4 * 4 = 4408.
  std::lock_guard lock(mutex_);
  // A tenth of a second at the format's rate, as a device's own ring might be.
  return FillBufferCaps(caps, flags_, format_.nAvgBytesPerSec / 10 / format_.nBlockAlign * format_.nBlockAlign);
}

HRESULT PrimaryBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  // Cursors are always zero, so no lock is needed.
  if (playCursor != nullptr) *playCursor = 0;
  if (writeCursor != nullptr) *writeCursor = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(WAVEFORMATEX* format, DWORD size, LPDWORD written) {
  std::lock_guard lock(mutex_);
  return CopyFormatOut(format_, format, size, written);
}

HRESULT PrimaryBuffer::GetVolume(LONG* volume) {
  if (volume == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  *volume = volume_;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetPan(LONG* pan) {
  if (pan == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  *pan = pan_;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetFrequency(LPDWORD frequency) {
  if (frequency == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  *frequency = format_.nSamplesPerSec;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetStatus(LPDWORD status) {
  if (status == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  *status = playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
  // Only looping play is accepted.
  if (reserved != 0 || flags != DSBPLAY_LOOPING) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  playing_ = true;
  return DS_OK;
}

HRESULT PrimaryBuffer::Stop() {
  std::lock_guard lock(mutex_);
  playing_ = false;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (format == nullptr) return DSERR_INVALIDPARAM;
  // Checked before the format is read, so a low level fails even when the format is bad.
  if (owner_.CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIORITYLEVELNEEDED;
  audio::PcmLayout layout;
  // The rate must lie within the DirectSound frequency range; the stored format is rebuilt from
  // the layout, so nAvgBytesPerSec is recomputed: 44100 Hz with blockAlign 4 gives 176400.
  if (!winmm::ReadPcmFormat(*format, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX, &layout)) return DSERR_BADFORMAT;
  std::lock_guard lock(mutex_);
  format_ = {WAVE_FORMAT_PCM, layout.channels, layout.rate, layout.rate * layout.blockAlign,
             layout.blockAlign, layout.bits, 0};
  return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume) {
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  volume_ = volume;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetPan(LONG pan) {
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  pan_ = pan;
  return DS_OK;
}

}  // namespace platform::dsound

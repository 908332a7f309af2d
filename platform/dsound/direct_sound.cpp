/*
 * Implements the IDirectSound object that DirectSoundCreate hands out. It checks each request's
 * structures, then either shares the object's one primary buffer or makes a new SoundBuffer on the
 * same audio output. The cooperative level, the speaker setting and the primary pointer sit behind
 * one ranked mutex. The object lives by its reference count: Release deletes it at zero. The
 * primary buffer's last release goes through ReleasePrimary, which forgets the primary and then
 * drops the reference that buffer held on the object.
 */
#include "dsound/direct_sound.h"

#include <new>

#include "common/trace.h"
#include "dsound/primary_buffer.h"
#include "dsound/sound_buffer.h"
#include "winmm/wave_out_format.h"

namespace platform::dsound {

HRESULT DirectSound::QueryInterface(REFIID iid, void** object) {
  // A null slot is refused before anything is written; any other slot is cleared first, so a
  // refused interface leaves it null.
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectSound) return platform::com::GiveInterface<IDirectSound>(this, object);
  return E_NOINTERFACE;
}

ULONG DirectSound::Release() {
  // The count after the drop is both the result and the test for deletion; the destructor is
  // private, so only this path destroys the object.
  const ULONG left = refs_.Drop();
  if (left == 0) {
    VELMOR_TRACE_AT(trace::kAudio, "DirectSound %p closed", static_cast<void*>(this));
    delete this;
  }
  return left;
}

HRESULT DirectSound::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) {
  // The out pointer is checked before it is cleared. Every later refusal, including those in
  // CreatePrimary and CreateSecondary, then leaves it null.
  if (buffer == nullptr) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  if (desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  // The flag alone picks the kind of buffer; the primary path then insists on a description with
  // neither size nor format.
  if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return CreatePrimary(desc, buffer);
  return CreateSecondary(desc, buffer);
}

HRESULT DirectSound::CreatePrimary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  // A primary buffer takes neither a size nor a format from its description, so a nonzero
  // dwBufferBytes or any lpwfxFormat is refused.
  if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
  // Held across the test and the AddRef. ReleasePrimary drops the count and clears primary_ under
  // this same lock, so a buffer whose count already reached zero is never handed out again.
  std::lock_guard lock(mutex_);
  if (primary_ != nullptr) {
    // A second request returns the same primary with one more reference, so each holder releases
    // it once.
    primary_->AddRef();
  } else {
    primary_ = new (std::nothrow) PrimaryBuffer(*this, desc->dwFlags);
    if (primary_ == nullptr) return DSERR_OUTOFMEMORY;
  }
  *buffer = primary_;
  return DS_OK;
}

HRESULT DirectSound::CreateSecondary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer) {
  // The format is read before the size is checked, so a description wrong in both answers
  // DSERR_BADFORMAT.
  if (desc->lpwfxFormat == nullptr) return DSERR_INVALIDPARAM;
  audio::PcmLayout layout;
  // The rate must lie within DSBFREQUENCY_MIN and DSBFREQUENCY_MAX, the same range GetCaps reports
  // for secondary buffers.
  if (!winmm::ReadPcmFormat(*desc->lpwfxFormat, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX, &layout)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  // The ring holds whole frames.
  const DWORD bytes = desc->dwBufferBytes / layout.blockAlign * layout.blockAlign;
  // Any std::bad_alloc thrown while allocating or building the buffer becomes DSERR_OUTOFMEMORY,
  // and *buffer stays null.
  try {
    *buffer = new SoundBuffer(*this, *desc->lpwfxFormat, layout, desc->dwFlags, bytes);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT DirectSound::GetCaps(LPDSCAPS caps) {
  // Only a caller that filled in the exact structure size is answered.
  if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  *caps = DSCAPS{};
  // The whole structure was zeroed, so the size the caller gave is written back.
  caps->dwSize = sizeof(DSCAPS);
  caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                  DSCAPS_CONTINUOUSRATE | DSCAPS_CERTIFIED | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                  DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  // Software mixing and one primary buffer per object, matching CreatePrimary.
  caps->dwPrimaryBuffers = 1;
  return DS_OK;
}

HRESULT DirectSound::DuplicateSoundBuffer(IDirectSoundBuffer*, LPDIRECTSOUNDBUFFER* duplicate) {
  // The out pointer is cleared when given, even though the call always fails.
  if (duplicate != nullptr) *duplicate = nullptr;
  return DSERR_UNSUPPORTED;
}

HRESULT DirectSound::SetCooperativeLevel(HWND window, DWORD level) {
  // The window is only checked for null and is not kept; the level must lie in the range
  // DSSCL_NORMAL to DSSCL_WRITEPRIMARY, so 9 is refused.
  if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  level_ = level;
  return DS_OK;
}

HRESULT DirectSound::GetSpeakerConfig(LPDWORD config) {
  if (config == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  *config = speakers_;
  return DS_OK;
}

HRESULT DirectSound::SetSpeakerConfig(DWORD config) {
  // Only values from DSSPEAKER_HEADPHONE to DSSPEAKER_SURROUND are kept; anything else leaves
  // speakers_ as it was.
  if (config < DSSPEAKER_HEADPHONE || config > DSSPEAKER_SURROUND) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mutex_);
  speakers_ = config;
  return DS_OK;
}

DWORD DirectSound::CooperativeLevel() {
  // Read under the lock because SetCooperativeLevel may write it from another thread.
  std::lock_guard lock(mutex_);
  return level_;
}

ULONG DirectSound::ReleasePrimary(PrimaryBuffer* primary) {
  ULONG left;
  {
    std::lock_guard lock(mutex_);
    // The primary's count is dropped under the object's lock so that CreatePrimary cannot AddRef
    // it between the drop and the clearing of primary_.
    left = primary->refs_.Drop();
    // primary_ is cleared only if it still names this buffer.
    if (left == 0 && primary_ == primary) primary_ = nullptr;
  }
  // Both the delete and Release happen after the lock's scope ends: Release can delete this
  // object, mutex_ included, which must not happen while the mutex is held.
  if (left == 0) {
    delete primary;
    Release();  // the primary's hold on its object
  }
  return left;
}

}  // namespace platform::dsound

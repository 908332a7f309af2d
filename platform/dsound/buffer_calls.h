// The parts of a buffer's calls that the primary and the secondary buffers
// answer alike: the interfaces it offers, its caps and the copy of its format.
#pragma once

#include <algorithm>
#include <cstring>

#include "common/com_ref_count.h"
#include "win/dsound.h"

namespace platform::dsound {

inline HRESULT QueryBufferInterface(IDirectSoundBuffer* buffer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer) {
    return platform::com::GiveInterface<IDirectSoundBuffer>(buffer, object);
  }
  return E_NOINTERFACE;
}

// Every buffer here is mixed in software.
inline HRESULT FillBufferCaps(LPDSBCAPS caps, DWORD flags, DWORD bufferBytes) {
  if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = bufferBytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

// With no format to fill, only the size it needs; otherwise as much of the
// buffer's format as fits, and never an extra-bytes count the caller could
// take as a promise of bytes that follow.
inline HRESULT CopyFormatOut(const WAVEFORMATEX& source, WAVEFORMATEX* format, DWORD size, LPDWORD written) {
  if (format == nullptr) {
    if (written == nullptr) return DSERR_INVALIDPARAM;
    *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (size < sizeof(PCMWAVEFORMAT)) return DSERR_INVALIDPARAM;
  const DWORD copied = std::min<DWORD>(size, sizeof(WAVEFORMATEX));
  std::memcpy(format, &source, copied);
  if (copied == sizeof(WAVEFORMATEX)) format->cbSize = 0;
  if (written != nullptr) *written = copied;
  return DS_OK;
}

}  // namespace platform::dsound

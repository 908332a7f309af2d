// The primary buffer: what the device plays. The output mixes 16-bit
// stereo whatever the buffer says; its format, volume and play state are
// kept to be read back.
#pragma once

#include <mutex>

#include "common/com_ref_count.h"
#include "platform/lock_order.h"
#include "win/dsound.h"

namespace platform::dsound {

class DirectSound;

class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  PrimaryBuffer(DirectSound& owner, DWORD flags);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return refs_.Add(); }
  ULONG Release() override;

  HRESULT GetCaps(LPDSBCAPS caps) override;
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, LPDWORD written) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
  HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIORITYLEVELNEEDED; }
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 private:
  // The object drops the last reference under its lock, so that handing out
  // the primary again never revives one on its way out.
  friend class DirectSound;
  ~PrimaryBuffer() = default;

  platform::com::RefCount refs_;
  DirectSound& owner_;
  DWORD flags_;
  RankedMutex mutex_{LockRank::kPrimaryBuffer};
  WAVEFORMATEX format_;
  bool playing_ = false;
  LONG volume_ = 0;
  LONG pan_ = 0;
};

}  // namespace platform::dsound

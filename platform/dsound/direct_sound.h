// The DirectSound object: one device's output, the cooperative level and
// the one primary buffer. Every buffer keeps a reference to its object.
#pragma once

#include <mutex>

#include "audio/audio_output.h"
#include "common/com_ref_count.h"
#include "platform/lock_order.h"
#include "win/dsound.h"

namespace platform::dsound {

// Declared here only; PrimaryBuffer is used by pointer and reaches back through ReleasePrimary.
class PrimaryBuffer;

class DirectSound final : public IDirectSound {
 public:
  // Keeps a reference to the output rather than a copy; the output must outlive this object and
  // every buffer that reaches it through Output().
  explicit DirectSound(audio::AudioOutput& output) : output_(output) {}

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return refs_.Add(); }
  ULONG Release() override;

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) override;
  HRESULT GetCaps(LPDSCAPS caps) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer*, LPDIRECTSOUNDBUFFER* duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Compact() override { return DS_OK; }
  HRESULT GetSpeakerConfig(LPDWORD config) override;
  HRESULT SetSpeakerConfig(DWORD config) override;
  // DirectSoundCreate returns the object ready, so a later Initialize is refused.
  HRESULT Initialize(GUID*) override { return DSERR_ALREADYINITIALIZED; }

  audio::AudioOutput& Output() { return output_; }
  DWORD CooperativeLevel();
  // PrimaryBuffer::Release.
  ULONG ReleasePrimary(PrimaryBuffer* primary);

 private:
  // Private, so the object can only be destroyed through Release when its count reaches zero.
  ~DirectSound() = default;

  HRESULT CreatePrimary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer);
  HRESULT CreateSecondary(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer);

  platform::com::RefCount refs_;
  audio::AudioOutput& output_;
  // Ranked so that its acquisition order against the program's other ranked mutexes can be
  // checked.
  RankedMutex mutex_{LockRank::kDirectSound};
  // Zero until SetCooperativeLevel succeeds, a value that call never stores.
  DWORD level_ = 0;
  DWORD speakers_ = DSSPEAKER_STEREO;
  // Not a counted reference of the object's own; it names the shared primary while that exists,
  // and ReleasePrimary clears it on the primary's last release.
  PrimaryBuffer* primary_ = nullptr;
};

}  // namespace platform::dsound

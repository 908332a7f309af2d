// A secondary buffer: a ring of PCM frames the output mixes while it plays,
// once or round and round. Its position is a running 64-bit frame count, so
// the cursors it reports (that count modulo the ring) stay right however
// long the caller leaves it between looks.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio_output.h"
#include "audio/pcm_mix.h"
#include "common/com_ref_count.h"
#include "win/dsound.h"

namespace platform::dsound {

class DirectSound;

class SoundBuffer final : public IDirectSoundBuffer, public audio::AudioVoice {
 public:
  // bytes holds a whole number of frames, at least one.
  SoundBuffer(DirectSound& owner, const WAVEFORMATEX& format, const audio::PcmLayout& layout, DWORD flags,
              DWORD bytes);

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
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes, LPVOID* second, LPDWORD secondBytes,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD playCursor) override;
  HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) override;
  HRESULT Restore() override { return DS_OK; }

  void MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) override;
  // Its cursors are read, and the output settles before each read.
  bool NeedsPacing() const override { return false; }

 private:
  class Reader;
  ~SoundBuffer();

  // With the output's lock held.
  std::uint32_t Cursor() const { return static_cast<std::uint32_t>(position_ % frames_); }
  DWORD WriteCursorBytes() const;
  void UpdateGain();

  platform::com::RefCount refs_;
  DirectSound& owner_;
  audio::AudioOutput& output_;
  const WAVEFORMATEX format_;
  const audio::PcmLayout layout_;
  const DWORD flags_;
  const std::uint32_t frames_;

  // Under the output's lock.
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;  // frames played; the ring position is this modulo frames_
  std::uint32_t phase_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  DWORD frequency_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  audio::Gain gain_;

  // The one region out (Lock to Unlock): a copy of its bytes.
  bool locked_ = false;
  DWORD lockOffset_ = 0;
  DWORD lockFirst_ = 0;
  DWORD lockSecond_ = 0;
  std::vector<std::uint8_t> staging_;
};

}  // namespace platform::dsound

/*
 * Drives one DirectSound device for the fed output driver. The constructor picks a device by index
 * among the enumerated devices that have a GUID and takes a shared DirectSound object for it.
 * OpenDevice starts the shared primary buffer once and creates a looping secondary buffer that
 * serves as the ring. Play and write positions are growing frame counts: ReadDevicePosition moves
 * play through cursor_ from the buffer's play cursor and keeps write at least the buffer's lead
 * ahead. TakeRegion locks a stretch that GiveRegionBack must later unlock.
 */
#include "audio/drivers/direct_sound_driver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/drivers/direct_sound_layer.h"

namespace vorlak::audio::drivers {
namespace {

// The library answers opens of an unusable or open driver as a device in use.
constexpr FedOutputDriver::Feeding kDirectSoundFeeding{THREAD_PRIORITY_TIME_CRITICAL, 10, MMSYSERR_ALLOCATED};
constexpr DWORD kSecondaryFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
// Frames smaller than this are kept in whole granules. With 4-byte frames, the buffer length stays
// a multiple of 2 frames.
constexpr std::uint32_t kCursorGranule = 8;  // bytes

struct Device {
  GUID guid;
  std::string name;
  std::string module;
};

// Returning TRUE keeps the enumeration going, so deviceId counts only GUID devices, in enumeration
// order.
BOOL CollectDevice(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context) {
  // The primary driver (no GUID) is the system's choice, not a device of its own.
  if (guid != nullptr)
    static_cast<std::vector<Device>*>(context)->push_back(
        {*guid, description != nullptr ? description : "", module != nullptr ? module : ""});
  return TRUE;
}

// Any code not listed becomes MMSYSERR_ERROR.
MMRESULT FromBufferFailure(HRESULT result) {
  switch (result) {
    case DSERR_OUTOFMEMORY: return MMSYSERR_NOMEM;
    case DSERR_ALLOCATED: return MMSYSERR_ALLOCATED;
    case DSERR_BADFORMAT: return WAVERR_BADFORMAT;
    default: return MMSYSERR_ERROR;
  }
}

}  // namespace

// The driver stays unusable unless the device index exists and a shared object is acquired. A name
// longer than info_.name is cut.
DirectSoundDriver::DirectSoundDriver(UINT deviceId) : FedOutputDriver(kDirectSoundFeeding) {
  usable_ = false;
  info_.directSound = true;
  const DirectSoundLibrary* library = CurrentDirectSound();
  if (library == nullptr) return;
  std::vector<Device> devices;
  library->enumerate(&CollectDevice, &devices);
  if (deviceId >= devices.size()) return;
  const Device& device = devices[deviceId];
  std::strncpy(info_.name, device.name.c_str(), sizeof info_.name - 1);
  info_.versionBcd = FileVersionBcd(device.module.c_str());
  shared_ = AcquireDirectSound(device.guid);
  usable_ = shared_ != nullptr;
}

DirectSoundDriver::~DirectSoundDriver() {
  CloseBeforeDestruction();
  buffer_.Reset();
  ReleaseDirectSound(shared_);
}

MMRESULT DirectSoundDriver::GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) {
  if (baseRate == nullptr || formats == nullptr) return MMSYSERR_INVALPARAM;
  *baseRate = 11025;
  *formats = 0;
  // Without a shared object the call still succeeds, with rate 11025 and no formats.
  if (shared_ == nullptr) return MMSYSERR_NOERROR;
  const DWORD caps = shared_->caps.dwFlags;
  const bool eight = (caps & DSCAPS_PRIMARY8BIT) != 0;
  const bool sixteen = (caps & DSCAPS_PRIMARY16BIT) != 0;
  const bool mono = (caps & DSCAPS_PRIMARYMONO) != 0;
  const bool stereo = (caps & DSCAPS_PRIMARYSTEREO) != 0;
  if (eight && mono) *formats |= 0x111;
  if (eight && stereo) *formats |= 0x222;
  if (sixteen && mono) *formats |= 0x444;
  if (sixteen && stereo) *formats |= 0x888;
  return MMSYSERR_NOERROR;
}

MMRESULT DirectSoundDriver::GetOutputLatency(const PCMWAVEFORMAT&, std::uint32_t* milliseconds) {
  if (milliseconds == nullptr) return MMSYSERR_INVALPARAM;
  *milliseconds = 20;
  return MMSYSERR_NOERROR;
}

MMRESULT DirectSoundDriver::OpenDevice(const PCMWAVEFORMAT& format) {
  const std::uint32_t frameBytes = format.wf.nBlockAlign;
  if (frameBytes == 0) return WAVERR_BADFORMAT;
  // An emulated driver mixes late: it gets a whole second to work with.
  std::uint32_t frames = (shared_->caps.dwFlags & DSCAPS_EMULDRIVER) != 0 ? format.wf.nSamplesPerSec
                                                                            : format.wf.nSamplesPerSec / 4;
  // For 44100 Hz 16-bit stereo (4-byte frames), 11025 frames loses 11025 % 2 = 1, giving 11024.
  // For 11025 Hz 8-bit mono, 2756 loses 2756 % 8 = 4, giving 2752.
  if (frameBytes < kCursorGranule) frames -= frames % (kCursorGranule / frameBytes);
  // Only a rate too low to leave one granule gets here.
  if (frames == 0) return WAVERR_BADFORMAT;
  WAVEFORMATEX wave{};
  // The PCM fields fill the front of a zeroed WAVEFORMATEX, so cbSize stays 0.
  std::memcpy(&wave, &format, sizeof format);
  // The primary format is set once per shared object. Later opens on the same object play into the
  // primary format chosen first.
  if (!shared_->primaryPlaying) {
    if (FAILED(shared_->primary->SetFormat(&wave)) || FAILED(shared_->primary->Play(0, 0, DSBPLAY_LOOPING)))
      return MMSYSERR_ERROR;
    shared_->primaryPlaying = true;
  }
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = kSecondaryFlags;
  desc.dwBufferBytes = frames * frameBytes;
  desc.lpwfxFormat = &wave;
  // Receive releases any earlier buffer before the new one is stored.
  if (const HRESULT made = shared_->object->CreateSoundBuffer(&desc, buffer_.Receive(), nullptr); FAILED(made))
    return FromBufferFailure(made);
  wave_ = format;
  bufferFrames_ = frames;
  StartPositionsAtCursors();
  return MMSYSERR_NOERROR;
}

void DirectSoundDriver::CloseDevice() { buffer_.Reset(); }

void DirectSoundDriver::StartDevice() {
  cursor_.Playing(timeGetTime());
  buffer_->Play(0, 0, DSBPLAY_LOOPING);
}

void DirectSoundDriver::StopDevice() {
  buffer_->Stop();
  // Rewinding the buffer before the restart makes the positions count again from the start of the
  // buffer.
  buffer_->SetCurrentPosition(0);
  StartPositionsAtCursors();
}

bool DirectSoundDriver::ReadCursors(std::uint32_t* play, std::uint32_t* write) {
  DWORD playBytes = 0;
  DWORD writeBytes = 0;
  if (FAILED(buffer_->GetCurrentPosition(&playBytes, &writeBytes))) return false;
  const DWORD bufferBytes = bufferFrames_ * wave_.wf.nBlockAlign;
  playBytes -= playBytes % kCursorGranule;
  // With a 44096-byte buffer, a write cursor at 44094 rounds up to 44096 and then wraps to frame
  // 0.
  writeBytes = (writeBytes + kCursorGranule - 1) / kCursorGranule * kCursorGranule;
  // Rounded up to the end, the write cursor is back at the start.
  *play = playBytes % bufferBytes / wave_.wf.nBlockAlign;
  *write = writeBytes % bufferBytes / wave_.wf.nBlockAlign;
  return true;
}

void DirectSoundDriver::StartPositionsAtCursors() {
  std::uint32_t play = 0;
  std::uint32_t write = 0;
  // If the cursors cannot be read, both positions start at 0.
  if (!ReadCursors(&play, &write)) play = write = 0;
  cursor_.Restart(bufferFrames_, wave_.wf.nSamplesPerSec, play, timeGetTime());
  play_ = play;
  // In an 11024-frame buffer with play 11000 and write 20, the lead is 44 and write_ becomes
  // 11044.
  write_ = play + (write + bufferFrames_ - play) % bufferFrames_;
}

void DirectSoundDriver::ReadDevicePosition() {
  std::uint32_t play = 0;
  std::uint32_t write = 0;
  if (!ReadCursors(&play, &write)) return;
  // A failed read leaves both positions as they were.
  play_ += static_cast<Frame>(cursor_.Advance(play, timeGetTime()));
  // The write cursor is the lead the buffer keeps ahead of its play
  // cursor; counted from the play position it can miss no pass of its own.
  const Frame lead = (write + bufferFrames_ - play) % bufferFrames_;
  // max stops write_ moving back when the lead shrinks between readings.
  write_ = std::max(write_, play_ + lead);
}

MMRESULT DirectSoundDriver::TakeRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                                       std::uint32_t* secondFrames) {
  // Only frames from write_ up to, but not including, one buffer past play_ may be written.
  if (position < write_ || position >= play_ + bufferFrames_) return MMSYSERR_ERROR;
  const DWORD frameBytes = wave_.wf.nBlockAlign;
  const auto offset = static_cast<DWORD>(position % bufferFrames_) * frameBytes;
  // With 11024 frames, play_ 3000 and position 12000, the lock starts at frame 976 and covers 2024
  // frames. Lock splits it in two where it crosses the end of the buffer.
  const auto bytes = static_cast<DWORD>(play_ + bufferFrames_ - position) * frameBytes;
  if (FAILED(buffer_->Lock(offset, bytes, &locked_[0], &lockedBytes_[0], &locked_[1], &lockedBytes_[1], 0)))
    return MMSYSERR_ERROR;
  *first = locked_[0];
  *firstFrames = lockedBytes_[0] / frameBytes;
  *second = lockedBytes_[1] != 0 ? locked_[1] : nullptr;
  *secondFrames = lockedBytes_[1] / frameBytes;
  return MMSYSERR_NOERROR;
}

MMRESULT DirectSoundDriver::GiveRegionBack() {
  const HRESULT unlocked = buffer_->Unlock(locked_[0], lockedBytes_[0], locked_[1], lockedBytes_[1]);
  // The pointers are cleared even when Unlock fails, so stale pieces are never unlocked again.
  locked_[0] = locked_[1] = nullptr;
  lockedBytes_[0] = lockedBytes_[1] = 0;
  return FAILED(unlocked) ? MMSYSERR_ERROR : MMSYSERR_NOERROR;
}

}  // namespace vorlak::audio::drivers

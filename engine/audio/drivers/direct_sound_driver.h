// The output driver over a DirectSound device: the ring is a looping
// secondary buffer of a shared DirectSound object. The play position
// follows the buffer's play cursor round and round; the write position
// stays the buffer's lead (write cursor less play cursor) ahead of it.
#pragma once

#include "audio/drivers/com_ref.h"
#include "audio/drivers/fed_output_driver.h"
#include "audio/drivers/loop_cursor.h"
#include "audio/drivers/shared_direct_sound.h"

namespace vorlak::audio::drivers {

class DirectSoundDriver final : public FedOutputDriver {
 public:
  // The device-th DirectSound device (the primary driver not counted);
  // unusable when there is none or its object cannot be made.
  explicit DirectSoundDriver(UINT deviceId);
  ~DirectSoundDriver() override;

  std::uint16_t GetOutputFlags() override { return mixer::kOutputOnePerChannel; }
  MMRESULT GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) override;
  MMRESULT GetOutputLatency(const PCMWAVEFORMAT& format, std::uint32_t* milliseconds) override;

  std::uint32_t bufferFrames() const { return bufferFrames_; }

 private:
  MMRESULT OpenDevice(const PCMWAVEFORMAT& format) override;
  void CloseDevice() override;
  void StartDevice() override;
  void StopDevice() override;
  void ReadDevicePosition() override;
  MMRESULT TakeRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                      std::uint32_t* secondFrames) override;
  MMRESULT GiveRegionBack() override;

  // The cursors in frames: play rounded down, write rounded up to 8 bytes.
  bool ReadCursors(std::uint32_t* play, std::uint32_t* write);
  // Positions start again where the buffer stands.
  void StartPositionsAtCursors();

  SharedDirectSound* shared_ = nullptr;
  ComRef<IDirectSoundBuffer> buffer_;
  PCMWAVEFORMAT wave_{};
  std::uint32_t bufferFrames_ = 0;
  LoopCursor cursor_;
  // The locked pieces, for the unlock.
  void* locked_[2] = {};
  DWORD lockedBytes_[2] = {};
};

}  // namespace vorlak::audio::drivers

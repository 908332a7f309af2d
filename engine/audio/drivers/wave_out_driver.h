// The output driver over a waveOut device: the ring is cut into a fixed
// set of headers that cycle through waveOutWrite; a header the device has
// finished with is writable again. The write position is the end of the
// headers handed to the device, the play position what it has played.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "audio/drivers/device_counter.h"
#include "audio/drivers/fed_output_driver.h"
#include "audio/drivers/wave_out_settings.h"

namespace vorlak::audio::drivers {

class WaveOutDriver final : public FedOutputDriver {
 public:
  // Reads the device's caps and its settings; unusable when they mark the
  // device "not supported" or it has no caps.
  explicit WaveOutDriver(UINT deviceId);
  ~WaveOutDriver() override;

  std::uint16_t GetOutputFlags() override { return 0; }
  MMRESULT GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) override;
  MMRESULT GetOutputLatency(const PCMWAVEFORMAT& format, std::uint32_t* milliseconds) override;
  void RenderedUpTo(Frame end) override;

  const WaveOutFeeding& feeding() const { return feeding_; }

 private:
  MMRESULT OpenDevice(const PCMWAVEFORMAT& format) override;
  void CloseDevice() override;
  void PrepareStart() override;
  void StartDevice() override;
  void StopDevice() override;
  void ReadDevicePosition() override;
  MMRESULT TakeRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                      std::uint32_t* secondFrames) override;
  MMRESULT GiveRegionBack() override { return MMSYSERR_NOERROR; }
  std::optional<Frame> DeviceRunsLowAt() const override;

  static void DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);
  // Hands headers to the device from the write position on while it is
  // less than the lead in front of the played position, and at
  // least `frames` frames, as far as the mixer has rendered them since
  // they last played; the feed is posted when any went.
  void Commit(Frame frames);
  std::size_t HeaderAt(Frame position) const;
  // The ring silent, both positions 0, nothing played yet.
  void RewindToSilence();

  UINT deviceId_;
  std::uint32_t deviceFormats_ = 0;
  WaveOutFeeding feeding_;
  HWAVEOUT device_ = nullptr;
  PCMWAVEFORMAT wave_{};
  std::uint32_t framesPerHeader_ = 0;
  std::vector<WAVEHDR> headers_;
  std::vector<std::uint8_t> ring_;
  // Per header: free for writing (the device gave it back), and the frame
  // position of its end while it is with the device. The device's callback
  // thread sets both; it takes no lock, so that resetting the device with
  // the section held cannot wait on it.
  std::unique_ptr<std::atomic<bool>[]> free_;
  std::unique_ptr<std::atomic<Frame>[]> headerEnd_;
  std::atomic<Frame> played_{0};
  // The mixer has rendered every frame from the write position up to here
  // since the device last played its place in the ring (a silent ring
  // counts, for the lap after an open or a stop).
  Frame renderedTo_ = 0;
  // What the device is kept ahead (the write-ahead, raised to what the
  // feeder can keep), and what it holds when a header back wakes the feeder.
  Frame leadFrames_ = 0;
  Frame wakeMarkFrames_ = 0;
  Frame answerFrames_ = 0;
  // A header ending here or later wakes the feeder as it comes back: the
  // write position less the wake mark, read by the device's thread.
  std::atomic<Frame> wakeAt_{0};
  DeviceCounter deviceCounter_;
};

}  // namespace vorlak::audio::drivers

// The shape both output drivers share: the lock with its deferred feed,
// open / start / stop / close in the order the mixer relies on, the
// region-out mark and a feeder thread that tells the mixer whenever the
// play or write position has moved. A driver supplies the device calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/drivers/driver_lock.h"
#include "audio/drivers/feeder_thread.h"
#include "audio/mixer/output_driver.h"

namespace vorlak::audio::drivers {

using mixer::Frame;

class FedOutputDriver : public mixer::OutputDriver {
 public:
  // How the feeder thread runs, and the open's answer when the driver is
  // open already (or unusable).
  // periodMs: the shortest the feeder sleeps between passes.
  struct Feeding {
    int priority;
    DWORD periodMs;
    MMRESULT openRefused;
  };
  // The longest it sleeps: positions read from the mixer are that fresh.
  static constexpr DWORD kMostFeedWaitMs = 100;

  const mixer::OutputDriverInfo& Info() const final { return info_; }
  bool usable() const { return usable_; }

  MMRESULT OpenOutput(const PCMWAVEFORMAT& format, mixer::OutputFeedCallback feed, void* user) final;
  MMRESULT CloseOutput() final;
  MMRESULT StartOutput() final;
  MMRESULT StopOutput() final;
  void LockOutput() final { lock_.Enter(); }
  void UnlockOutput() final { lock_.Leave(); }
  MMRESULT GetOutputPosition(Frame* play, Frame* write) final;
  MMRESULT GetWritableRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                             std::uint32_t* secondFrames) final;
  MMRESULT ReleaseRegion() final;
  void FeedBy(Frame play) final;

 protected:
  explicit FedOutputDriver(const Feeding& feeding);
  ~FedOutputDriver() override;
  // Derived destructors call this first: closing needs their device calls.
  void CloseBeforeDestruction();

  // Device calls, made with the section held.
  virtual MMRESULT OpenDevice(const PCMWAVEFORMAT& format) = 0;
  virtual void CloseDevice() = 0;
  // Before playing is set and the feed posted; then after.
  virtual void PrepareStart() {}
  virtual void StartDevice() = 0;
  // Stops the device and sets both positions back to where it now stands.
  virtual void StopDevice() = 0;
  // While playing: brings play_ and write_ up to the device.
  virtual void ReadDevicePosition() = 0;
  // The writable pieces from the position on; the region-out mark is the
  // base's (0: taken).
  virtual MMRESULT TakeRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                              std::uint32_t* secondFrames) = 0;
  virtual MMRESULT GiveRegionBack() = 0;
  // After the device's position was read: the play position by which the
  // feeder runs again even if nothing woke it, so that the device does not
  // run out of what it was handed (a driver that hands its device the ring
  // a piece at a time); none for a device that plays the ring round and
  // round.
  virtual std::optional<Frame> DeviceRunsLowAt() const { return std::nullopt; }

  void PostFeed() { lock_.PostFeed(); }
  // From any thread, the device's own included, without the section: the
  // feeder runs a pass now if it is playing (the device needs it sooner
  // than it would wake).
  void WakeFeeder();
  bool regionOut() const { return regionOut_; }
  bool playing() const { return playing_; }
  const PCMWAVEFORMAT& format() const { return format_; }
  platform::RankedRecursiveMutex& section() { return lock_.section(); }

  mixer::OutputDriverInfo info_{};
  bool usable_ = true;
  Frame play_ = 0;
  Frame write_ = 0;

 private:
  // One pass of the feeder; the milliseconds it may sleep after it.
  DWORD FeederPass();
  void RunFeed();

  Feeding feeding_;
  DriverLock lock_;
  std::unique_ptr<FeederThread> feeder_;
  // The feeder while playing, for WakeFeeder: set once it runs, cleared
  // before it stops (and the device, stopping, has no callback left).
  std::atomic<FeederThread*> playingFeeder_{nullptr};
  mixer::OutputFeedCallback feed_ = nullptr;
  void* user_ = nullptr;
  PCMWAVEFORMAT format_{};
  bool open_ = false;
  bool playing_ = false;
  bool regionOut_ = false;
  // The positions the feeder last saw.
  Frame seenPlay_ = 0;
  Frame seenWrite_ = 0;
  // The play position by which the mixer needs its next feed, and the one
  // the feeder sleeps towards (none while it is awake).
  Frame feedBy_ = kNoFeedWanted;
  std::optional<Frame> sleepingUntil_;
  static constexpr Frame kNoFeedWanted = INT64_MAX;
};

}  // namespace vorlak::audio::drivers

#include "audio/drivers/fed_output_driver.h"

#include <algorithm>

namespace vorlak::audio::drivers {

FedOutputDriver::FedOutputDriver(const Feeding& feeding)
    : feeding_(feeding), lock_([this] { RunFeed(); }) {}

FedOutputDriver::~FedOutputDriver() = default;

void FedOutputDriver::CloseBeforeDestruction() {
  if (open_) CloseOutput();
}

MMRESULT FedOutputDriver::OpenOutput(const PCMWAVEFORMAT& format, mixer::OutputFeedCallback feed, void* user) {
  std::lock_guard hold(section());
  if (open_ || !usable_) return feeding_.openRefused;
  if (const MMRESULT opened = OpenDevice(format); opened != MMSYSERR_NOERROR) return opened;
  feeder_ = FeederThread::Make(feeding_.priority, feeding_.periodMs, [this] { return FeederPass(); });
  if (feeder_ == nullptr) {
    CloseDevice();
    return MMSYSERR_ERROR;
  }
  format_ = format;
  feed_ = feed;
  user_ = user;
  playing_ = false;
  regionOut_ = false;
  seenPlay_ = play_;
  seenWrite_ = write_;
  open_ = true;
  return MMSYSERR_NOERROR;
}

MMRESULT FedOutputDriver::CloseOutput() {
  std::unique_ptr<FeederThread> feeder;
  {
    std::lock_guard hold(section());
    if (!open_) return MMSYSERR_NODRIVER;
    // A region still out is given back: the device goes away under it.
    if (regionOut_) ReleaseRegion();
    StopOutput();
    feeder = std::move(feeder_);
  }
  // Ended outside the section: its last pass may be waiting for it.
  feeder.reset();
  std::lock_guard hold(section());
  CloseDevice();
  open_ = false;
  return MMSYSERR_NOERROR;
}

MMRESULT FedOutputDriver::StartOutput() {
  std::lock_guard hold(section());
  if (!open_ || feeder_ == nullptr) return MMSYSERR_NODRIVER;
  if (playing_) return MMSYSERR_NOERROR;
  PrepareStart();
  playing_ = true;
  PostFeed();
  StartDevice();
  feeder_->Resume();
  playingFeeder_ = feeder_.get();
  return MMSYSERR_NOERROR;
}

MMRESULT FedOutputDriver::StopOutput() {
  std::lock_guard hold(section());
  if (!open_) return MMSYSERR_NODRIVER;
  if (regionOut_) return MMSYSERR_ERROR;
  if (!playing_) return MMSYSERR_NOERROR;
  playingFeeder_ = nullptr;
  feeder_->Pause();
  StopDevice();
  playing_ = false;
  seenPlay_ = play_;
  seenWrite_ = write_;
  return MMSYSERR_NOERROR;
}

MMRESULT FedOutputDriver::GetOutputPosition(Frame* play, Frame* write) {
  std::lock_guard hold(section());
  if (!open_) return MMSYSERR_NODRIVER;
  if (playing_) ReadDevicePosition();
  if (play != nullptr) *play = play_;
  if (write != nullptr) *write = write_;
  return MMSYSERR_NOERROR;
}

MMRESULT FedOutputDriver::GetWritableRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                                            std::uint32_t* secondFrames) {
  std::lock_guard hold(section());
  if (!open_) return MMSYSERR_NODRIVER;
  if (regionOut_ || first == nullptr || firstFrames == nullptr || second == nullptr || secondFrames == nullptr)
    return MMSYSERR_ERROR;
  const MMRESULT taken = TakeRegion(position, first, firstFrames, second, secondFrames);
  regionOut_ = taken == MMSYSERR_NOERROR;
  return taken;
}

MMRESULT FedOutputDriver::ReleaseRegion() {
  std::lock_guard hold(section());
  if (!open_) return MMSYSERR_NODRIVER;
  if (!regionOut_) return MMSYSERR_ERROR;
  // The mark goes even when the device refuses the region back: kept, it
  // would refuse every later region and stop for good.
  regionOut_ = false;
  return GiveRegionBack();
}

DWORD FedOutputDriver::FeederPass() {
  std::lock_guard hold(section());
  sleepingUntil_.reset();
  if (!open_ || !playing_) return feeding_.periodMs;
  ReadDevicePosition();
  if (play_ != seenPlay_ || write_ != seenWrite_) PostFeed();
  // Asleep until the mixer's next need or the device's, from where the
  // device plays now; never so long that its positions go stale for those
  // who read them. A device that runs low before then wakes the feeder
  // itself as a rule.
  const std::uint32_t rate = std::max<std::uint32_t>(format_.wf.nSamplesPerSec, 1);
  Frame due = feedBy_ == kNoFeedWanted ? play_ + Frame{kMostFeedWaitMs} * rate / 1000 : feedBy_;
  if (const std::optional<Frame> low = DeviceRunsLowAt()) due = std::min(due, *low);
  const Frame waitMs = std::clamp<Frame>((due - play_) * 1000 / rate, feeding_.periodMs, kMostFeedWaitMs);
  sleepingUntil_ = play_ + waitMs * rate / 1000;
  return static_cast<DWORD>(waitMs);
}

void FedOutputDriver::WakeFeeder() {
  if (FeederThread* feeder = playingFeeder_.load()) feeder->Nudge();
}

void FedOutputDriver::RunFeed() {
  seenPlay_ = play_;
  seenWrite_ = write_;
  // The feed tells afresh when it is next needed.
  feedBy_ = kNoFeedWanted;
  if (feed_ != nullptr && open_) feed_(user_, play_, write_);
}

void FedOutputDriver::FeedBy(Frame play) {
  std::lock_guard hold(section());
  feedBy_ = std::min(feedBy_, play);
  if (sleepingUntil_ && feedBy_ < *sleepingUntil_ && feeder_ != nullptr) {
    sleepingUntil_.reset();
    feeder_->Nudge();
  }
}

}  // namespace vorlak::audio::drivers

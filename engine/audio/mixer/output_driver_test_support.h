// A deterministic output driver for tests: a ring of frames whose play and
// write positions the test moves by hand, and a layer that hands it out.
// Commit() plays the part of the device taking data: it copies the frames
// from the write position on into `committed` (what the listener hears, in
// order), moves the write position and lets the mixer refill the ring.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/mixer/output_driver.h"
#include "platform/lock_order.h"

namespace vorlak::audio::mixer::test_support {

class TestOutputDriver final : public OutputDriver {
 public:
  struct Shared {
    std::uint32_t ringFrames = 4096;
    std::uint32_t formats = 0xFFF;
    std::uint16_t flags = 0;
    bool directSound = false;
    MMRESULT openResult = MMSYSERR_NOERROR;
    // Filled by the driver while it exists.
    TestOutputDriver* driver = nullptr;
    int opens = 0;
    PCMWAVEFORMAT lastOpened{};  // the format of the latest open
    int stops = 0;
  };

  explicit TestOutputDriver(Shared& shared) : shared_(shared) {
    std::strcpy(info_.name, "Test Output");
    info_.versionBcd = 0x0412;
    info_.directSound = shared.directSound;
    shared_.driver = this;
  }
  ~TestOutputDriver() override {
    if (shared_.driver == this) shared_.driver = nullptr;
  }

  const OutputDriverInfo& Info() const override { return info_; }
  std::uint16_t GetOutputFlags() override { return shared_.flags; }
  MMRESULT GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) override {
    *baseRate = 11025;
    *formats = shared_.formats;
    return MMSYSERR_NOERROR;
  }
  MMRESULT GetOutputLatency(const PCMWAVEFORMAT&, std::uint32_t* milliseconds) override {
    *milliseconds = 20;
    return MMSYSERR_NOERROR;
  }
  MMRESULT OpenOutput(const PCMWAVEFORMAT& format, OutputFeedCallback feed, void* user) override {
    if (open_) return MMSYSERR_ERROR;
    if (shared_.openResult != MMSYSERR_NOERROR) return shared_.openResult;
    format_ = format;
    feed_ = feed;
    user_ = user;
    ring_.assign(std::size_t{shared_.ringFrames} * format.wf.nBlockAlign, Silence());
    play_ = write_ = 0;
    open_ = true;
    ++shared_.opens;
    shared_.lastOpened = format;
    return MMSYSERR_NOERROR;
  }
  MMRESULT CloseOutput() override {
    if (!open_) return MMSYSERR_NODRIVER;
    StopOutput();
    open_ = false;
    return MMSYSERR_NOERROR;
  }
  MMRESULT StartOutput() override {
    playing_ = true;
    return MMSYSERR_NOERROR;
  }
  MMRESULT StopOutput() override {
    if (regionOut_) return MMSYSERR_ERROR;
    if (!playing_) return MMSYSERR_NOERROR;
    playing_ = false;
    std::fill(ring_.begin(), ring_.end(), Silence());
    play_ = write_ = 0;
    ++shared_.stops;
    return MMSYSERR_NOERROR;
  }
  void LockOutput() override { lock_.lock(); }
  void UnlockOutput() override { lock_.unlock(); }
  MMRESULT GetOutputPosition(Frame* play, Frame* write) override {
    *play = play_;
    *write = write_;
    return MMSYSERR_NOERROR;
  }
  MMRESULT GetWritableRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                             std::uint32_t* secondFrames) override {
    const Frame ring = shared_.ringFrames;
    if (!open_ || regionOut_ || position < write_ || position >= play_ + ring) return MMSYSERR_ERROR;
    const auto total = static_cast<std::uint32_t>(play_ + ring - position);
    const auto at = static_cast<std::uint32_t>(position % ring);
    *firstFrames = std::min<std::uint32_t>(total, shared_.ringFrames - at);
    *secondFrames = total - *firstFrames;
    *first = ring_.data() + std::size_t{at} * format_.wf.nBlockAlign;
    *second = *secondFrames != 0 ? ring_.data() : nullptr;
    regionOut_ = true;
    return MMSYSERR_NOERROR;
  }
  MMRESULT ReleaseRegion() override {
    if (!regionOut_) return MMSYSERR_ERROR;
    regionOut_ = false;
    return MMSYSERR_NOERROR;
  }
  void FeedBy(Frame play) override { wantedFeed = play; }

  // The device takes `frames` frames from the write position on; the play
  // position follows `lag` frames behind; then the feeder's call.
  void Commit(std::uint32_t frames, Frame lag = 0) {
    const std::uint32_t frameBytes = format_.wf.nBlockAlign;
    for (std::uint32_t i = 0; capture && i < frames; ++i) {
      const std::size_t at = static_cast<std::size_t>((write_ + i) % shared_.ringFrames) * frameBytes;
      committed.insert(committed.end(), ring_.begin() + static_cast<std::ptrdiff_t>(at),
                       ring_.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    }
    write_ += frames;
    play_ = std::max<Frame>(play_, write_ - lag);
    Feed();
  }
  // Both positions jump ahead, as after long play, with nothing committed.
  void JumpTo(Frame position) {
    play_ = write_ = position;
    Feed();
  }
  void Feed() {
    std::lock_guard hold(lock_);
    feed_(user_, play_, write_);
  }
  // The committed 16-bit samples.
  std::vector<std::int16_t> Samples16() const {
    std::vector<std::int16_t> samples(committed.size() / 2);
    std::memcpy(samples.data(), committed.data(), samples.size() * 2);
    return samples;
  }

  bool playing() const { return playing_; }
  bool regionOut() const { return regionOut_; }
  const PCMWAVEFORMAT& format() const { return format_; }
  std::vector<std::uint8_t> committed;
  bool capture = true;  // keep what is committed
  Frame wantedFeed = -1;  // the play position the mixer last said it needs a feed by
  Frame playPosition() const { return play_; }

 private:
  std::uint8_t Silence() const { return format_.wBitsPerSample == 8 ? 128 : 0; }

  Shared& shared_;
  OutputDriverInfo info_{};
  PCMWAVEFORMAT format_{};
  OutputFeedCallback feed_ = nullptr;
  void* user_ = nullptr;
  std::vector<std::uint8_t> ring_;
  platform::RankedRecursiveMutex lock_{platform::LockRank::kEngineAudioDriver};  // as a driver's section
  Frame play_ = 0;
  Frame write_ = 0;
  bool open_ = false;
  bool playing_ = false;
  bool regionOut_ = false;
};

// Device 0 and 1 exist; device 1 is refused as the real drivers refuse
// devices their settings mark unsupported.
class TestOutputLayer final : public OutputDriverLayer {
 public:
  MMRESULT Start() override { return MMSYSERR_NOERROR; }
  void Stop() override {}
  MMRESULT MakeDriver(UINT deviceId, std::unique_ptr<OutputDriver>* driver) override {
    if (deviceId == 1) return MMSYSERR_NOTSUPPORTED;
    if (deviceId > 1) return MMSYSERR_BADDEVICEID;
    *driver = std::make_unique<TestOutputDriver>(shared);
    return MMSYSERR_NOERROR;
  }
  TestOutputDriver::Shared shared;
};

}  // namespace vorlak::audio::mixer::test_support

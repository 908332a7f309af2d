// What a mixer device needs from the sound output under it: one device's
// ring buffer addressed by frame position. Positions are 64-bit frame
// counts that only grow from 0 (until StopOutput rewinds them), so they do
// not wrap in any realistic playing time.
//
// The driver runs its own feeder thread: whenever the play or write
// position has advanced it calls the feed callback with its lock held
// (LockOutput), so the mixer may read positions and fill regions from
// inside the callback; the mixer tells it when it next needs to be called
// (FeedBy). Results are waveOut codes.
#pragma once

#include <cstdint>
#include <memory>

#include "win/winmm.h"

namespace vorlak::audio::mixer {

using Frame = std::int64_t;

// Called as feed(user, play position, write position).
using OutputFeedCallback = void (*)(void* user, Frame play, Frame write);

struct OutputDriverInfo {
  char name[MAXPNAMELEN];   // the device's name
  std::uint16_t versionBcd; // driver version: major in the high byte, minor in the low, two BCD digits each
  bool directSound;         // output goes through the DirectSound layer
};

inline constexpr std::uint16_t kOutputOnePerChannel = 0x0001;  // GetOutputFlags: can serve one device per channel

class OutputDriver {
 public:
  virtual ~OutputDriver() = default;

  virtual const OutputDriverInfo& Info() const = 0;
  // kOutputOnePerChannel or 0.
  virtual std::uint16_t GetOutputFlags() = 0;
  // The base rate (11025) and a mask of WAVE_FORMAT_* bits the device plays.
  virtual MMRESULT GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) = 0;
  virtual MMRESULT GetOutputLatency(const PCMWAVEFORMAT& format, std::uint32_t* milliseconds) = 0;

  // Opens the device in the format (already open: non-zero). The ring is
  // silent and both positions are 0 afterwards.
  virtual MMRESULT OpenOutput(const PCMWAVEFORMAT& format, OutputFeedCallback feed, void* user) = 0;
  // Stops, ends the feeder and closes the device; MMSYSERR_NODRIVER when not open.
  virtual MMRESULT CloseOutput() = 0;
  // Starts playing when not playing.
  virtual MMRESULT StartOutput() = 0;
  // Stops playing and rewinds both positions to 0; 1 while a region is out.
  virtual MMRESULT StopOutput() = 0;

  // The driver's lock, held by the feeder around the feed callback. It is
  // re-entrant: the mixer takes it around every change of its timeline.
  virtual void LockOutput() = 0;
  virtual void UnlockOutput() = 0;

  // Frames played and frames committed to the device.
  virtual MMRESULT GetOutputPosition(Frame* play, Frame* write) = 0;
  // The writable ring space from the position on, as one or two pieces
  // (the second starts at the ring's beginning; 0 frames when there is
  // none). 1 when the position is before the write position, a ring or
  // more beyond it, or a region is already out.
  virtual MMRESULT GetWritableRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                                     std::uint32_t* secondFrames) = 0;
  // Gives back the region; 1 when none is out.
  virtual MMRESULT ReleaseRegion() = 0;

  // With the lock held: the play position by which the mixer needs its
  // next feed (a buffer of a channel ends there, or what it rendered ahead
  // runs low). A driver whose feeder sleeps may sleep until then, and
  // wakes sooner when told an earlier one.
  virtual void FeedBy(Frame play) { (void)play; }
  // With the lock held, once a region is given back: every frame before
  // `end` (from the write position on) has been rendered since the device
  // last played its place in the ring. A driver that hands its device the
  // ring a piece at a time hands over only such frames, never what was
  // played there a ring before.
  virtual void RenderedUpTo(Frame end) { (void)end; }
};

// Makes the drivers for the mixer. MakeDriver gives MMSYSERR_NOTSUPPORTED
// for a device the driver refuses (the mixer then leaves the device alone),
// MMSYSERR_BADDEVICEID for an id past the last device, MMSYSERR_NOMEM.
class OutputDriverLayer {
 public:
  virtual ~OutputDriverLayer() = default;
  virtual MMRESULT Start() = 0;
  virtual void Stop() = 0;
  virtual MMRESULT MakeDriver(UINT deviceId, std::unique_ptr<OutputDriver>* driver) = 0;
};

// The layer the mixer uses; null (the default) means no drivers exist yet,
// and every device open fails with MMSYSERR_NODRIVER.
void UseOutputDriverLayer(OutputDriverLayer* layer);
OutputDriverLayer* CurrentOutputDriverLayer();

// RAII for the driver's lock.
class OutputLock {
 public:
  explicit OutputLock(OutputDriver& driver) : driver_(driver) { driver_.LockOutput(); }
  ~OutputLock() { driver_.UnlockOutput(); }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

 private:
  OutputDriver& driver_;
};

// RAII for a writable region; empty (no pieces) when the driver refused it.
class OutputRegion {
 public:
  OutputRegion(OutputDriver& driver, Frame position) : driver_(driver) {
    out_ = driver_.GetWritableRegion(position, &first, &firstFrames, &second, &secondFrames) == MMSYSERR_NOERROR;
    if (!out_) firstFrames = secondFrames = 0;
  }
  ~OutputRegion() {
    if (out_) driver_.ReleaseRegion();
  }
  OutputRegion(const OutputRegion&) = delete;
  OutputRegion& operator=(const OutputRegion&) = delete;

  bool valid() const { return out_; }

  void* first = nullptr;
  std::uint32_t firstFrames = 0;
  void* second = nullptr;
  std::uint32_t secondFrames = 0;

 private:
  OutputDriver& driver_;
  bool out_ = false;
};

}  // namespace vorlak::audio::mixer

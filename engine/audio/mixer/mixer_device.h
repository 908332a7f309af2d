// One wave device in use by the mixer: it owns the output driver and
// renders the sum of its channels into the driver's ring, ahead of the play
// position. The timeline is in output frames from the driver's position 0.
//
// Methods other than construction, format choice, Start and Attach expect
// the driver's lock to be held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer/output_driver.h"

namespace vorlak::audio::mixer {

class MixingChannel;
struct MixerSettings;

class MixerDevice {
 public:
  MixerDevice(UINT deviceId, std::unique_ptr<OutputDriver> driver, bool perChannel);
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  // The output format from what the driver offers and the settings.
  void ChooseFormat(const MixerSettings& settings);
  // One channel's own format (per-channel mode).
  void UseFormat(const PCMWAVEFORMAT& format);
  // Opens the driver in the output format and measures the mixing cost
  // (once); the driver's code on failure.
  MMRESULT Start();

  OutputDriver& driver() const { return *driver_; }
  const PCMWAVEFORMAT& format() const { return format_; }
  UINT id() const { return id_; }
  bool perChannel() const { return perChannel_; }
  bool started() const { return started_; }
  std::size_t channelCount() const { return channels_.size(); }
  Frame mixedTo() const { return mixedTo_; }
  Frame margin() const { return margin_; }
  Frame maximumSpan() const { return maximumSpan_; }
  std::uint32_t alignment() const { return alignment_; }

  void Attach(MixingChannel& channel);
  // The last channel leaving stops the output and rewinds the timeline.
  void Detach(MixingChannel& channel);

  // Where the sound of a channel written now starts.
  Frame NewChannelStart(Frame play, Frame write) const;
  // Mixes one channel into what has been rendered already, from the position on.
  void AddChannelData(MixingChannel& channel, Frame from);
  // Renders every channel from the position up to the writable end.
  void RenderFrom(Frame from);
  void RenderOn() { RenderFrom(mixedTo_); }
  void RenderFromWritePosition();
  // Starts every waiting channel at the position and renders from there.
  void Remix(Frame from);
  // Remixes from the write position when a remix is pending, else renders on.
  void RemixOrRenderOn();
  void MarkRemixPending() { remixPending_ = true; }
  bool remixPending() const { return remixPending_; }
  // The feeder's call: finished buffers complete, then the ring is refilled.
  void Feed(Frame play, Frame write);

 private:
  static void FeedThunk(void* user, Frame play, Frame write);
  // Renders the driver's writable region from the position on; false when
  // the driver gave none.
  bool RenderRegion(Frame from);
  void MixAll(Frame position, std::uint8_t* dest, std::uint32_t frames);
  void FillSilence(void* dest, std::uint32_t frames) const;
  // Tells the driver the play position by which the next feed is needed.
  void TellNextFeed(Frame play);
  void Calibrate(const OutputRegion& region);
  Frame AlignUp(Frame position) const;

  UINT id_;
  std::unique_ptr<OutputDriver> driver_;
  std::uint16_t driverFlags_ = 0;
  bool perChannel_;
  PCMWAVEFORMAT format_{};
  std::uint32_t alignment_ = 1;
  std::vector<MixingChannel*> channels_;
  bool started_ = false;
  bool remixPending_ = false;
  Frame mixedTo_ = 0;
  Frame maximumSpan_ = 0;
  Frame margin_ = 0;
  Frame ringFrames_ = 0;
};

}  // namespace vorlak::audio::mixer

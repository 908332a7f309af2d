#include "audio/mixer/mixer_device.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "audio/mixer/mixing_channel.h"
#include "audio/mixer/mixer_state.h"
#include "audio/mixer/pcm_format.h"
#include "os/os_core.h"

namespace vorlak::audio::mixer {
namespace {

// A rule narrows the offered formats only when something is left.
void Narrow(std::uint32_t& formats, std::uint32_t keep) {
  if ((formats & keep) != 0) formats &= keep;
}

std::uint32_t RateGroup(std::uint32_t frameRate) {
  switch (frameRate) {
    case 11025: return 0x00F;
    case 22050: return 0x0F0;
    default: return 0xF00;
  }
}

constexpr std::uint8_t kIdentity[256] = {
#define ROW(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12, n + 13, n + 14, n + 15
    ROW(0),   ROW(16),  ROW(32),  ROW(48),  ROW(64),  ROW(80),  ROW(96),  ROW(112),
    ROW(128), ROW(144), ROW(160), ROW(176), ROW(192), ROW(208), ROW(224), ROW(240),
#undef ROW
};

}  // namespace

MixerDevice::MixerDevice(UINT deviceId, std::unique_ptr<OutputDriver> driver, bool perChannel)
    : id_(deviceId), driver_(std::move(driver)), perChannel_(perChannel) {
  driverFlags_ = driver_->GetOutputFlags();
  perChannel_ = perChannel && (driverFlags_ & kOutputOnePerChannel) != 0;
  UseFormat(PcmFormat(1, 11025, 8));
}

MixerDevice::~MixerDevice() {
  if (started_) driver_->CloseOutput();
}

void MixerDevice::ChooseFormat(const MixerSettings& settings) {
  std::uint32_t baseRate = 11025;
  std::uint32_t formats = 0;
  if (driver_->GetOutputFormats(&baseRate, &formats) != MMSYSERR_NOERROR) formats = 0;
  // Only the twelve format bits name formats.
  formats &= 0xFFF;
  Narrow(formats, RateGroup(settings.frameRate));
  Narrow(formats, settings.sampleSize == 16 ? 0xCCC : 0x333);
  Narrow(formats, settings.stereo ? 0xAAA : 0x555);
  if (formats == 0) {
    UseFormat(PcmFormat(1, baseRate, 8));
    return;
  }
  const int bit = std::bit_width(formats) - 1;
  const std::uint32_t multiplier = 1u << (bit / 4);
  const int kind = bit % 4;  // mono 8, stereo 8, mono 16, stereo 16
  UseFormat(PcmFormat((kind & 1) != 0 ? 2 : 1, baseRate * multiplier, (kind & 2) != 0 ? 16 : 8));
}

void MixerDevice::UseFormat(const PCMWAVEFORMAT& format) {
  format_ = format;
  // Spans are kept to whole groups of bytes the kernels handle at once.
  const std::uint32_t granule = Mixer().accelerated ? 8 : 4;
  const std::uint32_t frameBytes = std::max<std::uint32_t>(format_.wf.nBlockAlign, 1);
  alignment_ = frameBytes > granule ? 1 : granule / frameBytes;
}

MMRESULT MixerDevice::Start() {
  if (started_) return MMSYSERR_NOERROR;
  const MMRESULT opened = driver_->OpenOutput(format_, &MixerDevice::FeedThunk, this);
  if (opened != MMSYSERR_NOERROR) return opened;
  Frame ringFrames = 0;
  {
    OutputLock lock(*driver_);
    OutputRegion region(*driver_, 0);
    Calibrate(region);
    FillSilence(region.first, region.firstFrames);
    FillSilence(region.second, region.secondFrames);
    ringFrames = Frame{region.firstFrames} + region.secondFrames;
  }
  maximumSpan_ = std::min<Frame>(format_.wf.nSamplesPerSec / 10, ringFrames / 2);
  ringFrames_ = ringFrames;
  started_ = true;
  return MMSYSERR_NOERROR;
}

// Times two mixing passes over the whole ring (the buffer into itself); the
// cheaper one, scaled to the output's channels, is how long a full pass may
// take, and the margin is the frames that play meanwhile.
void MixerDevice::Calibrate(const OutputRegion& region) {
  const bool wide = format_.wBitsPerSample == 16;
  const MixKernel kernel = MixKernels().kernels[wide ? kMixAdd16Big : kMixAdd8];
  const std::uint32_t sampleBytes = wide ? 2 : 1;
  const std::uint32_t samplesPerFrame = format_.wf.nChannels;
  std::uint32_t best = UINT32_MAX;
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t began = osGetTime();
    kernel(region.first, region.first, region.firstFrames * samplesPerFrame, sampleBytes, sampleBytes, kUnityStep,
           kUnityGain, 1, kIdentity);
    kernel(region.second, region.second, region.secondFrames * samplesPerFrame, sampleBytes, sampleBytes,
           kUnityStep, kUnityGain, 1, kIdentity);
    const std::uint32_t elapsed = osGetTime() - began;
    best = std::min(best, elapsed * format_.wf.nChannels + 1);
  }
  margin_ = Frame{best} * format_.wf.nSamplesPerSec / 1000;
}

void MixerDevice::FillSilence(void* dest, std::uint32_t frames) const {
  if (dest == nullptr || frames == 0) return;
  std::memset(dest, format_.wBitsPerSample == 8 ? 128 : 0, std::size_t{frames} * format_.wf.nBlockAlign);
}

Frame MixerDevice::AlignUp(Frame position) const {
  return (position + alignment_ - 1) / alignment_ * alignment_;
}

void MixerDevice::Attach(MixingChannel& channel) {
  OutputLock lock(*driver_);
  channels_.push_back(&channel);
}

void MixerDevice::Detach(MixingChannel& channel) {
  OutputLock lock(*driver_);
  const auto found = std::find(channels_.begin(), channels_.end(), &channel);
  if (found == channels_.end()) return;
  channels_.erase(found);
  if (channels_.empty()) {
    if (started_) driver_->StopOutput();
    mixedTo_ = 0;
  }
}

Frame MixerDevice::NewChannelStart(Frame play, Frame write) const {
  const Frame ahead = write - play;
  Frame start = write;
  if (ahead < maximumSpan_)
    start = play + std::min<Frame>(maximumSpan_, ahead + static_cast<Frame>(channels_.size()) * margin_);
  return AlignUp(start);
}

void MixerDevice::AddChannelData(MixingChannel& channel, Frame from) {
  Frame play = 0;
  Frame write = 0;
  if (driver_->GetOutputPosition(&play, &write) != MMSYSERR_NOERROR) return;
  from = std::max(from, write);
  if (from >= mixedTo_) return;
  OutputRegion region(*driver_, from);
  const Frame limit = mixedTo_ - from;
  const auto first = static_cast<std::uint32_t>(std::min<Frame>(region.firstFrames, limit));
  const auto second = static_cast<std::uint32_t>(std::min<Frame>(region.secondFrames, limit - first));
  channel.Render(from, static_cast<std::uint8_t*>(region.first), first, false);
  channel.Render(from + first, static_cast<std::uint8_t*>(region.second), second, false);
}

void MixerDevice::RenderFrom(Frame from) {
  Frame play = 0;
  Frame write = 0;
  if (driver_->GetOutputPosition(&play, &write) != MMSYSERR_NOERROR) return;
  // Never leave frames between what was rendered and the start unrendered,
  // and never start where the device has taken the data already.
  from = std::max(write, std::min(from, mixedTo_));
  if (RenderRegion(from)) driver_->RenderedUpTo(mixedTo_);
  TellNextFeed(play);
}

bool MixerDevice::RenderRegion(Frame from) {
  OutputRegion region(*driver_, from);
  if (!region.valid()) return false;
  std::uint32_t first = region.firstFrames;
  std::uint32_t second = region.secondFrames;
  if (second > 0)
    second -= second % alignment_;
  else if (first > alignment_)
    first -= first % alignment_;
  MixAll(from, static_cast<std::uint8_t*>(region.first), first);
  MixAll(from + first, static_cast<std::uint8_t*>(region.second), second);
  mixedTo_ = from + first + second;
  return true;
}

// A buffer that ends is due back to its owner then (a stream refills, a
// sound's end is told), and a loop's pass is told as it ends; with half the
// ring still rendered ahead the mixer is far from falling behind. A driver
// that hands its device less than that at a time (waveOut's write-ahead)
// wakes its feeder for the device itself.
void MixerDevice::TellNextFeed(Frame play) {
  Frame next = mixedTo_ - ringFrames_ / 2;
  for (const MixingChannel* channel : channels_)
    if (const std::optional<Frame> event = channel->NextBufferEvent(play)) next = std::min(next, *event);
  driver_->FeedBy(next);
}

void MixerDevice::RenderFromWritePosition() {
  Frame play = 0;
  Frame write = 0;
  if (driver_->GetOutputPosition(&play, &write) == MMSYSERR_NOERROR) RenderFrom(write);
}

void MixerDevice::MixAll(Frame position, std::uint8_t* dest, std::uint32_t frames) {
  if (dest == nullptr || frames == 0) return;
  bool firstWriter = true;
  for (MixingChannel* channel : channels_)
    if (channel->Render(position, dest, frames, firstWriter)) firstWriter = false;
  if (firstWriter) FillSilence(dest, frames);
}

void MixerDevice::Remix(Frame from) {
  for (MixingChannel* channel : channels_)
    if (channel->WaitsForRemix()) channel->ScheduleAt(from);
  RenderFrom(from);
  remixPending_ = false;
}

void MixerDevice::RemixOrRenderOn() {
  Frame play = 0;
  Frame write = 0;
  if (driver_->GetOutputPosition(&play, &write) != MMSYSERR_NOERROR) return;
  if (remixPending_)
    Remix(AlignUp(write));
  else
    RenderOn();
}

void MixerDevice::Feed(Frame play, Frame write) {
  mixedTo_ = std::max(mixedTo_, write);
  // A callback run by a completion may write more buffers; it must not
  // close channels (as with the device itself), but it may open new ones.
  const std::vector<MixingChannel*> channels = channels_;
  for (MixingChannel* channel : channels) channel->Advance(play);
  if (play == 0 || !remixPending_ || !RemixEnabled())
    RenderOn();
  else
    Remix(AlignUp(write));
}

void MixerDevice::FeedThunk(void* user, Frame play, Frame write) {
  static_cast<MixerDevice*>(user)->Feed(play, write);
}

}  // namespace vorlak::audio::mixer

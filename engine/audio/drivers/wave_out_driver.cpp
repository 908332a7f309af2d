#include "audio/drivers/wave_out_driver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/drivers/bcd_version.h"

namespace vorlak::audio::drivers {
namespace {

constexpr FedOutputDriver::Feeding kWaveOutFeeding{THREAD_PRIORITY_HIGHEST, kWaveOutFeederPeriodMs, MMSYSERR_ERROR};
// No header back yet can ask the feeder to wake.
constexpr Frame kNoWake = INT64_MAX;

}  // namespace

WaveOutDriver::WaveOutDriver(UINT deviceId) : FedOutputDriver(kWaveOutFeeding), deviceId_(deviceId) {
  WAVEOUTCAPSA caps{};
  if (waveOutGetDevCapsA(deviceId, &caps, sizeof caps) != MMSYSERR_NOERROR) {
    usable_ = false;
    return;
  }
  std::memcpy(info_.name, caps.szPname, sizeof info_.name);
  info_.name[sizeof info_.name - 1] = '\0';
  info_.versionBcd = BcdVersion(caps.vDriverVersion >> 8 & 0xFF, caps.vDriverVersion & 0xFF);
  info_.directSound = false;
  deviceFormats_ = caps.dwFormats;
  const WaveOutDeviceSettings settings = ReadWaveOutDeviceSettings(info_.name, caps.vDriverVersion);
  usable_ = settings.supported;
  feeding_ = settings.feeding;
}

WaveOutDriver::~WaveOutDriver() { CloseBeforeDestruction(); }

MMRESULT WaveOutDriver::GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) {
  if (baseRate == nullptr || formats == nullptr) return MMSYSERR_INVALPARAM;
  *baseRate = 11025;
  *formats = NarrowFormats(deviceFormats_, feeding_);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDriver::GetOutputLatency(const PCMWAVEFORMAT& format, std::uint32_t* milliseconds) {
  if (milliseconds == nullptr) return MMSYSERR_INVALPARAM;
  const std::uint64_t rate = format.wf.nSamplesPerSec;
  const WaveOutLead lead = LeadFor(feeding_, format.wf.nBlockAlign, format.wf.nSamplesPerSec);
  *milliseconds = rate == 0 ? 0 : static_cast<std::uint32_t>(lead.leadFrames * 1000 / rate);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDriver::OpenDevice(const PCMWAVEFORMAT& format) {
  const std::uint32_t frameBytes = format.wf.nBlockAlign;
  if (frameBytes == 0) return WAVERR_BADFORMAT;
  WAVEFORMATEX wave{};
  std::memcpy(&wave, &format, sizeof format);
  if (const MMRESULT opened = waveOutOpen(&device_, deviceId_, &wave, reinterpret_cast<DWORD_PTR>(&DeviceCallback),
                                          reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
      opened != MMSYSERR_NOERROR)
    return opened;

  const WaveOutLead lead = LeadFor(feeding_, frameBytes, format.wf.nSamplesPerSec);
  framesPerHeader_ = lead.framesPerHeader;
  leadFrames_ = static_cast<Frame>(lead.leadFrames);
  wakeMarkFrames_ = static_cast<Frame>(lead.wakeMarkFrames);
  answerFrames_ = static_cast<Frame>(lead.answerFrames);
  const std::size_t count = feeding_.headers;
  try {
    headers_.assign(count, WAVEHDR{});
    ring_.assign(count * framesPerHeader_ * frameBytes, 0);
    free_ = std::make_unique<std::atomic<bool>[]>(count);
    headerEnd_ = std::make_unique<std::atomic<Frame>[]>(count);
  } catch (const std::bad_alloc&) {
    waveOutClose(device_);
    device_ = nullptr;
    headers_ = {};
    ring_ = {};
    return MMSYSERR_NOMEM;
  }
  for (std::size_t i = 0; i < count; ++i) {
    WAVEHDR& header = headers_[i];
    header.lpData = reinterpret_cast<LPSTR>(ring_.data() + i * framesPerHeader_ * frameBytes);
    header.dwBufferLength = framesPerHeader_ * frameBytes;
    header.dwUser = reinterpret_cast<DWORD_PTR>(this);
    waveOutPrepareHeader(device_, &header, sizeof header);
    free_[i] = true;
    headerEnd_[i] = 0;
  }
  wave_ = format;
  RewindToSilence();
  return MMSYSERR_NOERROR;
}

void WaveOutDriver::CloseDevice() {
  if (device_ == nullptr) return;
  waveOutReset(device_);
  for (WAVEHDR& header : headers_) waveOutUnprepareHeader(device_, &header, sizeof header);
  waveOutClose(device_);
  device_ = nullptr;
  headers_ = {};
  ring_ = {};
  free_.reset();
  headerEnd_.reset();
}

void WaveOutDriver::PrepareStart() { waveOutPause(device_); }

void WaveOutDriver::StartDevice() {
  Commit(feeding_.initialCommitFrames);
  waveOutRestart(device_);
}

void WaveOutDriver::StopDevice() {
  // Every header comes back (their notices delivered before this returns).
  waveOutReset(device_);
  for (std::size_t i = 0; i < headers_.size(); ++i) free_[i] = true;
  RewindToSilence();
}

void WaveOutDriver::ReadDevicePosition() {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  Frame device = 0;
  if (waveOutGetPosition(device_, &time, sizeof time) == MMSYSERR_NOERROR) {
    // The device's counter is 32 bits wide: followed into 64 bits it keeps
    // growing however long the output plays.
    switch (time.wType) {
      case TIME_SAMPLES:
        device = static_cast<Frame>(deviceCounter_.Follow(time.u.sample));
        break;
      case TIME_MS:
        device = static_cast<Frame>(deviceCounter_.Follow(time.u.ms) * wave_.wf.nSamplesPerSec / 1000);
        break;
      case TIME_BYTES:
        device = static_cast<Frame>(deviceCounter_.Follow(time.u.cb) / wave_.wf.nBlockAlign);
        break;
      default:
        break;
    }
  }
  // The device cannot have played what it was never given.
  play_ = std::max({play_, played_.load(), std::min(device, write_)});
  Commit(0);
}

void WaveOutDriver::Commit(Frame frames) {
  // Headers of a region still out are being written.
  if (regionOut()) return;
  Frame written = 0;
  while (write_ < play_ + leadFrames_ || written < frames) {
    const std::size_t at = HeaderAt(write_);
    if (!free_[at]) break;
    if (write_ + framesPerHeader_ > renderedTo_) {
      // Back, but not rendered since it played: the mixer is fed, and the
      // header goes once it is rendered. Nothing else would feed it while
      // the device, having played all it had, stands still.
      PostFeed();
      break;
    }
    free_[at] = false;
    headerEnd_[at] = write_ + framesPerHeader_;
    if (waveOutWrite(device_, &headers_[at], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      free_[at] = true;
      break;
    }
    write_ += framesPerHeader_;
    written += framesPerHeader_;
  }
  wakeAt_ = write_ - wakeMarkFrames_;
  if (written > 0) PostFeed();
}

// The device takes what the mixer has rendered as soon as it has.
void WaveOutDriver::RenderedUpTo(Frame end) {
  renderedTo_ = std::max(renderedTo_, end);
  if (playing()) Commit(0);
}

MMRESULT WaveOutDriver::TakeRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                                   std::uint32_t* secondFrames) {
  const std::size_t count = headers_.size();
  const Frame ringFrames = static_cast<Frame>(count) * framesPerHeader_;
  if (position < write_ || position >= write_ + ringFrames) return MMSYSERR_ERROR;
  const std::size_t start = HeaderAt(position);
  const auto offset = static_cast<std::uint32_t>(position % framesPerHeader_);
  std::size_t taken = 0;
  while (taken < count && free_[(start + taken) % count]) ++taken;
  if (taken == 0) return WAVERR_STILLPLAYING;
  // One lap of the ring from the write position at most: with every header
  // back from the device, the free run wraps on to the header at the write
  // position, whose frames the device has still to take.
  const Frame room = write_ + ringFrames - position;
  const auto total = static_cast<std::uint32_t>(std::min<Frame>(Frame(taken * framesPerHeader_) - offset, room));
  const auto toRingEnd = static_cast<std::uint32_t>((count - start) * framesPerHeader_ - offset);
  *firstFrames = std::min(total, toRingEnd);
  *secondFrames = total - *firstFrames;
  *first = ring_.data() + (start * framesPerHeader_ + offset) * wave_.wf.nBlockAlign;
  *second = *secondFrames != 0 ? ring_.data() : nullptr;
  return MMSYSERR_NOERROR;
}

// A header back wakes the feeder in time as a rule; should its notice come
// late (its thread held up on a busy machine), the feeder wakes on its own
// once the device is down to the answer.
std::optional<Frame> WaveOutDriver::DeviceRunsLowAt() const {
  if (write_ <= play_) return std::nullopt;  // nothing handed over: nothing to run out of
  return write_ - answerFrames_;
}

std::size_t WaveOutDriver::HeaderAt(Frame position) const {
  return static_cast<std::size_t>(position / framesPerHeader_ % static_cast<Frame>(headers_.size()));
}

void WaveOutDriver::RewindToSilence() {
  std::fill(ring_.begin(), ring_.end(), wave_.wBitsPerSample == 8 ? 128 : 0);
  play_ = write_ = 0;
  played_ = 0;
  wakeAt_ = kNoWake;
  renderedTo_ = static_cast<Frame>(headers_.size()) * framesPerHeader_;
  deviceCounter_.Restart();
}

void WaveOutDriver::DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  auto* driver = reinterpret_cast<WaveOutDriver*>(instance);
  auto* header = reinterpret_cast<WAVEHDR*>(param1);
  if (driver->headers_.empty() || header < driver->headers_.data() ||
      header >= driver->headers_.data() + driver->headers_.size())
    return;
  const auto at = static_cast<std::size_t>(header - driver->headers_.data());
  Frame played = driver->played_.load();
  const Frame end = driver->headerEnd_[at].load();
  while (end > played && !driver->played_.compare_exchange_weak(played, end)) {
  }
  driver->free_[at] = true;
  // The device is down to the wake mark: the feeder hands it more now,
  // rather than when a sleep guessed from positions read earlier ends.
  if (end >= driver->wakeAt_) driver->WakeFeeder();
}

}  // namespace vorlak::audio::drivers

// A wave object's mixer channel: opening it (translating rates the device
// cannot take), starting and stopping output, and what happens as the
// channel finishes buffers.
#include <cstdio>
#include <cstdlib>

#include "audio/audio_state.h"
#include "audio/wave/wave_object.h"
#include "os/threads/os_lock_holds.h"
#include "config/config.h"

namespace vorlak::audio::wave {
namespace {

constexpr std::uint32_t kRefillStackBytes = 4096;
constexpr std::uint16_t kRefillPriority = 1;

// The mixer's caps with the three words it adds when asked for 64 bytes.
struct MixerCaps {
  WAVEOUTCAPSA caps;
  DWORD baseRate;
  DWORD formats;
  DWORD latencyMs;
};
static_assert(sizeof(MixerCaps) == 64);

AudioErr OpenFailure(MMRESULT result) {
  switch (result) {
    case MMSYSERR_BADDEVICEID:
      return kAudioErrNoDevice;
    case MMSYSERR_ALLOCATED:
      return kAudioErrDeviceInUse;
    case WAVERR_BADFORMAT:
      return kAudioErrUnsupported;
    default:
      return kAudioErrDevice;
  }
}

}  // namespace

MMRESULT WaveAudioObject::OpenChannel(const WAVEFORMATEX& format) {
  DWORD flags = CALLBACK_FUNCTION;
  if (nativeOrder_) flags |= mixer::kMixNativeOrder;
  return dadoRezOpen(&channel_, device, &format, reinterpret_cast<DWORD_PTR>(&WaveAudioObject::ChannelCallback),
                     reinterpret_cast<DWORD_PTR>(this), flags);
}

// A rate that is no multiple of the device's base rate may have a
// replacement in the settings, played at that rate instead.
void WaveAudioObject::TranslateRate(WAVEFORMATEX& format) {
  MixerCaps caps{};
  if (dadoRezGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return;
  if (caps.baseRate == 0 || format.nSamplesPerSec % caps.baseRate == 0) return;
  char key[16];
  std::snprintf(key, sizeof key, "%u", static_cast<unsigned>(format.nSamplesPerSec));
  char value[8] = {};
  const ConfigErr error = configGetString(nullptr, "Audio.WaveRateTranslations", key, value, sizeof value, "");
  if (error != 0 && error != kConfigErrTooLarge) return;
  const long rate = std::strtol(value, nullptr, 10);
  if (rate <= 0) return;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
}

AudioErr WaveAudioObject::OpenDevice() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = format_.channels;
  format.nSamplesPerSec = format_.samplesPerSec;
  format.nAvgBytesPerSec = format_.avgBytesPerSec;
  format.nBlockAlign = format_.blockAlign;
  format.wBitsPerSample = format_.bitsPerSample;
  MMRESULT result = MMSYSERR_NOERROR;
  if (audio::State().translateWaveRate) {
    // Only a rate the device refuses is translated.
    result = OpenChannel(format);
    if (result == WAVERR_BADFORMAT) {
      TranslateRate(format);
      result = OpenChannel(format);
    }
  } else {
    TranslateRate(format);
    result = OpenChannel(format);
  }
  if (result != MMSYSERR_NOERROR) {
    channel_ = nullptr;
    return OpenFailure(result);
  }

  refillEvent_.reset(osCreateEvent(0));
  refillMutex_.reset(vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineWaveRefill));
  refillThread_.reset(osCreateThread(&WaveAudioObject::RefillThreadMain, this, kRefillStackBytes, kRefillPriority));
  if (!refillEvent_ || !refillMutex_ || !refillThread_) return kAudioErrNoMemory;
  osResumeThread(refillThread_.get());
  // It runs up to its first wait, so that a set event finds it waiting.
  osSwitchToThread(refillThread_.get());
  osDeferLockInit(&callbackLock, 1);
  return 0;
}

AudioErr WaveAudioObject::ApplyRate(AudioFixed newRate) {
  if (dadoRezSetPlaybackRate(channel_, static_cast<DWORD>(newRate)) != MMSYSERR_NOERROR) return kAudioErrRate;
  // The end can no longer be foreseen; the channel tells when it comes.
  hasExpectedEnd_ = false;
  return 0;
}

AudioErr WaveAudioObject::ApplyGain(AudioFixed newGain) {
  return dadoRezSetGain(channel_, static_cast<DWORD>(newGain)) == MMSYSERR_NOERROR ? 0 : kAudioErrGain;
}

AudioErr WaveAudioObject::Start(bool startPaused) {
  StopDevice();
  paused = startPaused;
  dadoRezPause(channel_);
  // From the end (a sound that finished while in the background) there is
  // nothing left to queue.
  endQueued_ = position_ >= frameCount_;
  base_ = fillPosition_ = position_;
  correction_ = 0;
  loopBuffer_ = nullptr;
  passesQueued_ = passesAtStart_ = passesPlayed_;
  rewindsQueued_ = 0;
  lastPassQueued_ = position_ >= loopEnd_;
  recheck_ = false;
  if (position_ == 0) {
    for (const container::WaveCue& cue : cues_) {
      if (cue.position != 0) continue;
      Notify(kAudioCue, static_cast<std::uint16_t>(cue.name.size()), cue.name.data());
      break;
    }
  }
  if (const AudioErr error = RefillNow()) return error;
  if (!startPaused) {
    SetExpectedEnd(position_);
    dadoRezRestart(channel_);
  }
  started_ = true;
  return 0;
}

void WaveAudioObject::StopDevice() {
  if (channel_ == nullptr) return;
  ++stopping_;
  // Lets a pass under way end, and the refill thread settle back to waiting.
  osWaitForObject(refillMutex_.get(), -1);
  osResetEvent(refillEvent_.get());
  osSwitchToThread(refillThread_.get());
  osReleaseMutex(refillMutex_.get());
  if (started_) {
    const std::uint64_t channelFrame = ChannelFrame();
    const std::uint32_t current = CurrentFrame();
    // Every pass the channel finished since it started went back to the
    // loop start once; what the completions counted may still be waiting.
    if (FiniteLoopRunning()) {
      const std::uint64_t passes =
          passesAtStart_ + std::min<std::uint64_t>(rewindsQueued_, Loop().PassesBefore(channelFrame));
      passesPlayed_ = static_cast<std::uint16_t>(std::min<std::uint64_t>(passes, loopCount_));
    }
    position_ = current;
    started_ = false;
  }
  dadoRezReset(channel_);
  {
    // The reset finished every buffer under the channel's lock; none of the
    // completions still waiting may run on a freed buffer.
    std::lock_guard hold(completionMutex_);
    completions_.clear();
  }
  for (WaveBuffer* buffer : queue_) {
    buffer->queued = false;
    if (buffer->keep) continue;
    dadoRezUnprepareHeader(channel_, &buffer->header, sizeof(WAVEHDR));
    free_.push_back(buffer);
  }
  queue_.clear();
  queuedFrames_ = 0;
  loopBuffer_ = nullptr;
  FreeSpareBuffers();
  --stopping_;
}

void WaveAudioObject::CloseDevice() {
  StopDevice();
  refillMutex_.reset();
  // Deleting the event ends the refill thread's wait, and so the thread.
  refillEvent_.reset();
  if (refillThread_) {
    osWaitForObject(refillThread_.get(), -1);
    refillThread_.reset();
  }
  if (channel_ == nullptr) return;
  dadoRezReset(channel_);
  DropKeptLoopBuffer();
  dadoRezClose(channel_);
  channel_ = nullptr;
  osDeferLockUnlink(&callbackLock);
}

void WaveAudioObject::ChannelCallback(HWMIX, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE && message != mixer::kMixLoopPassMessage) return;
  auto* self = reinterpret_cast<WaveAudioObject*>(instance);
  auto* buffer = reinterpret_cast<WaveBuffer*>(reinterpret_cast<WAVEHDR*>(param1)->dwUser);
  const bool done = message == WOM_DONE;
  if (done) buffer->done = true;
  if (self->stopping_ != 0) return;
  {
    std::lock_guard hold(self->completionMutex_);
    self->completions_.push_back({buffer, done});
  }
  osDeferLockPost(&self->callbackLock, &self->completionCall_);
}

// Runs once per post, so each run takes the oldest completion; one cleared
// by a stop meanwhile finds none.
void WaveAudioObject::RunCompletions(void* object) {
  auto& self = *static_cast<WaveAudioObject*>(object);
  Completion completion{};
  {
    std::lock_guard hold(self.completionMutex_);
    if (self.completions_.empty()) return;
    completion = self.completions_.front();
    self.completions_.pop_front();
  }
  self.BufferDone(*completion.buffer, completion.done);
}

void WaveAudioObject::BufferDone(WaveBuffer& buffer, bool done) {
  osSetEvent(refillEvent_.get());
  position_ = buffer.EndFrame();
  if (buffer.cue != nullptr)
    Notify(kAudioCue, static_cast<std::uint16_t>(buffer.cue->name.size()), buffer.cue->name.data());
  const LoopSpan loop = Loop();
  if (done && looping && !loop.Empty() && buffer.EndFrame() == loop.end) {
    if (&buffer == loopBuffer_) {
      if (!loopBroken) correction_ = LoopCorrection();
      loopDone_ = true;
      passesPlayed_ = loopCount_;
      buffer.header.dwLoops = 1;
      loopBuffer_ = nullptr;
    } else {
      const bool lastPass = passesPlayed_ >= loopCount_;
      ++passesPlayed_;
      if (lastPass) {
        if (!loopBroken) correction_ = LoopCorrection();
        loopDone_ = true;
        passesPlayed_ = loopCount_;
      }
    }
  }
  if (done && buffer.EndFrame() == frameCount_ && endQueued_) {
    position_ = frameCount_;
    if (playing && !BeforeExpectedEnd()) {
      playing = false;
      Notify(kAudioFinished, 0);
    }
  }
  if (done) buffer.completed = true;
}

}  // namespace vorlak::audio::wave

// Keeping a wave object's channel fed: the refill thread and its passes.
#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/audio_state.h"
#include "audio/wave/wave_object.h"

namespace vorlak::audio::wave {

// The archive of a streamed sound is locked once per pass, at the first
// buffer that reads it, and unlocked when the pass ends.
class WaveAudioObject::PassFileLock {
 public:
  explicit PassFileLock(FileHandle* file) : file_(file) {}
  ~PassFileLock() {
    if (held_) fileUnlock(file_);
  }
  PassFileLock(const PassFileLock&) = delete;
  PassFileLock& operator=(const PassFileLock&) = delete;

  AudioErr Take() {
    if (file_ == nullptr || held_) return 0;
    if (const FileErr error = fileLock(file_, -1)) return error;
    held_ = true;
    return 0;
  }

 private:
  FileHandle* file_;
  bool held_ = false;
};

void WaveAudioObject::RefillThreadMain(void* parameter) {
  auto& self = *static_cast<WaveAudioObject*>(parameter);
  for (;;) {
    // A sound whose last buffer has played but whose time is not yet up is
    // looked at again when it is, without anything waking the thread.
    std::int32_t timeout = -1;
    if (self.recheck_) timeout = std::max<std::int32_t>(0, static_cast<std::int32_t>(self.recheckAt_ - osGetTime()));
    const OsErr waited = osWaitForObject(self.refillEvent_.get(), timeout);
    // Any other failure: the event was deleted with the channel.
    if (waited != 0 && waited != kThreadErrTimedOut) return;
    osResetEvent(self.refillEvent_.get());
    // Busy: whoever holds it runs a pass itself or is stopping the sound.
    if (osWaitForObject(self.refillMutex_.get(), 0) != 0) continue;
    self.recheck_ = false;
    self.refillResult_ = self.RefillPass();
    // A pause keeps what is queued for the resume.
    if (self.refillResult_ != 0 || !(self.playing || self.paused)) self.StopDevice();
    osReleaseMutex(self.refillMutex_.get());
  }
}

AudioErr WaveAudioObject::RefillNow() {
  osWaitForObject(refillMutex_.get(), -1);
  recheck_ = false;
  refillResult_ = RefillPass();
  if (refillResult_ != 0 || !(playing || paused)) StopDevice();
  osReleaseMutex(refillMutex_.get());
  return refillResult_;
}

AudioErr WaveAudioObject::RefillPass() {
  if (!playing || paused) return 0;
  AudioErr error = 0;
  bool stopAfterHead = false;
  {
    PassFileLock fileLock(lockFile_);
    RetireFinishedBuffers();
    std::uint32_t need = targetFrames_ > queuedFrames_ ? targetFrames_ - queuedFrames_ : 0;
    while (!stopAfterHead && !endQueued_ && stopping_ == 0 && !(queue_.size() > 1 && need == 0)) {
      error = QueueNextBuffer(fileLock, need, stopAfterHead);
      if (error != 0) break;
    }
    if (error == 0 && playing && stopping_ == 0 && endQueued_ && queue_.empty()) {
      if (BeforeExpectedEnd()) {
        recheck_ = true;
        recheckAt_ = expectedEnd_;
      } else {
        playing = false;
        Notify(kAudioFinished, 0);
      }
    }
  }
  FreeSpareBuffers();
  if (error != 0) {
    Finish(error);
  } else if (stopAfterHead) {
    // The rest follows at the refill thread's next turn, while the head
    // plays; waiting for the head's last buffer to finish would leave the
    // channel empty in between.
    osSetEvent(refillEvent_.get());
  }
  return error;
}

void WaveAudioObject::Finish(AudioErr error) {
  StopDevice();
  playing = false;
  audio::SetError(error);
  Notify(kAudioFinished, error);
}

// A buffer leaves the queue only once the channel is done with it and its
// completion has run, which still reads it.
void WaveAudioObject::RetireFinishedBuffers() {
  while (!queue_.empty() && queue_.front()->done && queue_.front()->completed) {
    WaveBuffer* buffer = queue_.front();
    queue_.pop_front();
    queuedFrames_ -= buffer->frames;
    buffer->queued = false;
    if (buffer->keep) continue;
    dadoRezUnprepareHeader(channel_, &buffer->header, sizeof(WAVEHDR));
    free_.push_back(buffer);
  }
}

AudioErr WaveAudioObject::QueueNextBuffer(PassFileLock& fileLock, std::uint32_t& need, bool& stopAfter) {
  const std::uint32_t f = fillPosition_;
  const LoopSpan loop = Loop();
  const bool hasLoop = looping && !loop.Empty();
  const bool startsLoop = hasLoop && f == loop.start && LoopRunning();
  WaveBuffer* buffer = nullptr;
  const bool reuse = hasLoop && f == loop.start && keptLoopBuffer_ != nullptr && !keptLoopBuffer_->queued &&
                     keptLoopBuffer_->startFrame == f;
  if (reuse) {
    buffer = keptLoopBuffer_;
  } else {
    std::uint32_t limit = frameCount_;
    if (hasLoop) limit = f < loop.start ? loop.start : f < loop.end ? loop.end : frameCount_;
    // A body that fits in the queue goes whole, for the channel to repeat.
    const bool wholeBody = hasLoop && f == loop.start && limit == loop.end && loop.Length() <= targetFrames_;
    if (!wholeBody) limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, std::uint64_t{f} + bufferFrames_));
    const container::WaveCue* cue = nullptr;
    for (const container::WaveCue& candidate : cues_) {
      if (candidate.position > f && candidate.position <= limit && (cue == nullptr || candidate.position < cue->position))
        cue = &candidate;
    }
    if (cue != nullptr) limit = cue->position;
    // Starting from the beginning plays what is ready without reading the
    // archive; the rest follows once the sound runs.
    if (!started_ && position_ == 0 && f < headFrames_ && limit >= headFrames_) {
      limit = headFrames_;
      stopAfter = true;
      if (cue != nullptr && cue->position != limit) cue = nullptr;
    }
    const std::uint32_t frames = limit - f;
    const bool needsData = limit > headFrames_;
    buffer = TakeBuffer(frames, needsData);
    if (buffer == nullptr) return kAudioErrNoMemory;
    buffer->startFrame = f;
    buffer->frames = frames;
    buffer->cue = cue;
    buffer->keep = false;
    buffer->header.dwBufferLength = frames * BlockAlign();
    if (needsData) {
      if (const AudioErr error = FillBuffer(*buffer, fileLock)) {
        free_.push_back(buffer);
        return error;
      }
    } else {
      buffer->header.lpData = reinterpret_cast<LPSTR>(const_cast<std::uint8_t*>(head_) + std::size_t{f} * BlockAlign());
      if (buffer->state != nullptr) {
        const std::uint8_t* endState = limit == headFrames_ ? headState_.data() : state_.data();
        std::memcpy(buffer->state, endState, state_.size());
      }
    }
  }
  // The channel gets the header afresh; only its preparation is kept.
  const DWORD prepared = buffer->header.dwFlags & WHDR_PREPARED;
  buffer->header.dwFlags = prepared;
  buffer->header.dwLoops = 0;
  buffer->header.dwBytesRecorded = 0;
  buffer->header.dwUser = reinterpret_cast<DWORD_PTR>(buffer);
  buffer->done = false;
  buffer->completed = false;

  bool loopFlags = false;
  if (startsLoop) {
    if (buffer->EndFrame() == loop.end) {
      loopFlags = true;
      buffer->header.dwFlags |= WHDR_BEGINLOOP | WHDR_ENDLOOP;
      buffer->header.dwLoops =
          loopCount_ == kAudioLoopForever ? 0xFFFFFFFFu : static_cast<DWORD>(loopCount_ - passesQueued_ + 1);
    } else if (buffer != keptLoopBuffer_) {
      // An older start of the loop still queued is let go when it retires.
      if (keptLoopBuffer_ != nullptr && keptLoopBuffer_->queued) keptLoopBuffer_->keep = false;
      else DropKeptLoopBuffer();
      buffer->keep = true;
      keptLoopBuffer_ = buffer;
    }
  }

  {
    CallbackLockHold hold(*this);
    MMRESULT result = MMSYSERR_NOERROR;
    if ((buffer->header.dwFlags & WHDR_PREPARED) == 0)
      result = dadoRezPrepareHeader(channel_, &buffer->header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) result = dadoRezWrite(channel_, &buffer->header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
      dadoRezUnprepareHeader(channel_, &buffer->header, sizeof(WAVEHDR));
      if (buffer == keptLoopBuffer_) keptLoopBuffer_ = nullptr;
      buffer->keep = false;
      free_.push_back(buffer);
      return kAudioErrDevice;
    }
    buffer->queued = true;
    queue_.push_back(buffer);
    queuedFrames_ += buffer->frames;
    if (!state_.empty()) std::memcpy(state_.data(), buffer->state, state_.size());
  }

  need -= std::min(need, buffer->frames);
  std::uint32_t next = buffer->EndFrame();
  if (loopFlags) {
    loopBuffer_ = buffer;
    need = std::max(need, std::min(targetFrames_ / 2, frameCount_ - next));
    if (loopCount_ != kAudioLoopForever) {
      rewindsQueued_ += buffer->header.dwLoops - 1;
      lastPassQueued_ = true;
    }
  } else if (hasLoop && next == loop.end && LoopRunning() && passesQueued_ < loopCount_) {
    next = loop.start;
    if (loopCount_ == kAudioLoopForever) {
      passesPlayed_ = passesQueued_ = 0;
    } else {
      ++passesQueued_;
      ++rewindsQueued_;
    }
  } else if (hasLoop && next == loop.end) {
    lastPassQueued_ = true;
  }
  if (next == frameCount_) endQueued_ = true;
  fillPosition_ = next;
  return 0;
}

WaveBuffer* WaveAudioObject::TakeBuffer(std::uint32_t frames, bool needsData) {
  const auto fits = std::find_if(free_.begin(), free_.end(), [&](const WaveBuffer* buffer) {
    return !needsData || buffer->capacityFrames >= frames;
  });
  if (fits != free_.end()) {
    WaveBuffer* buffer = *fits;
    free_.erase(fits);
    return buffer;
  }
  const std::uint32_t capacity = needsData ? std::max(bufferFrames_, frames) : 0;
  return NewWaveBuffer(capacity, BlockAlign(), static_cast<std::uint16_t>(state_.size())).release();
}

// The frames inside the head are copied from it; the rest is decoded,
// continuing from the decoder state where the last buffer (or the head)
// ended.
AudioErr WaveAudioObject::FillBuffer(WaveBuffer& buffer, PassFileLock& fileLock) {
  const std::uint32_t f = buffer.startFrame;
  const std::uint32_t end = buffer.EndFrame();
  const std::size_t align = BlockAlign();
  if (!state_.empty()) std::memcpy(buffer.state, state_.data(), state_.size());
  std::uint32_t at = f;
  if (f < headFrames_) {
    std::memcpy(buffer.data, head_ + f * align, (headFrames_ - f) * align);
    if (!state_.empty()) std::memcpy(buffer.state, headState_.data(), state_.size());
    at = headFrames_;
  }
  if (const AudioErr error = fileLock.Take()) return error;
  if (const AudioErr error = decoder_->Decode(buffer.data + (at - f) * align, end - at, at, buffer.state))
    return error;
  buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data);
  return 0;
}

void WaveAudioObject::FreeBuffer(WaveBuffer* buffer) { WaveBufferDelete{}(buffer); }

void WaveAudioObject::FreeSpareBuffers() {
  for (WaveBuffer* buffer : free_) FreeBuffer(buffer);
  free_.clear();
}

void WaveAudioObject::DropKeptLoopBuffer() {
  WaveBuffer* buffer = std::exchange(keptLoopBuffer_, nullptr);
  if (buffer == nullptr) return;
  if (channel_ != nullptr) dadoRezUnprepareHeader(channel_, &buffer->header, sizeof(WAVEHDR));
  FreeBuffer(buffer);
}

}  // namespace vorlak::audio::wave

// A wave object's position, seeking, loops, pause and resume, and its lock.
#include "audio/wave/wave_object.h"

#include <algorithm>

#include "audio/audio_state.h"

namespace vorlak::audio::wave {

AudioErr WaveAudioObject::Lock(std::int32_t timeoutMs) {
  return audio::SetError(osWaitForObject(objectMutex_.get(), timeoutMs));
}

void WaveAudioObject::Unlock() { osReleaseMutex(objectMutex_.get()); }

std::uint64_t WaveAudioObject::ChannelFrame() {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (channel_ == nullptr || dadoRezGetPosition(channel_, &time, sizeof time) != MMSYSERR_NOERROR) return base_;
  return std::uint64_t{time.u.sample} + base_;
}

// While the channel plays, its sample count (from where it started) tells
// the place; a loop repeated by the channel counts each pass, so past the
// loop end the count is folded back into the body, or, once the loop is
// over, the passes it played are taken off.
std::uint32_t WaveAudioObject::CurrentFrame() {
  if (!active || !(playing || paused) || !started_) return position_;
  std::uint64_t frame = ChannelFrame();
  const LoopSpan loop = Loop();
  if (looping && !loop.Empty() && frame >= loop.end) {
    if (loopDone_ || loopBroken) {
      frame = frame > correction_ ? frame - correction_ : 0;
    } else if (FiniteLoopRunning() && lastPassQueued_ && frame >= loop.end + std::uint64_t{LoopCorrection()}) {
      // Past every pass queued: the loop is over, though the completion
      // that says so has not run yet.
      frame -= LoopCorrection();
    } else {
      frame = loop.Wrap(frame);
    }
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(frame, frameCount_));
}

std::uint32_t WaveAudioObject::LoopCorrection() const {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{Loop().Length()} * rewindsQueued_, 0xFFFFFFFFu));
}

void WaveAudioObject::SetExpectedEnd(std::uint32_t frame) {
  std::uint64_t frames = frame < frameCount_ ? frameCount_ - frame : 0;
  const LoopSpan loop = Loop();
  if (LoopRunning() && frame < loop.end && passesPlayed_ < loopCount_)
    frames += std::uint64_t{loop.Length()} * (loopCount_ - passesPlayed_);
  expectedEnd_ = osGetTime() + clock_.MsFromFrames(frames);
  hasExpectedEnd_ = true;
}

bool WaveAudioObject::BeforeExpectedEnd() const {
  return hasExpectedEnd_ && !ClockReached(osGetTime(), expectedEnd_);
}

AudioErr WaveAudioObject::Seek(std::uint32_t ms) {
  std::uint32_t frame = ms == kAudioToTheEnd ? frameCount_ : clock_.FramesFromMs(ms);
  AudioErr error = 0;
  if (frame > frameCount_) {
    frame = frameCount_;
    error = kAudioErrPastEnd;
  }
  position_ = frame;
  return error;
}

AudioErr WaveAudioObject::SeekToCue(const char* name, std::uint16_t length) {
  const auto cue = std::find_if(cues_.begin(), cues_.end(), [&](const container::WaveCue& candidate) {
    return CueNameMatches(candidate.name, name, length);
  });
  if (cue == cues_.end()) return kAudioErrNoCue;
  if (cue->position > frameCount_) {
    position_ = frameCount_;
    return kAudioErrPastEnd;
  }
  position_ = cue->position;
  return 0;
}

AudioErr WaveAudioObject::SetLoop(std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs) {
  const std::uint32_t start = std::min(clock_.FramesFromMs(startMs), frameCount_);
  const std::uint32_t end = endMs < lengthMs ? std::min(clock_.FramesFromMs(endMs), frameCount_) : frameCount_;
  // Milliseconds apart can still be the same frame at a low rate: a body of
  // no frames cannot be repeated.
  if (count != 0 && end <= start) return kAudioErrBadLoop;
  // A body kept from an earlier loop holds other frames.
  DropKeptLoopBuffer();
  loopCount_ = count;
  loopStart_ = start;
  loopEnd_ = end;
  return 0;
}

void WaveAudioObject::ResetLoopState() {
  looping = loopCount_ != 0;
  loopDone_ = false;
  passesPlayed_ = 0;
  loopBroken = false;
}

AudioErr WaveAudioObject::Play(AudioCallback callback, std::uintptr_t userData) {
  if (position_ >= frameCount_) return kAudioErrPastEnd;
  return AudioRecord::Play(callback, userData);
}

AudioErr WaveAudioObject::Pause() {
  position_ = CurrentFrame();
  dadoRezPause(channel_);
  playing = false;
  paused = true;
  Notify(kAudioPaused);
  return 0;
}

// A paused start queues nothing (buffers are only queued while playing), so
// resuming fills the queue before the channel runs again.
AudioErr WaveAudioObject::Resume() {
  SetExpectedEnd(position_);
  paused = false;
  playing = true;
  const AudioErr error = started_ ? RefillNow() : 0;
  if (error != 0) return error;
  dadoRezRestart(channel_);
  Notify(kAudioResumed);
  return 0;
}

void WaveAudioObject::BreakLoop() {
  CallbackLockHold hold(*this);
  if (!(playing || paused) || !LoopRunning()) return;
  if (loopBuffer_ != nullptr) {
    dadoRezBreakLoop(channel_);
    loopBuffer_->header.dwLoops = 1;
  }
  const LoopSpan loop = Loop();
  correction_ = static_cast<std::uint32_t>(loop.PassesBefore(ChannelFrame()) * loop.Length());
  loopBroken = true;
  SetExpectedEnd(CurrentFrame());
}

}  // namespace vorlak::audio::wave

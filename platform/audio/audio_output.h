// The sound outputs every wave stream and sound buffer plays through: the
// desktop's (one SDL audio device) and the null output, which renders into
// memory at the pace of the layer's clock or of a test. Both mix 16-bit
// stereo frames at their own rate. This header carries no SDL types.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/lock_order.h"

namespace platform::audio {

// Something an output mixes: a wave stream, a sound buffer.
class AudioVoice {
 public:
  // Adds `frames` stereo frames at outputRate into mix (left and right
  // interleaved, 16-bit range, not yet clamped). Called with the output's
  // lock held, on the output's own thread or a test's.
  virtual void MixInto(std::int32_t* mix, std::uint32_t frames, std::uint32_t outputRate) = 0;
  // Whether the voice has to be mixed as time passes even while no one
  // looks at it: it tells its callers when it is done with what it was
  // given. A voice whose state is only read (a sound buffer's cursors)
  // settles the output before each read and change instead.
  virtual bool NeedsPacing() const { return true; }

 protected:
  AudioVoice() = default;
  ~AudioVoice() = default;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Frames per second of the mix.
  virtual std::uint32_t Rate() const = 0;
  // The most frames the output takes in one go: how far past a voice's
  // played position the next mix may already read.
  virtual std::uint32_t ChunkFrames() const = 0;

  // Guards the state of every voice attached to this output: the output
  // holds it while it mixes, callers hold it while they change a voice.
  RankedMutex& Mutex() { return mutex_; }
  // The lock, taken once the output has mixed all it would have taken by
  // now: what a caller reads is current, and what it changes applies from
  // now on, not to time already past. Call it without the lock held.
  std::unique_lock<RankedMutex> SettledLock() {
    Settle();
    return std::unique_lock(mutex_);
  }

  // Both take the lock themselves, and mix what is due by now in the same
  // step (ChangeVoices): a voice attached is heard from now on, one detached
  // up to now and never again. Call them without the lock held.
  void Attach(AudioVoice* voice);
  void Detach(AudioVoice* voice);

 protected:
  AudioOutput() = default;

  // Mixes every attached voice into out (stereo, interleaved), clamped.
  void Render(std::int16_t* out, std::uint32_t frames);
  // An output that mixes only when asked mixes what is due by now.
  virtual void Settle() {}
  // Runs `change` on the voice list with the lock held; true when it
  // changed the list. An output that mixes only when asked first mixes what
  // is due with the voices that were there, in the same step, so that no
  // other thread sees the new list before that.
  using VoiceChange = std::function<bool(std::vector<AudioVoice*>&)>;
  virtual bool ChangeVoices(const VoiceChange& change);
  // Told, without the lock, after a voice came or went.
  virtual void VoicesChanged() {}
  bool HasVoices();
  bool HasVoicesNeedingPacing();

 private:
  RankedMutex mutex_{LockRank::kAudioOutput};
  std::vector<AudioVoice*> voices_;
  std::vector<std::int32_t> mix_;
};

// The null output; always there. The desktop's output comes from the sound
// driver in use (audio_driver.h).
AudioOutput& NullAudioOutput();

}  // namespace platform::audio

// The sound outputs every wave stream and sound buffer plays through: the
// desktop's (one SDL audio device) and the null output, which renders into
// memory at the pace of the layer's clock or of a test. Both mix 16-bit
// stereo frames at their own rate. This header carries no SDL types.
#pragma once

#include <cstdint>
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

  // Both take the lock themselves. After Detach the voice is never mixed again.
  void Attach(AudioVoice* voice);
  void Detach(AudioVoice* voice);

 protected:
  AudioOutput() = default;

  // Mixes every attached voice into out (stereo, interleaved), clamped.
  void Render(std::int16_t* out, std::uint32_t frames);
  // Told, without the lock, after the first voice came or the last went.
  virtual void VoicesChanged() {}
  bool HasVoices();

 private:
  RankedMutex mutex_{LockRank::kAudioOutput};
  std::vector<AudioVoice*> voices_;
  std::vector<std::int32_t> mix_;
};

// The null output; always there. The desktop's output comes from the sound
// driver in use (audio_driver.h).
AudioOutput& NullAudioOutput();

}  // namespace platform::audio

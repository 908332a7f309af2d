// A wave audio object: one sound (a WAVE container) played through a mixer
// channel. Its samples come from the whole resource held in a memory handle,
// or are streamed from the resource in its archive; a decoder turns the
// stored encoding into PCM.
//
// A cooperative refill thread keeps about three seconds queued on the
// channel in buffers of at most 4096 bytes (a loop body that fits in those
// three seconds goes as one buffer that the channel repeats); a buffer ends
// at each cue point, so that the cue is reported when that buffer has
// played. The channel's callback comes from the mixer's output thread and
// only marks the buffer and hands it to the main thread, where the buffer's
// completion moves the position, counts loop passes and sends cue and end
// notifications.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/audio_object.h"
#include "audio/container/wave_container.h"
#include "audio/decode/wave_decoder.h"
#include "audio/mixer/dado_rez.h"
#include "audio/wave/wave_buffer.h"
#include "audio/wave/wave_timing.h"
#include "platform/lock_order.h"

namespace vorlak::audio::wave {

// Deletes a thread-manager object (thread, mutex or event).
struct OsObjectDelete {
  void operator()(void* object) const {
    if (object != nullptr) osDeleteObject(object);
  }
};
template <typename T>
using OsObjectPtr = std::unique_ptr<T, OsObjectDelete>;

class WaveAudioObject final : public AudioRecord, private waveXDecOwner {
 public:
  // The sound held whole in handle, which stays locked for the object's
  // life; or the sound streamed from resource with headMs of it decoded in
  // advance. Null with the reason in *error.
  static WaveAudioObject* FromHandle(MemHandle handle, AudioErr* error);
  static WaveAudioObject* Streamed(ResRef resource, std::uint32_t headMs, AudioErr* error);

  ~WaveAudioObject() override;

  void Dispose() override;
  AudioErr OpenDevice() override;
  AudioErr ApplyRate(AudioFixed rate) override;
  AudioErr ApplyGain(AudioFixed gain) override;
  AudioErr Start(bool paused) override;
  void StopDevice() override;
  void CloseDevice() override;
  AudioChannel GetChannel() override { return channel_; }
  std::uint32_t GetPosition() override { return clock_.MsFromFrames(CurrentFrame()); }
  std::uint32_t GetSampleRate() override { return sampleRate_; }
  AudioErr Pause() override;
  void Unlock() override;
  void BreakLoop() override;
  void ResetLoopState() override;
  AudioErr Resume() override;
  AudioErr Seek(std::uint32_t ms) override;
  AudioErr Lock(std::int32_t timeoutMs) override;
  AudioErr SeekToCue(const char* name, std::uint16_t length) override;
  AudioErr SetLoop(std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs) override;
  AudioErr Play(AudioCallback callback, std::uintptr_t userData) override;

  // For tests: frames queued on the channel and frames decoded in advance.
  std::uint32_t QueuedFrames() const { return queuedFrames_; }
  std::uint32_t HeadFrames() const { return headFrames_; }
  std::uint32_t TargetFrames() const { return targetFrames_; }

 private:
  class PassFileLock;

  WaveAudioObject();
  AudioErr Load(container::SoundSource& source);
  AudioErr DecodeHead(std::uint32_t headMs);

  // waveXDecOwner
  AudioErr ReadSource(void* destination, std::uint32_t count, std::uint32_t offset) override;
  const container::SoundChunk* ClaimChunk(std::uint32_t fourcc, bool mark) override;

  std::uint16_t BlockAlign() const { return format_.blockAlign; }
  LoopSpan Loop() const { return {loopStart_, loopEnd_}; }
  bool LoopRunning() const { return looping && !loopDone_ && !loopBroken; }
  bool FiniteLoopRunning() const { return LoopRunning() && loopCount_ != kAudioLoopForever; }
  std::uint32_t CurrentFrame();
  // What the channel's count runs ahead of the sound once the loop is over.
  std::uint32_t LoopCorrection() const;
  std::uint64_t ChannelFrame();
  void SetExpectedEnd(std::uint32_t frame);
  bool BeforeExpectedEnd() const;

  // Refilling (wave_refill.cpp).
  static void RefillThreadMain(void* object);
  // Runs one pass now on this thread, serialised with the refill thread.
  AudioErr RefillNow();
  AudioErr RefillPass();
  AudioErr QueueNextBuffer(PassFileLock& fileLock, std::uint32_t& need, bool& stopAfter);
  WaveBuffer* TakeBuffer(std::uint32_t frames, bool needsData);
  AudioErr FillBuffer(WaveBuffer& buffer, PassFileLock& fileLock);
  void RetireFinishedBuffers();
  void FreeBuffer(WaveBuffer* buffer);
  void FreeSpareBuffers();
  void DropKeptLoopBuffer();
  void Finish(AudioErr error);

  // The channel (wave_channel.cpp).
  MMRESULT OpenChannel(const WAVEFORMATEX& format);
  void TranslateRate(WAVEFORMATEX& format);
  static void ChannelCallback(HWMIX channel, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
  static void RunCompletions(void* object);
  void BufferDone(WaveBuffer& buffer, bool done);

  OsObjectPtr<OsMutex> objectMutex_;
  std::atomic<int> stopping_{0};

  // Where the samples come from.
  MemHandle memory_ = 0;  // locked while the object lives
  const std::uint8_t* memoryData_ = nullptr;
  ResRef resource_ = 0;
  FileHandle* lockFile_ = nullptr;  // the archive of a streamed sound
  std::uint32_t dataOffset_ = 0;
  std::uint32_t encodedLength_ = 0;

  std::unique_ptr<waveXDec> decoder_;
  std::vector<std::uint8_t> state_;  // decoder state after the last queued buffer
  bool nativeOrder_ = false;
  std::vector<container::WaveCue> cues_;
  container::SoundChunkList chunks_;

  std::uint16_t sampleRate_ = 0;
  std::uint32_t frameCount_ = 0;
  std::uint16_t encoding_ = 0;
  WaveOutputFormat format_{};
  FrameClock clock_;

  HWMIX channel_ = nullptr;
  bool started_ = false;
  AudioErr refillResult_ = 0;
  OsObjectPtr<OsThread> refillThread_;
  OsObjectPtr<OsEvent> refillEvent_;
  OsObjectPtr<OsMutex> refillMutex_;
  // A time at which the refill thread looks again without being woken.
  bool recheck_ = false;
  std::uint32_t recheckAt_ = 0;

  std::vector<WaveBuffer*> free_;
  std::deque<WaveBuffer*> queue_;  // oldest first
  std::uint32_t queuedFrames_ = 0;
  std::uint32_t bufferFrames_ = 0;
  std::uint32_t targetFrames_ = 0;
  std::uint32_t fillPosition_ = 0;
  bool endQueued_ = false;

  std::uint32_t position_ = 0;
  std::uint32_t base_ = 0;
  bool hasExpectedEnd_ = false;
  std::uint32_t expectedEnd_ = 0;

  std::uint16_t loopCount_ = 0;
  std::uint32_t loopStart_ = 0;
  std::uint32_t loopEnd_ = 0;
  bool loopDone_ = false;
  std::uint16_t passesPlayed_ = 0;
  std::uint16_t passesQueued_ = 0;
  // Passes played before the channel last started, which counts from there.
  std::uint16_t passesAtStart_ = 0;
  // Times the queue went back to the loop start since the channel started
  // (a repeating buffer's extra passes included): the channel's count runs
  // ahead of the sound by that many loop bodies once they have played.
  std::uint32_t rewindsQueued_ = 0;
  // No more passes are to be queued: whatever the channel plays past the
  // last queued pass lies after the loop.
  bool lastPassQueued_ = false;
  std::uint32_t correction_ = 0;
  WaveBuffer* keptLoopBuffer_ = nullptr;
  WaveBuffer* loopBuffer_ = nullptr;

  std::uint32_t headFrames_ = 0;
  const std::uint8_t* head_ = nullptr;
  std::vector<std::uint8_t> ownHead_;  // a streamed sound's decoded head
  std::vector<std::uint8_t> headState_;

  // What the channel reported, for the main thread: a pass of a repeating
  // buffer, or the buffer done. Which of the two is fixed when it is
  // reported; the buffer's own flag may already be set by a later report.
  struct Completion {
    WaveBuffer* buffer;
    bool done;
  };
  platform::RankedMutex completionMutex_{platform::LockRank::kEngineWaveCompletion};
  std::deque<Completion> completions_;
  DeferredCall completionCall_;
};

}  // namespace vorlak::audio::wave

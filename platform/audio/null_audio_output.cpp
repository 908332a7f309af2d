// The null output: mixes like the desktop's, but into memory, level with
// the layer's clock: a thread of its own keeps it so while a voice that
// must be mixed as time passes is attached (under the manual clock it moves
// only when the clock does), and it mixes what is due before a sound
// buffer is read or changed;
// tests can also render exact frame counts and read every frame back, and
// a run can record all it plays into a WAV file (VELMOR_AUDIO_RECORDING).
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <utility>

#include "audio/audio_output.h"
#include "audio/wav_recording.h"
#include "kernel/time/clock.h"
#include "platform/lock_order.h"
#include "platform/testing/audio.h"

namespace platform::audio {
namespace {

constexpr std::uint32_t kDefaultRate = 44100;
// The pacing thread's name, as the system lists it.
constexpr char kPacerName[] = "null audio";
constexpr std::uint32_t kPaceMs = 10;
// Tests look at the output the moment a voice came or went.
std::atomic<void (*)()> voicesChangedHook{nullptr};
// A clock that leaps further than this (a test's, or a suspended machine)
// is followed by a jump rather than by minutes of mixing.
constexpr std::uint32_t kMostSecondsAtOnce = 60;

class NullOutput;
NullOutput& TheNullOutput();

class NullOutput final : public AudioOutput {
 public:
  std::uint32_t Rate() const override { return rate_.load(std::memory_order_relaxed); }
  std::uint32_t ChunkFrames() const override { return std::max<std::uint32_t>(Rate() * kPaceMs / 1000, 1); }

  void SetRate(std::uint32_t rate) {
    std::lock_guard lock(renderMutex_);
    rate_.store(rate, std::memory_order_relaxed);
    Rebase();
  }

  // Renders what the clock says is due since the pace began.
  void CatchUp() {
    std::lock_guard lock(renderMutex_);
    CatchUpLocked();
  }

  // Renders exactly `frames`, on top of what the clock asks for.
  void RenderFrames(std::uint32_t frames) {
    std::lock_guard lock(renderMutex_);
    RenderCounted(frames);
    baseFrames_ += frames;
  }

  // The pacing thread uses the clock, which goes away with the program's
  // statics; it is stopped before that, whatever is still attached.
  void StopAtExit() {
    std::lock_guard control(controlMutex_);
    exiting_ = true;
    StopPacer();
  }

  void SetCapture(bool on) {
    std::lock_guard lock(renderMutex_);
    capture_ = on;
    captured_.clear();
  }

  std::vector<std::int16_t> TakeCaptured() {
    std::lock_guard lock(renderMutex_);
    return std::exchange(captured_, {});
  }

 protected:
  // A voice whose callers wait to hear that it is done is mixed as time
  // passes; the others only when they are looked at or changed (Settle), so
  // a still card's looping sound buffer wakes no thread of the output.
  void VoicesChanged() override {
    if (void (*hook)() = voicesChangedHook.load()) hook();
    std::lock_guard control(controlMutex_);
    if (HasVoicesNeedingPacing()) {
      if (pacer_.joinable() || exiting_) return;
      // The clock exists from here on, so the exit handler runs before it goes.
      static std::once_flag registered;
      std::call_once(registered, [] { std::atexit([] { TheNullOutput().StopAtExit(); }); });
      quit_ = false;
      pacer_ = std::thread([this] { Pace(); });
      pthread_setname_np(pacer_.native_handle(), kPacerName);
    } else {
      StopPacer();
    }
  }
  // With nothing attached nothing is owed: the first voice to come starts
  // the count afresh. Whether anything is attached is read with the mixing
  // held, as it changes: a look between a first voice's coming and its
  // fresh count would mix all the time nothing was there.
  void Settle() override {
    std::lock_guard lock(renderMutex_);
    if (HasVoices()) CatchUpLocked();
  }
  bool ChangeVoices(const VoiceChange& change) override {
    std::lock_guard lock(renderMutex_);
    const bool had = HasVoices();
    if (had) CatchUpLocked();
    const bool changed = AudioOutput::ChangeVoices(change);
    if (!had && HasVoices()) Rebase();
    return changed;
  }

 private:
  // With controlMutex_ held.
  void StopPacer() {
    if (!pacer_.joinable()) return;
    {
      std::lock_guard lock(paceMutex_);
      quit_ = true;
    }
    paceWake_.notify_all();
    if (pacer_.get_id() == std::this_thread::get_id()) {
      pacer_.detach();
    } else {
      pacer_.join();
    }
  }

  void Pace() {
    for (;;) {
      {
        clock::WakeOnClockChange wake(paceMutex_, paceWake_);
        std::unique_lock lock(paceMutex_);
        clock::WaitUntil(lock, paceWake_, true, clock::NowMs() + kPaceMs, [this] { return quit_; });
        if (quit_) return;
      }
      Settle();
    }
  }

  // With renderMutex_ held.
  void CatchUpLocked() {
    const std::uint32_t now = clock::NowMs();
    const std::int32_t elapsed = -clock::MsUntil(baseMs_, now);
    if (elapsed < 0) {
      Rebase();
      return;
    }
    const std::uint64_t rate = Rate();
    const std::uint64_t due = baseFrames_ + static_cast<std::uint64_t>(elapsed) * rate / 1000;
    if (due <= rendered_) return;
    const std::uint64_t most = rate * kMostSecondsAtOnce;
    RenderCounted(std::min(due - rendered_, most));
    if (rendered_ < due) Rebase();
  }

  // With renderMutex_ held.
  void Rebase() {
    baseMs_ = clock::NowMs();
    baseFrames_ = rendered_;
  }

  // With renderMutex_ held.
  void RenderCounted(std::uint64_t frames) {
    constexpr std::uint32_t kPiece = 4096;
    while (frames > 0) {
      const std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, kPiece));
      scratch_.resize(std::size_t{piece} * 2);
      Render(scratch_.data(), piece);
      if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
      if (recording_) recording_->Append(scratch_.data(), scratch_.size(), Rate());
      rendered_ += piece;
      frames -= piece;
    }
  }

  std::atomic<std::uint32_t> rate_{kDefaultRate};

  RankedMutex renderMutex_{LockRank::kNullAudioRender};
  std::uint64_t rendered_ = 0;
  std::uint32_t baseMs_ = 0;
  std::uint64_t baseFrames_ = 0;
  bool capture_ = false;
  std::vector<std::int16_t> captured_;
  std::vector<std::int16_t> scratch_;
  std::unique_ptr<WavRecording> recording_ = RecordingFromEnvironment(kDefaultRate);

  RankedMutex controlMutex_{LockRank::kNullAudioControl};
  std::thread pacer_;
  RankedMutex paceMutex_{LockRank::kNullAudioPace};
  ConditionVariable paceWake_;
  bool quit_ = false;
  bool exiting_ = false;
};

NullOutput& TheNullOutput() {
  // Never destroyed: voices may still be released while the program exits.
  static NullOutput* output = new NullOutput;
  return *output;
}

}  // namespace

AudioOutput& NullAudioOutput() { return TheNullOutput(); }

}  // namespace platform::audio

namespace platform::test_hooks {

void SetNullAudioRate(std::uint32_t framesPerSecond) {
  audio::TheNullOutput().SetRate(std::clamp<std::uint32_t>(framesPerSecond, 1000, 192000));
}

void RenderNullAudio(std::uint32_t frames) { audio::TheNullOutput().RenderFrames(frames); }

void CatchUpNullAudio() { audio::TheNullOutput().CatchUp(); }

void OnNullAudioVoicesChanged(void (*hook)()) { audio::voicesChangedHook = hook; }

void CaptureNullAudio(bool on) { audio::TheNullOutput().SetCapture(on); }

std::vector<std::int16_t> TakeNullAudio() { return audio::TheNullOutput().TakeCaptured(); }

}  // namespace platform::test_hooks

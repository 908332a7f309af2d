// ASoundManager: the game's two kinds of sound. Background sound is a set
// of looping streamed sounds per card, each with its volume and balance;
// a new set fades in while the old one fades out, and the same set again
// only retargets, which the cooperative "SoundThread" ramps every 50 ms.
// Foreground sound is one whole sound at a time, optionally held until the
// next display flush.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/os.h"
#include "sound/sound.h"
#include "sound/sound_settings.h"

namespace game {

// Fade flags of a set change.
inline constexpr std::int16_t kFadeOutOld = 1;
inline constexpr std::int16_t kFadeInNew = 2;
inline constexpr std::uint32_t kSoundRampPeriodMs = 50;

class ASoundManager {
 public:
  struct tError {
    std::int16_t code;  // 1 no lock, 2 no thread
  };

  explicit ASoundManager(const SoundSettings& settings);
  ~ASoundManager();
  ASoundManager(const ASoundManager&) = delete;
  ASoundManager& operator=(const ASoundManager&) = delete;

  // ids, volumes and balances have count elements; volumes and balances
  // may be null (silent, centred). 0 or the mixer's result.
  std::int16_t PlaySoundSet(std::int16_t hold, std::int16_t count, const std::int16_t* ids, std::int16_t loop,
                            std::int16_t volumeScale, const std::int16_t* volumes, const std::int16_t* balances,
                            std::int16_t fadeFlags);
  void StopBackground(std::int16_t fade);

  std::int16_t PlayForeground(std::int16_t id, std::int16_t volume, std::int16_t deferred);
  std::int16_t PlayForegroundNamed(const char* name, std::int16_t volume, std::int16_t deferred);
  void StopForeground();
  // Called by the display flush.
  void StartDeferredForeground();
  ASound* GetForegroundSound() const { return foreground_.get(); }
  // The foreground sound's serial number, given when it was asked for (0:
  // none): a sound that ended is never taken for a later one.
  std::uint32_t GetForegroundSerial() const { return foreground_ != nullptr ? foregroundSerial_ : 0; }
  void SuspendForeground() { ++foregroundHold_; }
  void ResumeForeground() {
    if (foregroundHold_ > 0) --foregroundHold_;
  }

  void Suspend();
  void Resume();
  void SetActive(bool active);
  void StopAll();
  // Main thread, every idle tick: opens what other threads asked for and
  // reports ended sounds.
  void Poll();
  // Main thread, once the other threads have had their turn: opens what a
  // thread is waiting for (the sounds of a set it plays, the foreground
  // sound), as the next poll would, but nothing else; whether it opened
  // any. Nothing while the game is away: the poll lets those waits go.
  bool OpenWaitedFor();
  void LockMixer();
  void UnlockMixer();

  // One pass of the sound thread: ramps every volume and balance one step.
  void RampStep();

  // What tests and the benchmark look at.
  std::int16_t GetCurrentSetId() const { return currentId_; }
  std::size_t GetCurrentCount() const { return current_.sounds.size(); }
  std::size_t GetFadingCount() const { return fading_.sounds.size(); }
  std::int16_t GetCurrentVolume(std::size_t i) const { return current_.volumes[i]; }
  std::int16_t GetFadingVolume(std::size_t i) const { return fading_.volumes[i]; }
  ASound& GetCurrentSound(std::size_t i) const { return *current_.sounds[i]; }
  bool IsRampPending() const { return current_.rampPending != 0 || fading_.rampPending != 0; }
  const SoundSettings& GetSettings() const { return settings_; }
  // Sounds another thread waits to see opened by the main thread's poll.
  std::size_t GetAwaitedOpenCount() const { return opening_.size(); }
  // "SoundMutex", for a test that holds it as the script thread does.
  OsMutex* GetLock() const { return lock_; }

 private:
  struct Set {
    std::int16_t hold = 0;
    std::int16_t rampPending = 0;
    std::vector<std::int16_t> ids;
    std::vector<std::unique_ptr<ASound>> sounds;
    std::vector<std::int16_t> volumes;
    std::vector<std::int16_t> targets;
    std::vector<std::int16_t> balanceTargets;
  };
  struct SetRequest {
    std::int16_t count;
    const std::int16_t* ids;
    std::int16_t loop;
    std::int16_t scale;
    const std::int16_t* volumes;
    const std::int16_t* balances;
  };

  static void ThreadProc(void* self);
  void ThreadLoop();
  static void ForegroundEnded(ASound* sound, std::uintptr_t self);

  std::int16_t VolumeOf(const SetRequest& request, std::int16_t i) const;
  AudioFixed GainOf(std::int16_t volume) const;
  // The first sound of the request the set lacks: where the same set
  // again gains sounds, or 0 for a new set. Under the lock.
  std::int16_t FirstToAdd(const SetRequest& request) const;
  // Every sound from `from` on is made and opened (or the game is away, and
  // they join closed). Under the lock.
  bool ReadyToJoin(const std::vector<std::unique_ptr<ASound>>& made, std::int16_t from) const;
  // Makes the sounds from `from` on that are not made yet, and opens those
  // that need it unless the game is away; false when the wait for an open
  // was given up. The caller holds no lock.
  bool MakeAndOpen(std::vector<std::unique_ptr<ASound>>& made, const SetRequest& request, std::int16_t from);
  // Opens those of the sounds that need it, through the main thread's poll
  // when called from another thread; false, at once, when a wait for one
  // is given up. The caller holds no lock.
  bool OpenOutsideTheLock(const std::vector<ASound*>& sounds);
  // Moves the made sounds the set lacks into it, each at its place's
  // volume and balance.
  void AddSounds(Set& set, const SetRequest& request, std::vector<std::unique_ptr<ASound>>& made);
  void SetTargets(Set& set, const SetRequest& request);
  void SetLoop(Set& set, std::int16_t loop);
  // Opens the set's sounds that are closed; on the main thread only, where
  // an open waits for nothing.
  void OpenSet(Set& set);
  void StartSet(Set& set);
  void StopSet(Set& set);
  void TargetsAtOnce(Set& set);
  // The set's volumes move towards their targets from the sound thread's
  // next step on; the thread, asleep while nothing moves, wakes for it.
  void StartRamp(Set& set);
  void Fade(std::int16_t flags);
  void FreeFading();
  std::int16_t PlayForegroundSound(std::unique_ptr<ASound> sound, std::int16_t volume, std::int16_t deferred);
  // Whether the foreground sound is still the one that play made.
  bool IsForegroundPlay(std::uint32_t serial) const;

  OsMutex* lock_ = nullptr;
  OsThread* thread_ = nullptr;
  OsEvent* rampStarted_ = nullptr;
  std::int16_t mixerLockCount_ = 0;
  SoundSettings settings_;
  std::int16_t suspendCount_ = 0;
  std::int16_t currentId_ = -1;
  Set current_;
  Set fading_;
  // Sounds another thread waits to see opened before they join a set.
  std::vector<ASound*> opening_;
  std::int16_t foregroundHold_ = 0;
  std::unique_ptr<ASound> foreground_;
  std::uint32_t foregroundSerial_ = 0;
  std::int16_t deferredStart_ = 0;
};

}  // namespace game

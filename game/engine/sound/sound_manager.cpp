#include "sound/sound_manager.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "audio/mixer/mixer_controls.h"
#include "os/math/fixed.h"
#include "os/threads/os_lock_holds.h"
#include "parser/script_waits.h"
#include "sound/sound_ramp.h"

namespace game {
namespace {

constexpr std::uint32_t kSoundThreadStack = 4096;
constexpr std::uint16_t kSoundThreadPriority = 1;

// The mixer's remixing stays off while it lives, so that a whole set
// changes in one remix.
class MixerHold {
 public:
  explicit MixerHold(ASoundManager& manager) : manager_(manager) { manager_.LockMixer(); }
  ~MixerHold() { manager_.UnlockMixer(); }
  MixerHold(const MixerHold&) = delete;
  MixerHold& operator=(const MixerHold&) = delete;

 private:
  ASoundManager& manager_;
};

}  // namespace

ASoundManager::ASoundManager(const SoundSettings& settings) : settings_(settings) {
  lock_ = vorlak::threads::CreateRankedMutex(platform::LockRank::kGameSounds);
  if (lock_ == nullptr) throw tError{1};
  osSetObjectName(lock_, "SoundMutex");
  rampStarted_ = osCreateEvent(0);
  if (rampStarted_ == nullptr) {
    osDeleteObject(lock_);
    throw tError{2};
  }
  thread_ = osCreateThread(&ASoundManager::ThreadProc, this, kSoundThreadStack, kSoundThreadPriority);
  if (thread_ == nullptr) {
    osDeleteObject(rampStarted_);
    osDeleteObject(lock_);
    throw tError{2};
  }
  osSetObjectName(thread_, "SoundThread");
  osResumeThread(thread_);
}

ASoundManager::~ASoundManager() {
  StopAll();
  {
    vorlak::threads::MutexHold hold(lock_);
    osDeleteObject(thread_);
  }
  osDeleteObject(rampStarted_);
  osDeleteObject(lock_);
}

void ASoundManager::ThreadProc(void* self) { static_cast<ASoundManager*>(self)->ThreadLoop(); }

void ASoundManager::ThreadLoop() {
  for (;;) {
    if (suspendCount_ == 0 && IsRampPending()) {
      RampStep();
      osSleep(kSoundRampPeriodMs);
    } else {
      // Nothing moves, or the game is away: the thread waits here, holding
      // nothing, until a ramp starts or the game comes back. Stopped from
      // outside instead, it could be stopped in its step's wait for the
      // lock, which the lock's release then hands to it, and nobody else
      // could take the lock again. A step that was waiting so as the game
      // went finds nothing to ramp: the game stopped its sounds at their
      // targets before letting go of the lock.
      osWaitForObject(rampStarted_, -1);
      osResetEvent(rampStarted_);
    }
  }
}

void ASoundManager::StartRamp(Set& set) {
  set.rampPending = 1;
  osSetEvent(rampStarted_);
}

void ASoundManager::RampStep() {
  vorlak::threads::MutexHold hold(lock_);
  MixerHold mixer(*this);
  if (current_.rampPending != 0) {
    current_.rampPending = 0;
    for (std::size_t i = 0; i < current_.sounds.size(); ++i) {
      ASound& sound = *current_.sounds[i];
      const bool volumeReached = RampVolume(&current_.volumes[i], current_.targets[i]);
      sound.SetGain(GainOf(current_.volumes[i]));
      std::int16_t balance = sound.GetBalance();
      const bool balanceReached = RampBalance(&balance, current_.balanceTargets[i]);
      sound.SetBalance(balance);
      if (!volumeReached || !balanceReached) current_.rampPending = 1;
    }
  }
  if (fading_.rampPending != 0) {
    fading_.rampPending = 0;
    for (std::size_t i = 0; i < fading_.sounds.size(); ++i) {
      if (!RampVolume(&fading_.volumes[i], fading_.targets[i])) fading_.rampPending = 1;
      fading_.sounds[i]->SetGain(GainOf(fading_.volumes[i]));
    }
  }
  if (!fading_.sounds.empty() && !IsRampPending()) FreeFading();
}

void ASoundManager::LockMixer() {
  if (mixerLockCount_++ == 0) dadoRezEnableRemix(FALSE);
}

void ASoundManager::UnlockMixer() {
  if (mixerLockCount_ == 0) return;
  if (--mixerLockCount_ == 0) dadoRezEnableRemix(TRUE);
}

std::int16_t ASoundManager::VolumeOf(const SetRequest& request, std::int16_t i) const {
  if (request.volumes == nullptr) return 0;
  return static_cast<std::int16_t>(request.scale * request.volumes[i] / settings_.volumeDivisor);
}

AudioFixed ASoundManager::GainOf(std::int16_t volume) const { return fixedDivide(volume, settings_.volumeDivisor); }

std::int16_t ASoundManager::FirstToAdd(const SetRequest& request) const {
  if (currentId_ != request.ids[0]) return 0;
  return static_cast<std::int16_t>(std::min<std::size_t>(current_.sounds.size(), request.count));
}

bool ASoundManager::ReadyToJoin(const std::vector<std::unique_ptr<ASound>>& made, std::int16_t from) const {
  for (std::int16_t i = from; i < static_cast<std::int16_t>(made.size()); ++i) {
    if (made[i] == nullptr) return false;
    // While the game is away nothing opens: the sounds join closed. Back,
    // a sound whose open was forgone opens first: started unopened under
    // the lock, it would wait there for the poll that needs the lock.
    if (suspendCount_ == 0 && made[i]->NeedsOpen()) return false;
  }
  return true;
}

bool ASoundManager::MakeAndOpen(std::vector<std::unique_ptr<ASound>>& made, const SetRequest& request,
                                std::int16_t from) {
  std::vector<ASound*> needed;
  for (std::int16_t i = from; i < request.count; ++i) {
    if (made[i] == nullptr) made[i] = std::make_unique<ASound>(request.ids[i], settings_.streamBufferMs);
    needed.push_back(made[i].get());
  }
  return suspendCount_ != 0 || OpenOutsideTheLock(needed);
}

bool ASoundManager::OpenOutsideTheLock(const std::vector<ASound*>& sounds) {
  std::vector<ASound*> waiting;
  for (ASound* sound : sounds)
    if (sound->NeedsOpen()) waiting.push_back(sound);
  if (waiting.empty()) return true;
  {
    vorlak::threads::MutexHold held(lock_);
    opening_.insert(opening_.end(), waiting.begin(), waiting.end());
  }
  // All are asked for before the wait, so the main thread opens the whole
  // set at its next turn instead of one sound a turn.
  for (ASound* sound : waiting) sound->Open(false);
  const auto noneAsked = [&waiting] {
    return std::none_of(waiting.begin(), waiting.end(), [](const ASound* sound) { return sound->IsOpenPending(); });
  };
  WaitUntil(noneAsked);
  // Any still asked for: the wait was given up (the script is being
  // stopped, or the program ends).
  const bool opened = noneAsked();
  vorlak::threads::MutexHold held(lock_);
  std::erase_if(opening_,
                [&](ASound* sound) { return std::find(waiting.begin(), waiting.end(), sound) != waiting.end(); });
  return opened;
}

void ASoundManager::AddSounds(Set& set, const SetRequest& request, std::vector<std::unique_ptr<ASound>>& made) {
  MixerHold mixer(*this);
  for (auto i = static_cast<std::int16_t>(set.sounds.size()); i < request.count; ++i) {
    std::unique_ptr<ASound>& sound = made[i];
    const std::int16_t volume = VolumeOf(request, i);
    set.ids.push_back(request.ids[i]);
    set.volumes.push_back(volume);
    set.targets.push_back(volume);
    set.balanceTargets.push_back(request.balances != nullptr ? ClampBalance(request.balances[i]) : 0);
    sound->SetGain(GainOf(volume));
    sound->SetBalance(set.balanceTargets.back());
    if (suspendCount_ != 0) sound->Close();
    set.sounds.push_back(std::move(sound));
  }
}

void ASoundManager::SetTargets(Set& set, const SetRequest& request) {
  for (std::int16_t i = 0; i < request.count && static_cast<std::size_t>(i) < set.sounds.size(); ++i) {
    set.targets[i] = VolumeOf(request, i);
    set.balanceTargets[i] = request.balances != nullptr ? ClampBalance(request.balances[i]) : 0;
  }
  StartRamp(set);
}

void ASoundManager::SetLoop(Set& set, std::int16_t loop) {
  MixerHold mixer(*this);
  for (auto& sound : set.sounds) sound->SetLoop(loop != 0);
}

void ASoundManager::StartSet(Set& set) {
  if (set.hold != 0) return;
  MixerHold mixer(*this);
  for (auto& sound : set.sounds) sound->Play(nullptr, 0);
}

void ASoundManager::OpenSet(Set& set) {
  for (auto& sound : set.sounds) sound->Open(true);
}

void ASoundManager::StopSet(Set& set) {
  MixerHold mixer(*this);
  for (auto& sound : set.sounds) sound->Stop();
}

void ASoundManager::TargetsAtOnce(Set& set) {
  MixerHold mixer(*this);
  for (std::size_t i = 0; i < set.sounds.size(); ++i) {
    set.volumes[i] = set.targets[i];
    set.sounds[i]->SetGain(GainOf(set.volumes[i]));
    set.sounds[i]->SetBalance(set.balanceTargets[i]);
  }
  set.rampPending = 0;
}

void ASoundManager::Fade(std::int16_t flags) {
  {
    MixerHold mixer(*this);
    for (std::size_t i = 0; i < current_.sounds.size(); ++i) {
      current_.volumes[i] = (flags & kFadeInNew) != 0 ? 0 : current_.targets[i];
      current_.sounds[i]->SetGain(GainOf(current_.volumes[i]));
    }
  }
  StartRamp(current_);
  StartSet(current_);
  if (flags == 0) {
    FreeFading();
    return;
  }
  StartRamp(fading_);
  for (std::size_t i = 0; i < fading_.sounds.size(); ++i) {
    if ((flags & kFadeOutOld) != 0)
      fading_.targets[i] = 0;
    else
      fading_.volumes[i] = fading_.targets[i];
  }
}

void ASoundManager::FreeFading() {
  fading_ = Set{};
}

std::int16_t ASoundManager::PlaySoundSet(std::int16_t hold, std::int16_t count, const std::int16_t* ids,
                                         std::int16_t loop, std::int16_t volumeScale, const std::int16_t* volumes,
                                         const std::int16_t* balances, std::int16_t fadeFlags) {
  if (count <= 0 || ids == nullptr) return 0;
  const SetRequest request{count, ids, loop, volumeScale, volumes, balances};
  // The sounds made for the request, by their place in it. What the set
  // lacks is decided under the lock, against the set as it is then: it may
  // have changed while the sounds opened, which happens outside the lock
  // (another thread's open waits for the main thread's poll, which takes
  // it), and is decided again once they have.
  std::vector<std::unique_ptr<ASound>> made(static_cast<std::size_t>(count));
  std::optional<vorlak::threads::MutexHold> held;
  for (;;) {
    held.emplace(lock_);
    const std::int16_t from = FirstToAdd(request);
    if (ReadyToJoin(made, from)) break;
    held.reset();
    // A script being stopped abandons the whole set at once: asking again
    // for every sound still to open, it would never give way.
    if (!MakeAndOpen(made, request, from)) return 0;
  }
  // A set is known by its first sound: the same set again keeps what plays
  // and only gains the sounds it lacks.
  const bool same = currentId_ == ids[0];
  MixerHold mixer(*this);
  if (same) {
    AddSounds(current_, request, made);
    SetLoop(current_, loop);
    SetTargets(current_, request);
    current_.hold = hold;
    if (suspendCount_ != 0 || hold != 0) {
      FreeFading();
      StopSet(current_);
      TargetsAtOnce(current_);
    } else {
      StartSet(current_);
    }
    return 0;
  }
  currentId_ = ids[0];
  FreeFading();
  fading_ = std::exchange(current_, Set{});
  AddSounds(current_, request, made);
  SetLoop(current_, loop);
  SetTargets(current_, request);
  current_.hold = hold;
  if (suspendCount_ != 0 || hold != 0) {
    FreeFading();
    TargetsAtOnce(current_);
  } else {
    Fade(fadeFlags);
  }
  return 0;
}

void ASoundManager::StopBackground(std::int16_t fade) {
  vorlak::threads::MutexHold held(lock_);
  MixerHold mixer(*this);
  currentId_ = -1;
  FreeFading();
  fading_ = std::exchange(current_, Set{});
  Fade(fade != 0 ? kFadeOutOld : 0);
}

std::int16_t ASoundManager::PlayForeground(std::int16_t id, std::int16_t volume, std::int16_t deferred) {
  return PlayForegroundSound(std::make_unique<ASound>(id, 0), volume, deferred);
}

std::int16_t ASoundManager::PlayForegroundNamed(const char* name, std::int16_t volume, std::int16_t deferred) {
  return PlayForegroundSound(std::make_unique<ASound>(name, 0), volume, deferred);
}

std::int16_t ASoundManager::PlayForegroundSound(std::unique_ptr<ASound> sound, std::int16_t volume,
                                                std::int16_t deferred) {
  StopForeground();
  foreground_ = std::move(sound);
  if (++foregroundSerial_ == 0) foregroundSerial_ = 1;
  deferredStart_ = deferred;
  const std::uint32_t serial = foregroundSerial_;
  ASound* playing = foreground_.get();
  playing->Open(false);
  // While it waits for the main thread to open it, another thread may stop
  // it or put another sound in its place, deleting it: the wait looks at it
  // only through foreground_ and the serial of the play that made it.
  WaitUntil([&] { return !IsForegroundPlay(serial) || !foreground_->IsOpenPending(); });
  if (!IsForegroundPlay(serial)) return 0;
  // Its open was forgone while the game was away: a sound the player was
  // not there to hear is done with.
  if (playing->NeedsOpen()) {
    StopForeground();
    return 0;
  }
  playing->SetGain(GainOf(volume));
  if (deferred == 0) playing->Play(&ASoundManager::ForegroundEnded, reinterpret_cast<std::uintptr_t>(this));
  return 0;
}

bool ASoundManager::IsForegroundPlay(std::uint32_t serial) const {
  return foreground_ != nullptr && foregroundSerial_ == serial;
}

void ASoundManager::ForegroundEnded(ASound* sound, std::uintptr_t self) {
  auto* manager = reinterpret_cast<ASoundManager*>(self);
  if (manager->foreground_.get() == sound) manager->foreground_.reset();
}

void ASoundManager::StopForeground() {
  foreground_.reset();
  deferredStart_ = 0;
}

void ASoundManager::StartDeferredForeground() {
  if (deferredStart_ == 0 || foreground_ == nullptr) return;
  deferredStart_ = 0;
  foreground_->Play(&ASoundManager::ForegroundEnded, reinterpret_cast<std::uintptr_t>(this));
}

// The count changes under the lock, with the sets: whoever holds the lock
// finds the game away or back as the sets are. Counted before the lock was
// taken, the return (whose turn may end on its way into the lock) let a
// script thread find the game back while the set that joined closed in its
// absence was not open yet: the script would start it under the lock and
// wait there for the main thread's poll, which waits for the lock.
void ASoundManager::Suspend() {
  vorlak::threads::MutexHold held(lock_);
  if (suspendCount_++ != 0) return;
  FreeFading();
  StopSet(current_);
  TargetsAtOnce(current_);
}

void ASoundManager::Resume() {
  vorlak::threads::MutexHold held(lock_);
  if (suspendCount_ == 0 || --suspendCount_ != 0) return;
  // What joined while the game was away is closed. It opens here, on the
  // main thread, even a set that holds: a script that starts it later does
  // so under the lock, where it could not wait for the poll to open it.
  OpenSet(current_);
  // Also wakes the sound thread, which waited while the game was away.
  StartRamp(current_);
  StartSet(current_);
}

void ASoundManager::SetActive(bool active) {
  if (active) {
    ResumeForeground();
    Resume();
  } else {
    SuspendForeground();
    Suspend();
  }
  audioSetActive(active ? 1 : 0);
}

void ASoundManager::StopAll() {
  StopForeground();
  StopBackground(0);
}

bool ASoundManager::OpenWaitedFor() {
  if (suspendCount_ != 0) return false;
  bool opened = false;
  {
    vorlak::threads::MutexHold held(lock_);
    for (ASound* sound : opening_) opened = sound->OpenIfAsked() || opened;
  }
  if (foreground_ != nullptr && foregroundHold_ == 0) opened = foreground_->OpenIfAsked() || opened;
  return opened;
}

void ASoundManager::Poll() {
  {
    vorlak::threads::MutexHold held(lock_);
    if (suspendCount_ == 0) {
      for (auto& sound : current_.sounds) sound->Poll();
      for (auto& sound : fading_.sounds) sound->Poll();
      for (ASound* sound : opening_) sound->Poll();
    } else {
      // No sound opens while the game is away, but a thread waiting for
      // one is let go (a quit aborts its script and waits for it): the
      // sounds join their set closed, as if the game had gone first, and
      // open when it comes back.
      for (ASound* sound : opening_) sound->ForgoPendingOpen();
    }
  }
  if (foreground_ == nullptr) return;
  if (foregroundHold_ == 0) {
    foreground_->Poll();
  } else if (suspendCount_ != 0) {
    foreground_->ForgoPendingOpen();
  }
}

}  // namespace game

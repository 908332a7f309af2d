// The shared behaviour of audio objects: opening, activation, rate and gain,
// play, stop, close, and the notifications to the object's callback.
#include "audio/audio_object.h"

#include "audio/audio_state.h"
#include "mem/mem.h"

void* AudioRecord::operator new(std::size_t size) noexcept {
  if (size > kMemMaxBlockSize) return nullptr;
  return memAllocPtr(static_cast<std::uint32_t>(size));
}

void AudioRecord::operator delete(void* block) noexcept {
  if (block != nullptr) memFreePtr(block);
}

AudioRecord::AudioRecord(Kind kind) : kind(kind) {
  deliver_.callback = &AudioRecord::DeliverNext;
  deliver_.userData = this;
}

template <typename Then>
AudioErr AudioRecord::BringUpDevice(Then then) {
  AudioErr error = OpenDevice();
  if (error == 0) error = ApplyRate(rate);
  if (error == 0) error = ApplyGain(gain);
  if (error == 0) error = then();
  if (error != 0) CloseDevice();
  return error;
}

AudioErr AudioRecord::SetActive(bool flag) {
  if (active && !flag) {
    if (paused || playing) StopDevice();
    if (open) CloseDevice();
  } else if (!active && flag && open) {
    const AudioErr error = BringUpDevice([this]() -> AudioErr { return paused || playing ? Start(paused) : 0; });
    if (error != 0) return error;
  }
  active = flag;
  return 0;
}

AudioErr AudioRecord::Open(std::uint16_t newDevice) {
  device = newDevice;
  // The block is the whole object, whatever class derives from this one.
  void* const block = dynamic_cast<void*>(this);
  const AudioErr error = BringUpDevice([block] { return memLockBlockPages(block); });
  if (error == 0) open = true;
  return error;
}

void AudioRecord::Unlock() {}

AudioErr AudioRecord::Lock(std::int32_t) { return 0; }

AudioErr AudioRecord::SetRate(AudioFixed newRate) {
  if (open) {
    if (const AudioErr error = ApplyRate(newRate)) return error;
  }
  rate = newRate;
  return 0;
}

AudioErr AudioRecord::SetGain(AudioFixed newGain) {
  if (active && open) {
    if (const AudioErr error = ApplyGain(newGain)) return error;
  }
  gain = newGain;
  return 0;
}

AudioErr AudioRecord::Play(AudioCallback newCallback, std::uintptr_t newUserData) {
  callback = newCallback;
  userData = newUserData;
  CallbackLockHold hold(*this);
  playing = true;
  const AudioErr error = Start(false);
  if (error != 0) {
    playing = false;
  } else {
    Notify(kAudioStarted);
  }
  return error;
}

// An inactive object's device was stopped and closed when it went to the
// background; it is not stopped or closed a second time.
AudioErr AudioRecord::Stop() {
  const bool wasRunning = paused || playing;
  if (wasRunning && active) StopDevice();
  DiscardNotifications();
  paused = false;
  playing = false;
  if (wasRunning) Notify(kAudioStopped);
  return 0;
}

void AudioRecord::Close() {
  memUnlockBlockPages(dynamic_cast<void*>(this));
  if (active) CloseDevice();
  open = false;
}

void AudioRecord::Notify(std::uint16_t code, std::uint16_t value, const char* text) {
  {
    std::lock_guard lock(notificationMutex_);
    notifications_.push_back({code, value, text});
  }
  osDeferLockPost(&callbackLock, &deliver_);
}

void AudioRecord::DiscardNotifications() {
  osDeferLockDiscard(&callbackLock);
  std::lock_guard lock(notificationMutex_);
  notifications_.clear();
}

// Runs once per Notify, so each run delivers the oldest waiting one; a run
// whose notification was discarded meanwhile finds none.
void AudioRecord::DeliverNext(void* userData) {
  auto* object = static_cast<AudioRecord*>(userData);
  AudioNotification notification;
  {
    std::lock_guard lock(object->notificationMutex_);
    if (object->notifications_.empty()) return;
    notification = object->notifications_.front();
    object->notifications_.pop_front();
  }
  if (object->callback == nullptr) return;
  vorlak::audio::CallbackRun run;
  object->callback(object->registration.handle(), &notification, object->userData);
}

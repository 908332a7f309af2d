// The abstract audio object an AOBJ handle names. The wave and MIDI objects
// derive from it and implement every operation; the ones with a body here
// are shared behaviour they may override. The handle calls of audio.h check
// the handle and the object's state, then call these.
//
// Objects live in memory-manager pointer blocks (new gives null when memory
// runs out) and are page-locked while open, because output threads touch
// them.
//
// An AOBJ is the object's key in the manager's generation-checked table,
// never its address: a disposed object's handle stays refused after a new
// object took its slot or its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "audio/audio.h"
#include "common/handle_registry.h"
#include "os/threads/os_lock_holds.h"
#include "os/threads/os_threads.h"
#include "platform/lock_order.h"

class AudioRecord;
using AudioRegistry = vorlak::HandleRegistry<AudioObject, AudioRecord, 0x414F>;  // "AO"

class AudioRecord {
 public:
  enum class Kind : std::uint16_t { kMidi = 0, kWave = 1 };

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  explicit AudioRecord(Kind kind);
  virtual ~AudioRecord() = default;
  AudioRecord(const AudioRecord&) = delete;
  AudioRecord& operator=(const AudioRecord&) = delete;

  // Releases what the object holds; audioDispose then frees the object.
  virtual void Dispose() = 0;
  // 0 stops and closes the device, keeping every flag and the position; 1
  // opens it again and restarts what was playing or paused. A failure to
  // come back closes the device again and leaves the object inactive.
  virtual AudioErr SetActive(bool active);
  // Opens the output channel (MIDI: the MIDI map) on device.
  virtual AudioErr OpenDevice() = 0;
  virtual AudioErr ApplyRate(AudioFixed rate) = 0;
  virtual AudioErr ApplyGain(AudioFixed gain) = 0;
  // Starts output from the current position, in the paused state when asked.
  virtual AudioErr Start(bool paused) = 0;
  // Stops output and keeps the position.
  virtual void StopDevice() = 0;
  virtual void CloseDevice() = 0;
  virtual AudioChannel GetChannel() = 0;
  // Milliseconds.
  virtual std::uint32_t GetPosition() = 0;
  // Samples per second of a wave object, ticks per second of a MIDI object.
  virtual std::uint32_t GetSampleRate() = 0;
  virtual AudioErr Pause() = 0;
  // Opens the device and hands it the rate and gain; any failure closes it
  // again.
  virtual AudioErr Open(std::uint16_t device);
  virtual void Unlock();
  // Lets a running loop end after its current pass.
  virtual void BreakLoop() = 0;
  virtual void ResetLoopState() = 0;
  virtual AudioErr Resume() = 0;
  // Milliseconds.
  virtual AudioErr Seek(std::uint32_t position) = 0;
  // Waits at most timeoutMs (-1: without limit) for the object; 0 or the
  // thread manager's code.
  virtual AudioErr Lock(std::int32_t timeoutMs);
  virtual AudioErr SeekToCue(const char* name, std::uint16_t length) = 0;
  // Milliseconds; checked by audioSetLoop.
  virtual AudioErr SetLoop(std::uint16_t count, std::uint32_t start, std::uint32_t end) = 0;
  // Handed to an open device first; a refusal keeps the old value.
  virtual AudioErr SetRate(AudioFixed rate);
  // Handed to the device first while active and open; a refusal keeps the
  // old value.
  virtual AudioErr SetGain(AudioFixed gain);
  // Sends kAudioStarted once started.
  virtual AudioErr Play(AudioCallback callback, std::uintptr_t userData);
  // Drops the notifications not yet delivered; sends kAudioStopped when it
  // was playing or paused. Stop and Close leave the device of an inactive
  // object alone: it was closed when the object went inactive.
  virtual AudioErr Stop();
  virtual void Close();

  // Queues a notification for the callback. It runs at once on the main
  // thread when the callback lock is free, else when the lock is left;
  // from other threads the main thread runs it.
  void Notify(std::uint16_t code, std::uint16_t value = 0, const char* text = nullptr);
  void DiscardNotifications();

  // Its handle while listed; null before and once disposed.
  AudioRegistry::Registration registration;
  const Kind kind;
  // The manager's object list, newest first.
  AudioRecord* next = nullptr;
  AudioRecord* previous = nullptr;
  AudioFixed rate = kAudioUnity;
  AudioFixed gain = kAudioUnity;
  std::uint32_t lengthMs = 0;
  bool active = false;  // the manager's flag at creation, then SetActive's
  bool looping = false;
  bool loopBroken = false;
  bool paused = false;
  bool playing = false;
  bool open = false;
  std::uint16_t device = 0;
  AudioCallback callback = nullptr;
  std::uintptr_t userData = 0;
  // Held while the object's state changes; notifications wait behind it.
  DeferLock callbackLock;

 private:
  // Opens the device, applies rate and gain, then runs then(); the first
  // failure closes the device and is returned.
  template <typename Then>
  AudioErr BringUpDevice(Then then);
  static void DeliverNext(void* object);

  platform::RankedMutex notificationMutex_{platform::LockRank::kEngineAudioNotices};
  std::deque<AudioNotification> notifications_;
  DeferredCall deliver_;
};

// Holds an object's callback lock for a scope.
class CallbackLockHold : public vorlak::threads::DeferLockHold {
 public:
  explicit CallbackLockHold(AudioRecord& object) : DeferLockHold(object.callbackLock) {}
};

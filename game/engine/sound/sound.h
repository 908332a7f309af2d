// ASound: one tWAV resource as an engine audio object, streamed from its
// archive or loaded whole. Audio objects are made and opened only on the
// main thread; another thread asks for the open and yields until the main
// thread's poll has done it.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/audio.h"
#include "mem/mem.h"
#include "res/res.h"

namespace game {

inline constexpr ResType kSoundResourceType = ResTypeFromText("tWAV");
// A sound found by name is looked up by this many characters at most.
inline constexpr std::size_t kSoundNameMax = 32;

class ASound {
 public:
  using Completion = void (*)(ASound* sound, std::uintptr_t user);

  // streamMs 0 loads the whole resource; otherwise it is streamed with a
  // head of that many milliseconds.
  ASound(std::int16_t id, std::uint32_t streamMs);
  ASound(const char* name, std::uint32_t streamMs);
  ~ASound();
  ASound(const ASound&) = delete;
  ASound& operator=(const ASound&) = delete;

  // Makes and opens the audio object (on the main thread; elsewhere marks
  // it pending and, with wait, yields until done). The error kept.
  AudioErr Open(bool wait);
  void Close();
  // A sound that cannot play is finished at once: the next poll reports it.
  void Play(Completion completion, std::uintptr_t user);
  void Stop();
  // Performs a pending open; reports a finished sound to its completion,
  // which may delete the sound.
  void Poll();
  // Performs a pending open and nothing more; whether there was one.
  bool OpenIfAsked();
  // The main thread, while the game is away: a pending open is not done,
  // and the thread waiting for it goes on with the sound closed.
  void ForgoPendingOpen() { openPending_ = 0; }
  // Neither opened nor refused: an open was never done (or was forgone).
  bool NeedsOpen() const { return opened_ == 0 && resource_ != 0 && lastError_ == 0; }
  // Asked of the main thread's poll and not done yet: after Open (wait),
  // the wait was given up.
  bool IsOpenPending() const { return openPending_ != 0; }

  void SetLoop(bool loop);
  void SetGain(AudioFixed gain);
  void SetBalance(std::int32_t balance);
  void SetPosition(std::uint32_t ms);
  std::int16_t GetBalance() const { return balance_; }
  std::uint32_t GetPosition() const;
  bool IsPlaying() const { return playing_ != 0; }
  bool IsOpened() const { return opened_ != 0; }
  AudioErr GetError() const { return lastError_; }

 private:
  void SetResource(ResRef resource);
  void OpenHere();
  void ApplyBalance();
  static void Notify(AOBJ object, const AudioNotification* notification, std::uintptr_t user);

  ResRef resource_ = 0;
  std::uint32_t streamMs_ = 0;
  MemHandle data_ = 0;
  AOBJ object_ = nullptr;
  std::int16_t openPending_ = 0;
  std::int16_t opened_ = 0;
  AudioErr lastError_ = 0;
  std::int16_t playing_ = 0;
  std::int16_t loop_ = 0;
  AudioFixed gain_ = kAudioUnity;
  std::int16_t balance_ = 0;
  std::uint32_t startMs_ = 0;
  // Set by the mixer's output thread at the end.
  std::atomic<std::int16_t> finished_{0};
  Completion completion_ = nullptr;
  std::uintptr_t user_ = 0;
};

}  // namespace game

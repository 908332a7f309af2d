/*
 * Wraps one tWAV resource as an engine audio object. A sound that is not streamed has its data
 * detached, locked and opened as soon as it is found. A streamed one opens on demand. Only the
 * main thread makes audio objects, in OpenHere. Another thread sets openPending_ and may wait for
 * Poll or OpenIfAsked to do it. Loop, gain, balance and start position are kept in fields, so they
 * can be set before the open, which applies them. Notify runs on the mixer's thread and only sets
 * finished_. Poll then turns that into the completion call on the polling thread.
 */
#include "sound/sound.h"

#include <string>

#include "audio/mixer/mixer_controls.h"
#include "os/os.h"
#include "parser/script_waits.h"
#include "sound/sound_ramp.h"

namespace game {

ASound::ASound(std::int16_t id, std::uint32_t streamMs) : streamMs_(streamMs) {
  SetResource(resFindById(kSoundResourceType, static_cast<std::uint16_t>(id), 0));
}

ASound::ASound(const char* name, std::uint32_t streamMs) : streamMs_(streamMs) {
  // A null name is searched as empty. A longer name is cut, so a 40-character name is looked up by
  // its first 32 characters.
  const std::string cut = std::string(name != nullptr ? name : "").substr(0, kSoundNameMax);
  SetResource(resFindByName(kSoundResourceType, cut.c_str(), 0));
}

ASound::~ASound() { Close(); }

void ASound::SetResource(ResRef resource) {
  // Giving the same resource again does nothing, so a sound that is playing is not closed.
  if (resource == resource_) return;
  Close();
  resource_ = resource;
  // Streamed sounds and missing resources load nothing here. A streamed sound is opened later by
  // Open.
  if (resource_ == 0 || streamMs_ != 0) return;
  if (resLoad(resource_, 0) == 0) return;
  const MemHandle data = resDetachData(resource_, 0);
  // Both handle values 0 and 0xFFFF are taken as no data, and the sound stays unopened.
  if (data == 0 || data == 0xFFFF) return;
  data_ = data;
  // The data stays locked while the sound lives; Close unlocks and frees it.
  memLock(data_);
  // On the main thread this opens at once. Elsewhere it only marks the open as pending, without
  // waiting.
  Open(false);
}

AudioErr ASound::Open(bool wait) {
  // After a failed open opened_ stays 0, so a later call tries again instead of returning the old
  // error.
  if (opened_ != 0 || resource_ == 0) return lastError_;
  if (osGetCurrentThread() == osGetMainThread()) {
    OpenHere();
    return lastError_;
  }
  openPending_ = 1;
  // The main thread's poll opens it; the caller holds no lock the poll needs.
  if (wait) WaitUntil([this] { return openPending_ == 0 || lastError_ != 0; });
  return lastError_;
}

void ASound::OpenHere() {
  lastError_ = 0;
  object_ = streamMs_ != 0 ? audioNewStreamed(resource_, streamMs_) : audioNewFromHandle(data_);
  if (object_ == nullptr) {
    lastError_ = audioGetError();
    // A failure that the audio layer reports as error 0 is stored as 1, so it is never read as
    // success.
    if (lastError_ == 0) lastError_ = 1;
  } else if (const AudioErr error = audioOpen(object_, kAudioDefaultDevice); error != 0) {
    lastError_ = error;
    // The object is disposed on a failed open, so object_ is non-null only while opened_ is set.
    audioDispose(object_);
    object_ = nullptr;
  } else {
    opened_ = 1;
    // The settings stored before the open are applied now, because the setters skip the audio
    // calls while the sound is unopened.
    audioSetLoop(object_, loop_ != 0 ? kAudioLoopForever : 0, 0, kAudioToTheEnd);
    audioSetGain(object_, gain_);
    ApplyBalance();
    if (startMs_ != 0) audioSeek(object_, startMs_);
  }
  // The flag is cleared last, after the error and opened_ are final, because a waiting thread
  // stops on it.
  openPending_ = 0;
}

void ASound::Close() {
  // Stop runs first, while opened_ still lets it reach the audio object.
  Stop();
  openPending_ = 0;
  finished_ = 0;
  if (object_ != nullptr) {
    audioClose(object_);
    audioDispose(object_);
    object_ = nullptr;
  }
  if (data_ != 0) {
    memUnlock(data_);
    memFreeHandle(data_);
    data_ = 0;
  }
  opened_ = 0;
  // With the error cleared, NeedsOpen is true again for a sound that still has its resource.
  lastError_ = 0;
}

void ASound::Play(Completion completion, std::uintptr_t user) {
  completion_ = completion;
  user_ = user;
  // A call from a thread other than the main one may block here until the main thread's poll opens
  // the sound.
  Open(true);
  if (opened_ != 0 && playing_ == 0) {
    finished_ = 0;
    playing_ = 1;
    // If playback fails to start, the sound is marked finished, so the next Poll still calls the
    // completion.
    if (audioPlay(object_, &ASound::Notify, reinterpret_cast<std::uintptr_t>(this)) != 0) finished_ = 1;
  } else if (opened_ == 0) {
    // A sound that could not open is finished at once; playing_ stays 0.
    finished_ = 1;
  }
}

void ASound::Notify(AOBJ, const AudioNotification* notification, std::uintptr_t user) {
  // The user value is the ASound pointer that Play gave to audioPlay. Only the finish notification
  // is acted on.
  if (notification->code == kAudioFinished) reinterpret_cast<ASound*>(user)->finished_ = 1;
}

void ASound::Stop() {
  if (opened_ != 0 && playing_ != 0) {
    audioStop(object_);
    playing_ = 0;
  }
}

void ASound::Poll() {
  OpenIfAsked();
  if (finished_ == 0) return;
  // Both flags are cleared before the completion runs, so the completion can start the sound
  // again.
  playing_ = 0;
  finished_ = 0;
  // The completion may delete this sound: nothing of it is touched after.
  if (completion_ != nullptr) completion_(this, user_);
}

bool ASound::OpenIfAsked() {
  if (openPending_ == 0) return false;
  OpenHere();
  return true;
}

void ASound::SetLoop(bool loop) {
  // A change while the sound is playing is ignored, and the old loop setting stays.
  if (playing_ != 0) return;
  loop_ = loop ? 1 : 0;
  if (opened_ != 0) audioSetLoop(object_, loop_ != 0 ? kAudioLoopForever : 0, 0, kAudioToTheEnd);
}

void ASound::SetGain(AudioFixed gain) {
  gain_ = gain;
  if (opened_ != 0) audioSetGain(object_, gain_);
}

void ASound::SetBalance(std::int32_t balance) {
  balance_ = ClampBalance(balance);
  if (opened_ != 0) ApplyBalance();
}

void ASound::ApplyBalance() {
  // Without a mixer channel the balance is kept but not applied.
  if (auto* channel = static_cast<vorlak::audio::mixer::HWMIX>(audioGetChannel(object_)))
    dadoRezSetVolume(channel, BalanceToChannelVolume(balance_));
}

void ASound::SetPosition(std::uint32_t ms) {
  startMs_ = ms;
  if (opened_ == 0) return;
  const bool wasPlaying = playing_ != 0;
  Stop();
  const std::int32_t length = audioGetLength(object_);
  // When looping, the position wraps. For example, a 4000 ms sound asked for 9500 seeks to 1500.
  if (loop_ != 0 && length > 0) ms %= static_cast<std::uint32_t>(length);
  audioSeek(object_, ms);
  // Playback resumes with the completion and user value of the last Play.
  if (wasPlaying) Play(completion_, user_);
}

std::uint32_t ASound::GetPosition() const {
  // Before the open, the stored start position is returned. A negative position from the audio
  // layer reads as 0.
  if (opened_ == 0) return startMs_;
  const std::int32_t position = audioGetPosition(object_);
  return position < 0 ? 0 : static_cast<std::uint32_t>(position);
}

}  // namespace game

// The calls on AOBJ handles: each checks the handle, holds the object's
// lock while it checks the state and calls the object, and keeps its result
// as the last error.
#include <utility>

#include "audio/audio_object.h"
#include "audio/audio_state.h"

using namespace vorlak::audio;

namespace {

// Checks the handle and takes the object's lock; gives the lock back when
// the call ends.
class ObjectCall {
 public:
  // The handle is looked up first. An unknown handle is refused with kAudioErrBadObject and no
  // lock is tried. A failed lock keeps its own code as the error and leaves object_ null, so
  // object() may be used only after Refused() returned 0.
  explicit ObjectCall(AOBJ handle) {
    AudioRecord* object = FindObject(handle);
    if (object == nullptr) {
      error_ = kAudioErrBadObject;
      return;
    }
    error_ = object->Lock(-1);
    if (error_ == 0) object_ = object;
  }
  // Unlocks only if the lock was taken and not already given back.
  ~ObjectCall() { Release(); }
  ObjectCall(const ObjectCall&) = delete;
  ObjectCall& operator=(const ObjectCall&) = delete;

  // Non-zero (and recorded) when the call must end at once.
  AudioErr Refused() const { return error_ != 0 ? SetError(error_) : 0; }
  // Valid only after Refused() returned 0.
  AudioRecord& object() const { return *object_; }
  // object_ is cleared before Unlock, so a later Release or the destructor does nothing.
  // audioDispose relies on this once the object's memory is gone.
  void Release() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Unlock();
  }

 private:
  AudioRecord* object_ = nullptr;
  AudioErr error_ = 0;
};

// Calls that change where or how an object plays wait until it is idle.
AudioErr RefuseWhileRunning(const AudioRecord& object) {
  // Paused is checked first, so an object flagged both ways reports kAudioErrPaused.
  if (object.paused) return kAudioErrPaused;
  if (object.playing) return kAudioErrPlaying;
  return 0;
}

}  // namespace

AudioErr audioOpen(AOBJ handle, std::int32_t device) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  // Activity is checked before openness: an inactive object is refused as inactive whether or not
  // it is open.
  if (!object.active) return SetError(kAudioErrInactive);
  if (object.open) return SetError(kAudioErrOpen);
  // Only kAudioDefaultDevice is replaced, by the manager's default for the object's kind; any
  // other number is passed on as given.
  if (device == kAudioDefaultDevice) {
    device = object.kind == AudioRecord::Kind::kWave ? State().defaultWaveDevice : State().defaultMidiDevice;
  }
  return SetError(object.Open(static_cast<std::uint16_t>(device)));
}

AudioErr audioPlay(AOBJ handle, AudioCallback callback, std::uintptr_t userData) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  if (!object.active) return SetError(kAudioErrInactive);
  if (!object.open) return SetError(kAudioErrNotOpen);
  if (const AudioErr error = RefuseWhileRunning(object)) return SetError(error);
  return SetError(object.Play(callback, userData));
}

AudioErr audioStop(AOBJ handle) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  // Stop has no activity or running check: it is allowed on an inactive or idle open object, and
  // the object decides what reaches the device.
  if (!object.open) return SetError(kAudioErrNotOpen);
  return SetError(object.Stop());
}

AudioErr audioClose(AOBJ handle) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  if (!object.open) return SetError(kAudioErrNotOpen);
  if (const AudioErr error = RefuseWhileRunning(object)) return SetError(error);
  // Close returns no code, so once the checks pass the call always records 0.
  object.Close();
  return SetError(0);
}

AudioErr audioSeek(AOBJ handle, std::uint32_t ms) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  // Seeking does not require the object to be open, only that it is neither playing nor paused.
  if (const AudioErr error = RefuseWhileRunning(object)) return SetError(error);
  const AudioErr error = object.Seek(ms);
  // Only a successful seek to 0 resets the loop state; a failed seek or a seek elsewhere leaves it
  // as it was.
  if (error == 0 && ms == 0) object.ResetLoopState();
  return SetError(error);
}

AudioErr audioSetLoop(AOBJ handle, std::uint16_t count, std::uint32_t startMs, std::uint32_t endMs) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  if (const AudioErr error = RefuseWhileRunning(object)) return SetError(error);
  const std::uint32_t length = object.lengthMs;
  // For example, with a length of 1000, kAudioToTheEnd becomes 1000, while an explicit end of 1001
  // is refused on the next line.
  if (endMs == kAudioToTheEnd) endMs = length;
  // Loop points can be set only while the position is 0.
  if (object.GetPosition() != 0 || startMs > length || endMs > length) return SetError(kAudioErrBadLoop);
  // A loop without a body would have the player wrap positions modulo zero.
  if (count != 0 && startMs >= endMs) return SetError(kAudioErrBadLoop);
  const AudioErr error = object.SetLoop(count, startMs, endMs);
  // Loop state is reset only when the object accepted the new loop.
  if (error == 0) object.ResetLoopState();
  return SetError(error);
}

AudioErr audioSetGain(AOBJ handle, AudioFixed gain) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  // Gain has no state check; SetGain alone decides whether the value reaches a device.
  return SetError(call.object().SetGain(gain));
}

AudioChannel audioGetChannel(AOBJ handle) {
  ObjectCall call(handle);
  if (call.Refused() != 0) return nullptr;
  AudioRecord& object = call.object();
  // Inactive takes precedence over not open. The result, including 0, is recorded as the last
  // error.
  AudioErr error = object.active ? 0 : kAudioErrInactive;
  if (error == 0 && !object.open) error = kAudioErrNotOpen;
  SetError(error);
  return error == 0 ? object.GetChannel() : nullptr;
}

std::int32_t audioGetLength(AOBJ handle) {
  ObjectCall call(handle);
  if (call.Refused() != 0) return -1;
  // Records success before reading, so a successful getter clears an earlier error.
  SetError(0);
  return static_cast<std::int32_t>(call.object().lengthMs);
}

std::int32_t audioGetPosition(AOBJ handle) {
  ObjectCall call(handle);
  if (call.Refused() != 0) return -1;
  SetError(0);
  return static_cast<std::int32_t>(call.object().GetPosition());
}

AudioErr audioDispose(AOBJ handle) {
  ObjectCall call(handle);
  if (const AudioErr error = call.Refused()) return error;
  AudioRecord& object = call.object();
  // An open object must be closed first.
  if (object.open) return SetError(kAudioErrOpen);
  // The lock is given back before the object is disposed and freed; otherwise the destructor would
  // unlock freed memory.
  call.Release();
  object.Dispose();
  // Once unlinked, the handle is refused by every call.
  UnlinkObject(&object);
  // Nothing still queued for it may run.
  object.DiscardNotifications();
  FreeObject(&object);
  FreeRetiredObjects();
  return SetError(0);
}

// Returns the code stored by the last SetError.
AudioErr audioGetError() { return LastError(); }

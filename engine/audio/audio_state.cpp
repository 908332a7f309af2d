#include "audio/audio_state.h"

#include <utility>

#include "audio/audio_object.h"

namespace vorlak::audio {
namespace {

std::atomic<AudioErr> lastError{0};

std::int32_t callbacksRunning = 0;

std::vector<AudioObject*>& RetiredObjects() {
  static std::vector<AudioObject*> objects;
  return objects;
}

LiveSet& LiveObjects() {
  static LiveSet objects;
  return objects;
}

}  // namespace

AudioState& State() {
  static AudioState state;
  return state;
}

std::int32_t& DeviceUseCount() {
  static std::int32_t count = 0;
  return count;
}

AudioErr SetError(AudioErr error) {
  lastError.store(error);
  return error;
}

AudioErr LastError() { return lastError.load(); }

AOBJ AdoptObject(AudioObject* object) {
  AudioState& state = State();
  object->active = state.active;
  object->previous = nullptr;
  object->next = state.objects;
  if (state.objects != nullptr) state.objects->previous = object;
  state.objects = object;
  LiveObjects().Add(object);
  return object;
}

void UnlinkObject(AudioObject* object) {
  AudioState& state = State();
  LiveObjects().Remove(object);
  if (object->previous != nullptr) object->previous->next = object->next;
  else state.objects = object->next;
  if (object->next != nullptr) object->next->previous = object->previous;
  object->next = object->previous = nullptr;
}

bool IsLiveObject(const AudioObject* object) {
  return LiveObjects().Contains(object) && object->tag == AudioObject::kTag;
}

CallbackRun::CallbackRun() { ++callbacksRunning; }
CallbackRun::~CallbackRun() { --callbacksRunning; }

void FreeObject(AudioObject* object) {
  if (callbacksRunning != 0) {
    RetiredObjects().push_back(object);
    return;
  }
  delete object;
}

void FreeRetiredObjects() {
  if (callbacksRunning != 0) return;
  for (AudioObject* object : std::exchange(RetiredObjects(), {})) delete object;
}

}  // namespace vorlak::audio

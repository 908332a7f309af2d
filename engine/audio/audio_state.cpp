/*
 * Keeps the audio manager's shared state in function-local statics: the manager state, the device
 * use count, the last error, the handle registry and the objects waiting to be freed. AdoptObject
 * registers an object and then links it at the head of the list. UnlinkObject drops the handle and
 * then relinks its neighbours. FreeObject postpones deletion while any CallbackRun is alive, and
 * FreeRetiredObjects deletes the postponed objects once the count is back to zero.
 */
#include "audio/audio_state.h"

#include <utility>

#include "audio/audio_object.h"

namespace vorlak::audio {
namespace {

std::atomic<AudioErr> lastError{0};

// Each live CallbackRun adds one, so nested runs are counted separately.
std::int32_t callbacksRunning = 0;

std::vector<AudioRecord*>& RetiredObjects() {
  static std::vector<AudioRecord*> objects;
  return objects;
}

AudioRegistry& Handles() {
  static AudioRegistry handles;
  return handles;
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

AOBJ AdoptObject(AudioRecord* object) {
  // A failed registration returns before linking, so the object stays off the list and its active
  // flag is left unchanged.
  if (object->registration.Register(Handles(), *object) == nullptr) return nullptr;
  AudioState& state = State();
  object->active = state.active;
  object->previous = nullptr;
  object->next = state.objects;
  if (state.objects != nullptr) state.objects->previous = object;
  state.objects = object;
  return object->registration.handle();
}

void UnlinkObject(AudioRecord* object) {
  AudioState& state = State();
  // From here on FindObject refuses the handle.
  object->registration.Reset();
  // With no previous object this one is the head, so the head moves to its next.
  if (object->previous != nullptr) object->previous->next = object->next;
  else state.objects = object->next;
  if (object->next != nullptr) object->next->previous = object->previous;
  object->next = object->previous = nullptr;
}

AudioRecord* FindObject(AOBJ handle) { return Handles().Find(handle); }

CallbackRun::CallbackRun() { ++callbacksRunning; }
CallbackRun::~CallbackRun() { --callbacksRunning; }

void FreeObject(AudioRecord* object) {
  // An object freed while any callback runs waits for FreeRetiredObjects.
  if (callbacksRunning != 0) {
    RetiredObjects().push_back(object);
    return;
  }
  delete object;
}

void FreeRetiredObjects() {
  if (callbacksRunning != 0) return;
  // std::exchange empties the list before the deletes run.
  for (AudioRecord* object : std::exchange(RetiredObjects(), {})) delete object;
}

}  // namespace vorlak::audio

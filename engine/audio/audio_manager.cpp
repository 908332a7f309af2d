// Starting and stopping the audio manager, and activating its objects with
// the application.
#include <utility>

#include "audio/audio_object.h"
#include "audio/audio_state.h"
#include "audio/decode/wave_decoder.h"
#include "audio/device_choice.h"
#include "audio/sound_devices.h"
#include "config/config.h"
#include "os/threads/os_threads.h"

using namespace vorlak::audio;

namespace {

// Waiting longer than this for one object while going to the background
// leaves that object running.
constexpr std::int32_t kDeactivateWaitMs = 3000;
// The device layer's code for a device in use.
constexpr std::uint16_t kDeviceInUse = 4;

// configGetBool leaves value unchanged when it finds nothing usable, so the default stands.
bool ReadFlag(const char* key, bool defaultValue) {
  std::uint16_t value = defaultValue ? 1 : 0;  // kept when the key is missing or not a boolean
  configGetBool(nullptr, "Audio", key, &value);
  return value != 0;
}

// Maps a device-layer start code to an audio error: in use, or any other start failure.
AudioErr StartFailure(std::uint16_t code) { return code == kDeviceInUse ? kAudioErrDeviceInUse : kAudioErrNoStart; }

// The devices are started only for the first user, and the count rises only on success. A failing
// MIDI map stops the mixer again, so a failed start leaves nothing running.
AudioErr StartSoundDevices(bool withMidi) {
  SoundDevices& devices = CurrentSoundDevices();
  if (DeviceUseCount() == 0) {
    if (const std::uint16_t code = devices.StartMixer()) return StartFailure(code);
    if (withMidi) {
      if (const std::uint16_t code = devices.StartMidiMap()) {
        devices.StopMixer();
        return StartFailure(code);
      }
    }
  }
  ++DeviceUseCount();
  return 0;
}

void StopSoundDevices(bool withMidi) {
  // Stops the devices only when the last user leaves; a count already at 0 is left alone.
  if (DeviceUseCount() == 0 || --DeviceUseCount() != 0) return;
  SoundDevices& devices = CurrentSoundDevices();
  devices.StopMixer();
  if (withMidi) devices.StopMidiMap();
}

void OpenCachedMidiMap() {
  AudioState& state = State();
  // Opened only when caching was asked for and no map is held yet, so repeated activations open it
  // once.
  if (state.cacheDefaultMidiMap && state.cachedMidiMap == nullptr) {
    state.cachedMidiMap = CurrentSoundDevices().OpenCachedMidiMap(state.defaultMidiDevice);
  }
}

void CloseCachedMidiMap() {
  AudioState& state = State();
  // The field is cleared before the map is closed, so a second call does nothing.
  if (state.cachedMidiMap != nullptr) CurrentSoundDevices().CloseMidiMap(std::exchange(state.cachedMidiMap, nullptr));
}

void RecordDecoderError(AudioErr error) { SetError(error); }

// Counts a pass of audioSetActive, so that a nested call leaves at once.
class ActivationPass {
 public:
  ActivationPass() { ++State().reentryCount; }
  ~ActivationPass() { --State().reentryCount; }
  ActivationPass(const ActivationPass&) = delete;
  ActivationPass& operator=(const ActivationPass&) = delete;
};

AudioErr ActivateAll() {
  OpenCachedMidiMap();
  // Goes newest first and stops at the first lock or activation failure, leaving later objects
  // inactive. The caller then deactivates everything.
  for (AudioRecord* object = State().objects; object != nullptr; object = object->next) {
    if (const AudioErr error = object->Lock(-1)) return error;
    const AudioErr error = object->SetActive(true);
    object->Unlock();
    if (error != 0) return error;
  }
  return 0;
}

void DeactivateAll() {
  AudioRecord* object = State().objects;
  while (object != nullptr) {
    // A timeout or any other lock failure skips the object and leaves it as it was.
    const AudioErr locked = object->Lock(kDeactivateWaitMs);
    if (locked == kThreadErrObjectDeleted) {
      // The list changed while we waited: go through it again.
      object = State().objects;
      continue;
    }
    if (locked == 0) {
      object->SetActive(false);
      object->Unlock();
    }
    object = object->next;
  }
  // Runs after every object, matching the log's final FreeIdleMixerDevices.
  CloseCachedMidiMap();
  CurrentSoundDevices().FreeIdleMixerDevices();
}

}  // namespace

AudioErr audioInit() {
  AudioState& state = State();
  // Starting again would lose the objects of the running manager.
  if (state.initialised) return SetError(0);
  // A fresh start begins from a default state.
  state = AudioState{};
  state.midiEnabled = ReadFlag("fEnableMidi", true);
  state.translateWaveRate = ReadFlag("fTranslateWaveRateOnError", false);
  // A device failure returns before the manager is marked initialised.
  if (const AudioErr error = StartSoundDevices(state.midiEnabled)) return SetError(error);

  const DeviceCalls& calls = SystemDeviceCalls();
  if (state.midiEnabled) {
    // The default MIDI device and the cached map exist only when MIDI is enabled.
    state.defaultMidiDevice = ChooseDefaultMidiDevice(calls);
    state.cacheDefaultMidiMap = ReadFlag("fCacheDefaultMidiDevice", false);
    OpenCachedMidiMap();
  }
  state.defaultWaveDevice = ChooseDefaultWaveDevice(calls);

  // Without them not even plain samples could be played: better to say so now.
  audioSetDecoderErrorSink(&RecordDecoderError);
  if (const AudioErr error = audioRegisterBuiltinDecoders()) {
    // Undoes the earlier steps in reverse order, so a failed start leaves no sink, no cached map
    // and no device use.
    audioUnregisterAllDecoders();
    audioSetDecoderErrorSink(nullptr);
    CloseCachedMidiMap();
    StopSoundDevices(state.midiEnabled);
    return SetError(error);
  }

  state.initialised = true;
  // The manager starts in the foreground.
  state.active = true;
  return SetError(0);
}

void audioTerm() {
  AudioState& state = State();
  if (!state.initialised) return;
  AudioRecord* object = state.objects;
  while (object != nullptr) {
    // The next object is read first, because the dispose unlinks this one.
    AudioRecord* const next = object->next;
    object->Stop();
    // audioDispose refuses open objects, so the object is closed first.
    if (object->open) object->Close();
    audioDispose(object->registration.handle());
    object = next;
  }
  FreeRetiredObjects();
  CloseCachedMidiMap();
  audioUnregisterAllDecoders();
  audioSetDecoderErrorSink(nullptr);
  state.initialised = false;
  // Stopped with the same MIDI flag it was started with.
  StopSoundDevices(state.midiEnabled);
}

AudioErr audioSetActive(int flag) {
  AudioState& state = State();
  const bool activate = flag != 0;
  // Not initialised, nested inside a pass, or already in the requested state: nothing happens and
  // 0 is recorded.
  if (!state.initialised || state.reentryCount != 0 || state.active == activate) return SetError(0);
  ActivationPass pass;
  if (activate) {
    // On failure everything goes back to the background, including objects that already came back.
    // The manager stays inactive, so a later call tries the whole pass again.
    if (const AudioErr error = ActivateAll()) {
      DeactivateAll();
      state.active = false;
      return SetError(error);
    }
    state.active = true;
    return SetError(0);
  }
  DeactivateAll();
  state.active = false;
  return SetError(0);
}

std::uint16_t audioGetDefaultWaveDevice() { return State().defaultWaveDevice; }

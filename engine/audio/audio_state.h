// State of the audio manager shared by its source files. The manager runs
// on the main thread and its cooperative threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "audio/audio.h"

class AudioRecord;

namespace vorlak::audio {

inline constexpr std::uint16_t kUndecidedDevice = 0xFFFF;

struct AudioState {
  bool initialised = false;
  bool active = false;
  std::int32_t reentryCount = 0;  // guards audioSetActive against nested calls
  bool midiEnabled = false;
  bool translateWaveRate = false;
  std::uint16_t defaultMidiDevice = 0;
  bool cacheDefaultMidiMap = false;
  void* cachedMidiMap = nullptr;
  std::uint16_t defaultWaveDevice = kUndecidedDevice;
  AudioRecord* objects = nullptr;  // newest first
};

AudioState& State();

// The sound devices' use count: they start at the first audioInit and stop
// at the last audioTerm.
std::int32_t& DeviceUseCount();

AudioErr SetError(AudioErr error);
AudioErr LastError();

// Gives a new object its handle and puts it at the head of the list with the
// manager's active flag; null, leaving it unlisted, without memory for the
// handle.
AOBJ AdoptObject(AudioRecord* object);
// Takes it off the list; its handle is refused from now on.
void UnlinkObject(AudioRecord* object);
// The listed object the handle names, or null.
AudioRecord* FindObject(AOBJ handle);

// Counts the callbacks running: an object disposed from inside one is freed
// only once they have all returned, because the queue that runs them still
// reads the object's callback lock afterwards.
class CallbackRun {
 public:
  CallbackRun();
  ~CallbackRun();
  CallbackRun(const CallbackRun&) = delete;
  CallbackRun& operator=(const CallbackRun&) = delete;
};
// Frees a disposed object now, or once no callback runs.
void FreeObject(AudioRecord* object);
// Frees what waited for the callbacks, when none runs.
void FreeRetiredObjects();

}  // namespace vorlak::audio

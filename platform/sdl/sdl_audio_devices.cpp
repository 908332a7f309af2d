#include <SDL.h>

#include "sdl/sdl_audio.h"

namespace platform::audio {
namespace {

// Holds SDL's audio subsystem for as long as the list is being read.
class AudioSubsystem {
 public:
  AudioSubsystem() : started_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~AudioSubsystem() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;

  bool started() const { return started_; }

 private:
  bool started_;
};

}  // namespace

std::vector<std::string> SdlAudioOutputNames() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  AudioSubsystem audio;
  if (!audio.started()) return {};
  const int count = SDL_GetNumAudioDevices(0);
  // SDL cannot list this system's outputs but can still open its default one.
  if (count < 0) return {"Default Output"};
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    names.emplace_back(name != nullptr && *name != '\0' ? name : "Sound Output " + std::to_string(i + 1));
  }
  return names;
}

}  // namespace platform::audio

// The desktop's output: one SDL audio device, opened at the first use and
// kept for the rest of the run. SDL converts our 16-bit stereo mix to
// whatever the device takes.
#include <SDL.h>

#include <mutex>

#include "audio/audio_output.h"
#include "platform/lock_order.h"
#include "sdl/sdl_audio.h"

namespace platform::audio {
namespace {

constexpr int kWantedRate = 44100;
constexpr Uint16 kWantedFrames = 1024;

class SdlOutput final : public AudioOutput {
 public:
  // False when no device opens; the object is then dropped.
  bool Open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kWantedFrames;
    wanted.callback = &SdlOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to the device's own format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    rate_ = static_cast<std::uint32_t>(obtained.freq);
    chunk_ = obtained.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  std::uint32_t Rate() const override { return rate_; }
  std::uint32_t ChunkFrames() const override { return chunk_; }

 private:
  static void SDLCALL Fill(void* self, Uint8* stream, int bytes) {
    static_cast<SdlOutput*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::uint32_t>(bytes) / (2 * sizeof(std::int16_t)));
  }

  SDL_AudioDeviceID device_ = 0;
  std::uint32_t rate_ = kWantedRate;
  std::uint32_t chunk_ = kWantedFrames;
};

}  // namespace

AudioOutput* SdlAudioOutput() {
  static RankedMutex mutex{LockRank::kSdlAudioOpen};
  // Never closed: SDL's thread may be mixing while the program exits.
  static SdlOutput* output = nullptr;
  std::lock_guard lock(mutex);
  if (output == nullptr) {
    auto* made = new SdlOutput;
    if (made->Open()) {
      output = made;
    } else {
      delete made;
    }
  }
  return output;
}

}  // namespace platform::audio

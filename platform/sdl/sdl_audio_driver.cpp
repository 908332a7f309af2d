// The SDL sound driver's table: the desktop's outputs, all played on one
// SDL audio device.
#include "audio/audio_driver.h"
#include "sdl/sdl_audio.h"

namespace platform::audio {
namespace {

constexpr AudioDriver kSdlAudioDriver{
    .version = kAudioDriverVersion,
    .name = "sdl",
    .outputNames = SdlAudioOutputNames,
    .openOutput = SdlAudioOutput,
};

}  // namespace

const AudioDriver& SdlAudioDriver() { return kSdlAudioDriver; }

}  // namespace platform::audio

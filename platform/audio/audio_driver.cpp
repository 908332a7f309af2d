/*
 * Defines the null sound driver, which lists no outputs and plays on the null output. It picks the
 * driver in use once: the SDL table completed from the null one, or the null table itself when
 * completion refuses the SDL version.
 */
#include "audio/audio_driver.h"

#include "common/driver_table.h"
#include "common/trace.h"

namespace platform::audio {
namespace {

std::vector<std::string> NoOutputNames() { return {}; }

AudioOutput* PlayOnNullOutput() { return &NullAudioOutput(); }

constexpr AudioDriver kNullAudioDriver{
    .version = kAudioDriverVersion,
    .name = "null",
    .outputNames = NoOutputNames,
    .openOutput = PlayOnNullOutput,
};

}  // namespace

bool CompleteAudioDriver(AudioDriver& driver) {
  return CompleteDriverTable(driver, NullAudioDriver(), kAudioDriverVersion, kAudioDriverCalls);
}

const AudioDriver& ActiveAudioDriver() {
  // The lambda runs once, and the completed copy is a function static, so the returned pointer
  // stays valid for the program's life.
  static const AudioDriver* const active = []() -> const AudioDriver* {
    static AudioDriver completed = SdlAudioDriver();
    if (CompleteAudioDriver(completed)) return &completed;
    VELMOR_TRACE_AT(trace::kAudio, "the sdl audio driver is of another version; the null driver stands in");
    return &NullAudioDriver();
  }();
  return *active;
}

const AudioDriver& NullAudioDriver() { return kNullAudioDriver; }

}  // namespace platform::audio

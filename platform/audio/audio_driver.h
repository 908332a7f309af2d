// One sound backend, as a table of calls, one table per backend: the SDL
// driver (platform/sdl/) and the null driver. The wave devices ask the
// driver in use for the names of its outputs and for the output its devices
// play on. A driver fills the calls it supports and leaves the rest null;
// the generic layer fills those with the null driver's (CompleteAudioDriver,
// through common/driver_table.h) and uses no driver built against another
// version of the table. This header carries no SDL types.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "audio/audio_output.h"

namespace platform::audio {

// The layout of AudioDriver; a driver says which it was built against.
inline constexpr int kAudioDriverVersion = 1;

struct AudioDriver {
  int version = 0;  // kAudioDriverVersion
  const char* name = nullptr;
  // The names of the driver's sound outputs, in its order; empty when it
  // has none or its sound system cannot start.
  std::vector<std::string> (*outputNames)() = nullptr;
  // The output every one of the driver's devices plays on, opened at the
  // first call and kept; null when none opens (a later call tries again).
  AudioOutput* (*openOutput)() = nullptr;
};

// Every call of the table, for CompleteAudioDriver.
inline constexpr std::tuple kAudioDriverCalls{&AudioDriver::outputNames, &AudioDriver::openOutput};

// Fills every call the driver leaves null with the null driver's; false,
// filling nothing, for a driver of another version.
bool CompleteAudioDriver(AudioDriver& driver);

// The driver in use, complete: the SDL driver, or the null driver when the
// SDL driver's table is of another version.
const AudioDriver& ActiveAudioDriver();

// The drivers there are. The null one has no outputs of its own and plays
// on the null output.
const AudioDriver& NullAudioDriver();
const AudioDriver& SdlAudioDriver();

}  // namespace platform::audio

// The table of wave-output calls the movie layer hands the movie library
// when movie sound goes through the engine's mixer.
#pragma once

#include "cincore/wave_out_calls.h"

namespace vorlak::movie {

const CinWaveOutCalls& AudioProxyCalls();

}  // namespace vorlak::movie

// Playing the sound media a fuzz target has loaded, as a movie's task
// plays them: forward, backward and at other rates, a few steps each, into
// the layer's null output on the manual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "movie/movie_record.h"
#include "sound/sound_source.h"

namespace fuzz_support {

// The layer's null sound output and its manual clock, taken once for the
// process; every playing the fuzz targets do runs on them.
void TakeNullOutputs();

// The input's bytes as a medium reads them.
std::unique_ptr<cincore::SoundSource> InputSoundSource(std::span<const std::uint8_t> input);

// A movie with no media yet, lasting that long at that time scale.
std::unique_ptr<cincore::MovieRecord> NewPlayingMovie(std::int32_t timeScale, std::int32_t duration);

// The movie's sound media played both ways from the middle, then from the
// start and the end.
void PlaySoundBothWays(cincore::MovieRecord& movie);

}  // namespace fuzz_support

// The movie, track, media, time-value and scheduler routines behind their
// selectors.
#pragma once

#include <array>
#include <cstdint>

#include "selector_routines.h"

namespace cincore {

// Puts every movie routine into the selector table.
void InstallMovieSelectors(std::array<SelectorRoutine, kCoreSelectorCount>& table);

}  // namespace cincore

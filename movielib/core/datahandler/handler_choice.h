// Which data handler reads a file: every "dhlr" component of the subtype is
// opened in the registry's order and asked about the data reference; of
// those that can do every requested thing, the best score wins, and on
// equal scores the later one.
#pragma once

#include <cstdint>

#include "cincore/data_handler_calls.h"

namespace cincore {

// How well the capabilities C serve the request R, in percent: for each of
// the bits 0x1, 0x8 and 0x40 that R holds, one point when C holds it with
// its companion (0x1 with 0x2, 0x8 with 0x10, 0x40 with 0x10); 0 when R
// holds none of them.
int DataHandlerScore(std::uint32_t capabilities, std::uint32_t requested);

// The chosen component, or 0 when none qualified. dataRef 0: a file handle
// will be given.
ComponentId ChooseDataHandler(BlockHandle dataRef, FourCharCode subtype, std::uint32_t requested);

}  // namespace cincore

// The palette selectors: palette entries a client keeps out of colour
// matching, and palette tracking on or off for a client.
#pragma once

#include <cstdint>

namespace cincore {

std::int32_t SetPaletteEntryReservedRoutine(void* args);
std::int32_t SetPaletteTrackingRoutine(void* args);

}  // namespace cincore

/*
 * Selector routines that unpack a client's argument record and pass one palette entry's reserved
 * flags, or palette tracking on or off, to the imaging layer. Both return 0, and a null record
 * does nothing.
 */
#include "palette_selectors.h"

#include "cincore/core_calls.h"
#include "imaging/palette_tracking.h"

namespace cincore {

std::int32_t SetPaletteEntryReservedRoutine(void* args) {
  const auto* record = static_cast<const CinPaletteEntryArgs*>(args);
  if (record != nullptr) movielib::imaging::SetPaletteEntryReserved(record->index, record->flags);
  return 0;
}

std::int32_t SetPaletteTrackingRoutine(void* args) {
  const auto* record = static_cast<const CinPaletteTrackingArgs*>(args);
  if (record != nullptr) movielib::imaging::SetPaletteTracking(record->on != 0);
  return 0;
}

}  // namespace cincore

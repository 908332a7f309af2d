// Palettes on a 256-colour palette screen: the shared palette of the
// component's resources, and a palette made from a controller's movie,
// realized in the bar's top-level window while it is the active one.
#pragma once

#include "controller_state.h"
#include "controller_table.h"

namespace cinbar {

// Makes the shared palette once per process when the screen is a palette
// device of 256 entries (none otherwise).
void MakeSharedPalette(HMODULE module);
// Deletes it.
void DeleteSharedPalette();
HPALETTE SharedPalette();

// The movie's palette for the controller's entry, realized when its window
// is active; the shared one when the movie has none.
void UpdateMoviePalette(ControllerState& state);
// Realizes again every palette of the calling thread's controllers.
void RealizeMoviePalettes();
// Unrealizes the entry's palette, deletes it unless it is the shared one.
void ReleaseEntryPalette(TableEntry& entry);
// Whether the controller's entry has a palette in use.
bool HasMoviePalette(const ControllerState& state);

}  // namespace cinbar

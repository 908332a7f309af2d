// Font files kept beside the engine's settings, added for the program's
// use while the graphics manager runs.
#pragma once

namespace vorlak::gfx {

// Adds every .TTF and .FON file of the engine's system directory; windows
// are told when any was added. Files that cannot be added are passed over.
void LoadFontFiles();
// Takes back every file added; windows are told when there was one.
void RemoveFontFiles();

}  // namespace vorlak::gfx

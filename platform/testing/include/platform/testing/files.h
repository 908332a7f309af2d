// Test interface: files, the volume table and discs.
#pragma once

#include <cstdint>
#include <string>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// Reads the volume table from this INI file in place of "volumes.ini" beside
// the program ("" goes back to that); the current directories start afresh.
void UseVolumeTable(const std::string& iniPath);
// Files the program creates or changes in programFolder land in overlayFolder;
// "" for both restores the program's folder and $XDG_DATA_HOME/velmor.
void UseFileOverlay(const std::string& programFolder, const std::string& overlayFolder);
// Puts the disc in folder (its label and serial) into a CD-ROM drive, in
// place of what was there; an empty folder leaves the drive empty. The
// windows get the removal and arrival notices. False when the letter names
// no CD-ROM drive or its medium is locked.
bool ChangeDisc(char letter, const std::string& folder, const std::string& label, std::uint32_t serial);

#pragma GCC visibility pop
}  // namespace platform::test_hooks

// The drives the program sees: each letter names a folder of this machine.
//
// The table is read once, on first use, from "volumes.ini" beside the
// program (tests name another file). One section per drive:
//
//   [C]
//   Folder=/                  ; relative folders start at the INI's folder
//   Label=VELMOR
//   Serial=1A2B-3C4D          ; hexadecimal, the dash is optional
//   Kind=fixed                ; fixed, cdrom or ramdisk
//
//   [D]
//   Kind=cdrom
//   Folder=discs/disc1        ; the disc in the drive; leave out for none
//   Label=VELMOR_1
//
// Without the file, C: is a fixed drive on "/", so that the program's own
// Linux paths (its module file name, the temporary folder) are also valid
// paths on C:. A table that leaves "/" out should still cover those folders.
//
// A CD-ROM drive holds a "disc": a folder whose label and serial the table
// carries. Changing the disc raises the device-change notices a real drive
// raises; a locked medium cannot be changed or ejected.
//
// The player changes a disc by editing the file while the program runs:
// a CD-ROM drive whose Folder, Label or Serial the file now gives
// differently had its disc taken out and the new one put in (an empty
// Folder leaves it empty). Other edits wait for the next start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/kernel.h"

namespace platform::kernel {

enum class DriveKind { Fixed, CdRom, RamDisk };

// What is in a drive. An empty folder means no medium.
struct Medium {
  std::string folder;
  std::string label;
  DWORD serial = 0;
};

struct Drive {
  char letter = 'C';  // upper case
  DriveKind kind = DriveKind::Fixed;
  Medium medium;
  int lockCount = 0;
};

std::optional<Drive> FindDrive(char letter);
std::vector<Drive> AllDrives();
// Bit 0 = A, as GetLogicalDrives reports.
DWORD DriveMask();
// Changes whenever the table is replaced, so that state derived from it
// (the current directories) can start afresh.
unsigned VolumeTableGeneration();

// Parses an INI text as described above; baseFolder resolves relative folders.
std::vector<Drive> ParseVolumeTable(const std::string& text, const std::string& baseFolder);
// Reads the table from the file ("" for "volumes.ini" beside the program).
void LoadVolumeTable(const std::string& iniPath);

enum class MediumChange { Done, NoSuchDrive, NotRemovable, Locked, Empty, NotLocked };
// Puts a medium into a removable drive (an empty folder takes it out) and
// posts the removal and arrival notices.
MediumChange ChangeMedium(char letter, const Medium& medium);
// Lock (+1) or unlock (-1) the medium; the resulting lock count in count.
MediumChange LockMedium(char letter, bool lock, int& count);

// Looks whether the table's file was edited (at most every half second
// unless now) and changes the discs its edits name. A locked drive keeps
// its disc, as a real drive's button does nothing then.
void NoticeVolumeTableEdits(bool now = false);

}  // namespace platform::kernel

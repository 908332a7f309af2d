// What the player is asked and told around saving: the offer to save a
// changed game, the messages of a failed save, and the whole-file copy.
#pragma once

#include <cstdint>

#include "file/file.h"

namespace game {

// Offers to save the changes (Yes, No, and with ask 1 Cancel): into the
// game's file when it has one, else into a file the player chooses.
// kSaveCancelled for Cancel, for a closed dialog, for a declined replace
// and after a failed save (the player was told); kSaveDeclined for No;
// kSaveDone once saved.
std::int16_t OfferToSaveChanges(const FileSpec* gameFile, std::int16_t ask);

// The message of a save status (locked, volume full, any other failure).
void ReportSaveError(std::int32_t status);

// Copies the source file whole over the destination; 0 or the file
// manager's error (kGameErrNoMemory when the copy buffer cannot be had).
std::uint16_t CopyFileSpec(const FileSpec& destination, const FileSpec& source);

}  // namespace game

// The program's own files that the program removed (deleted, or renamed
// away) from its overlaid folder, and the copies its renames made. The
// folder itself is never changed: the overlay keeps lists of them, in files
// of its own whose names no Windows path can spell.
#pragma once

#include <string>

#include "kernel/files/file_overlay.h"

namespace platform::kernel {

// The list's name in the overlay folder.
inline constexpr char kRemovalListName[] = ":removed";

// Whether the object at the host path in the program's folder, or a folder
// it lies in, was removed.
bool IsRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath);
// Adds it to the list; false with errno set when the list cannot be written.
bool NoteRemovedOriginal(const OverlayFolders& overlay, const std::string& originalPath);

// A rename of one of the folder's own files copies it into the overlay under
// its new name and hides the original. The overlay remembers the copy, by
// its size and change time, so that renaming it back unchanged gives the
// name back to the folder's own file: the file as installed now, which an
// update or another build in the folder may have replaced since (the game
// renames its movie controller away at every end and back at every start).
inline constexpr char kRenameListName[] = ":renamed";
// Remembers the copy just made; false with errno set when the list cannot
// be written (the rename stands, only the way back is a plain rename).
bool NoteRenameCopy(const OverlayFolders& overlay, const std::string& originalPath, const std::string& copyPath);

enum class TakeBack { kNotACopy, kTakenBack, kFailed };
// When copyPath holds, unchanged, the copy that renaming originalPath made
// and the original is still in the folder: shows the original again and
// deletes the copy. kFailed (errno set) when a step failed; the original
// may then show again beside the copy, but nothing is lost.
TakeBack TakeBackRenameCopy(const OverlayFolders& overlay, const std::string& copyPath, const std::string& originalPath);

}  // namespace platform::kernel

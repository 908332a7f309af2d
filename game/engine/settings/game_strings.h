// Every text the game shows comes from one settings file (velmor.ini in the
// program folder, named once by the game controller), by section and key.
#pragma once

#include "file/file.h"
#include "os/text/tstring.h"

namespace game {

// The game-strings file becomes the file of that name in the program folder.
void SetGameStringsFile(const char* name);
// The game-strings file becomes that file.
void SetGameStringsFile(const FileSpec& file);
// Forgets it (the program's end; tests).
void ClearGameStringsFile();
// The text with its escapes applied; empty when missing or when no
// game-strings file is set.
tString GetGameString(const tString& section, const tString& key);

}  // namespace game

// While the game runs, the movie library's settings ("CVW.INI" in the
// Windows directory) must not ask for its optimised drawing paths: the game
// sets [Video 32] Optimize to a single blank unless it says "Hardware", and
// puts the old value back at its end. Its record in the player's file
// ([CVW INI Info] Status and SavedValue) lets the next start see a run that
// ended without putting it back: that start restores the value and turns
// the fix-up off for good. The movie controller component carries its
// working name "CINBAR.cvc" only while the game runs.
//
// Every failure on the way is silent: the game starts in any case.
#pragma once

#include "file/file.h"
#include "settings/ini_file.h"

namespace game {

inline constexpr char kMovieSettingsFile[] = "CVW.ini";
inline constexpr char kMovieSettingsBackup[] = "CVW.bak";
inline constexpr char kRunningComponentName[] = "CINBAR.cvc";
inline constexpr char kIdleComponentName[] = "HW_CINBAR.cv";

class MovieSettingsFixUp {
 public:
  // The player's choices file, the folder holding the movie library's
  // settings and the program folder (where the component file lies).
  MovieSettingsFixUp(const AIniFile& userFile, const FileSpec& windowsFolder, const FileSpec& programFolder);

  // The start steps.
  void Fix(bool backupAllowed);
  // The end steps.
  void Restore();

 private:
  // The settings file's path; empty when it cannot be named.
  FileSpec SettingsPath() const;

  AIniFile userFile_;
  FileSpec windowsFolder_;
  FileSpec programFolder_;
};

// The system's Windows directory (the layer's per-user one); empty when it
// cannot be named.
FileSpec WindowsDirectory();
// A byte copy of the settings file into the backup; true only when every
// step worked.
bool BackupMovieSettings(const FileSpec& settings, const FileSpec& backup);
// Renames a file of the folder when it exists; errors are ignored.
void RenameComponentFile(const FileSpec& folder, const char* oldName, const char* newName);

}  // namespace game

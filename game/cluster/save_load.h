// Saved games: one resource archive holding the program version (VERS 1),
// the variables (VARS 1 and NAME 1) and the zip list (ZIPS 1). A save is
// written whole beside the file and only then put in its place, so a
// failed or interrupted save never costs the last good game. A load reads
// and checks every part before anything of the running game changes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cluster/zip_list.h"
#include "file/file.h"
#include "state/state_mgr.h"

namespace game {

// Variable records are only understood in saved games of this version.
inline constexpr std::uint32_t kVarsRecordVersion = 0x00010000;

// "a.b.c" as (a << 16) + (b mod 256) * 256 + (c mod 256), a taken as 16
// bits. Missing parts count as 0; text past 15 characters is ignored; no
// first part gives 0.
std::uint32_t ParseProgramVersion(const char* text);

// The program's version: [GeneralStrings] Version of the game's settings.
std::uint32_t GameProgramVersion();

// What a saved game holds once read and checked.
struct SavedGame {
  std::unique_ptr<AStateMgr> state;
  std::vector<ZipEntry> zips;
};

class SaveLoad {
 public:
  enum Status : std::int32_t { kStatusNone = 0, kStatusLocked = 1, kStatusVolumeFull = 2, kStatusWriteFailed = 3 };
  enum class LoadResult { kLoaded, kFailed, kWrongVersion };
  // Save's answers.
  enum SaveResult : int { kSaved = 0, kSaveFailed = 1, kReplaceDeclined = 2 };

  // With the program's own version.
  SaveLoad() : programVersion_(GameProgramVersion()) {}
  explicit SaveLoad(std::uint32_t programVersion) : programVersion_(programVersion) {}

  // Saves the running game: the cluster's variables and the controller's
  // zip list. With ask 1 the player is first asked whether an existing
  // file may be replaced: kReplaceDeclined when not (nothing written).
  int Save(const FileSpec& file, std::int16_t ask);
  // Makes the saved game the running game: its variables and zip list, its
  // stack, and (posted to the parser) its card; then the controller
  // follows its menu variables. 0 loaded; 1 not: the player was told when
  // the file is of another version, and the running game is as it was
  // (its stack and card opened again when the new stack could not be).
  // On the main thread, outside the parser's lists.
  int Load(const FileSpec& file);
  // The replace prompt's answer (IDYES or IDNO).
  static int AskReplaceFile();

  // 0 saved; 1 failed, the reason in GetStatus. The file is replaced only
  // by a complete new saved game; after a failure it is as it was.
  int Save(const FileSpec& file, const AStateMgr& state, const ZipList& zips);
  // Reads the whole file into *game. kWrongVersion when its version is not
  // the program's; kFailed for every other fault. *game is only filled on
  // kLoaded.
  LoadResult Read(const FileSpec& file, SavedGame* game);

  std::int32_t GetStatus() const { return status_; }
  std::uint32_t FileVersion() const { return fileVersion_; }

 private:
  std::uint32_t programVersion_;
  std::uint32_t fileVersion_ = 0;
  std::int32_t status_ = kStatusNone;
};

}  // namespace game

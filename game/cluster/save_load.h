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

// What a saved game holds once read and checked.
struct SavedGame {
  std::unique_ptr<AStateMgr> state;
  std::vector<ZipEntry> zips;
};

class SaveLoad {
 public:
  enum Status : std::int32_t { kStatusNone = 0, kStatusLocked = 1, kStatusVolumeFull = 2, kStatusWriteFailed = 3 };
  enum class LoadResult { kLoaded, kFailed, kWrongVersion };

  explicit SaveLoad(std::uint32_t programVersion) : programVersion_(programVersion) {}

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

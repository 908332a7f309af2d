#include "settings/game_strings.h"

#include <string>

#include "settings/ini_file.h"

namespace game {
namespace {

// Kept as a native path: a FileSpec would outlive the file manager that
// made it when the program ends.
std::string& StringsPath() {
  static std::string path;
  return path;
}

}  // namespace

void SetGameStringsFile(const char* name) {
  FileSpec folder;
  if (fileGetAppDirectory(&folder) != 0) {
    StringsPath().clear();
    return;
  }
  SetGameStringsFile(FileSpec(folder, name));
}

void SetGameStringsFile(const FileSpec& file) {
  StringsPath().clear();
  char path[kFilePathBufferSize];
  if (!file.IsEmpty() && file.GetFullPath(path, sizeof path) == 0) StringsPath() = path;
}

void ClearGameStringsFile() { StringsPath().clear(); }

tString GetGameString(const tString& section, const tString& key) {
  if (StringsPath().empty()) return tString();
  AIniFile file;
  // A strings file that cannot be found or made answers every text empty.
  if (file.SetPath(FileSpec(StringsPath().c_str())) != 0) return tString();
  return file.GetString(section, key);
}

}  // namespace game

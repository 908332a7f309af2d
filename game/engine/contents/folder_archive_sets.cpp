/*
 * Opens and closes named sets of archives listed in a contents file. OpenSet reads File_0, File_1,
 * ... for the set until an entry is missing or empty, opens each one relative to the folder, and
 * records the set only when every archive opened. open_ maps each open set name to its archives,
 * which CloseSet or the destructor close.
 */
#include "contents/folder_archive_sets.h"

#include <string>

#include "config/config.h"
#include "report/game_report.h"

namespace game {
namespace {

void CloseAll(const std::vector<ResArchive>& archives) {
  for (ResArchive archive : archives) resCloseArchive(archive, 0, 1);
}

}  // namespace

FolderArchiveSets::FolderArchiveSets(const FileSpec& folder, const char* contentsFile)
    : folder_(folder), contents_(folder, contentsFile) {}

FolderArchiveSets::~FolderArchiveSets() {
  for (const auto& [name, archives] : open_) CloseAll(archives);
}

std::int16_t FolderArchiveSets::OpenSet(const char* name) {
  if (name == nullptr) return kUnknownSet;
  // A set already open is refused, so its archives are never opened twice.
  if (open_.count(name) != 0) return kAlreadyOpen;
  std::vector<ResArchive> archives;
  for (int n = 0;; ++n) {
    const std::string key = "File_" + std::to_string(n);
    char path[kFilePathBufferSize] = "";
    const ConfigErr read = configGetString(&contents_, name, key.c_str(), path, sizeof path, nullptr);
    // A missing key or an empty value ends the list, so entries after a gap are never read.
    if (read == kConfigErrNoEntry || (read == 0 && path[0] == '\0')) break;
    if (read != 0) {
      // A path too long for its room (or an unreadable contents file) must
      // not open the set without that archive, as if the list ended there.
      const std::string message = std::string(key) + " of set " + name + " could not be read";
      ReportError("FolderArchiveSets::OpenSet", read, message.c_str());
      CloseAll(archives);
      return kArchiveNotOpened;
    }
    const ResArchive archive = resOpenArchive(FileSpec(folder_, path), 1);
    if (archive == 0) {
      const std::string message = std::string("archive ") + path + " of set " + name + " did not open";
      ReportError("FolderArchiveSets::OpenSet", resGetError(), message.c_str());
      CloseAll(archives);
      return kArchiveNotOpened;
    }
    archives.push_back(archive);
  }
  // With no File_0 at all the name counts as unknown and nothing is recorded.
  if (archives.empty()) return kUnknownSet;
  open_.emplace(name, std::move(archives));
  return 0;
}

std::int16_t FolderArchiveSets::CloseSet(const char* name) {
  if (name == nullptr) return 0;
  const auto found = open_.find(name);
  // A null name or a set that is not open still returns 0.
  if (found == open_.end()) return 0;
  CloseAll(found->second);
  open_.erase(found);
  return 0;
}

}  // namespace game

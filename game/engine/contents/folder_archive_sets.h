// Archive sets whose files all lie in one folder: the contents file lists,
// per set name, its archive files as [set] File_0, File_1, ... (numbered
// without gaps), relative to the folder. Each set's archives are opened
// read-only and closed with the set, or when this object goes away.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "contents/archive_sets.h"
#include "file/file.h"
#include "res/res.h"

namespace game {

class FolderArchiveSets : public ArchiveSetOpener {
 public:
  // The contents file's name, in the folder.
  FolderArchiveSets(const FileSpec& folder, const char* contentsFile);
  ~FolderArchiveSets() override;
  FolderArchiveSets(const FolderArchiveSets&) = delete;
  FolderArchiveSets& operator=(const FolderArchiveSets&) = delete;

  static constexpr std::int16_t kUnknownSet = 6;
  static constexpr std::int16_t kArchiveNotOpened = 7;
  static constexpr std::int16_t kAlreadyOpen = 8;

  // kUnknownSet when the contents file lists no File_0 for the name;
  // kArchiveNotOpened (reported, nothing left open) when an archive does
  // not open or an archive's entry cannot be read (a path too long);
  // kAlreadyOpen for a set that is open.
  std::int16_t OpenSet(const char* name) override;
  std::int16_t CloseSet(const char* name) override;

 private:
  FileSpec folder_;
  FileSpec contents_;
  std::map<std::string, std::vector<ResArchive>> open_;
};

}  // namespace game

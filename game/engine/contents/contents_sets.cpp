// Finding a set's files (in the program folder, on a disc in a drive, or on
// the disc the player is asked for) and opening them.
#include <string>

#include "contents/contents.h"
#include "report/game_report.h"

namespace game {
namespace {

std::string FileKey(int n) { return "File_" + std::to_string(n); }

bool Exists(const FileSpec& file) { return !file.IsEmpty() && fileCheckPath(file) == 0; }

}  // namespace

std::unique_ptr<ContentsSet> AContents::OpenSetFiles(const char* name) {
  constexpr char kPlace[] = "AContents::OpenSet";
  std::int32_t discNumber = 0;
  if (contents_.ReadInt(name, "Disc", &discNumber) != 0) throw kNoDiscEntry;
  // A set without its first file, or whose disc no label names, could never
  // be found: asking for its disc again and again would not end.
  if (!contents_.HasString(name, FileKey(0).c_str())) {
    ::game::ReportError(kPlace, kArchiveNotOpened, (std::string("set ") + name + " lists no File_0").c_str());
    throw kArchiveNotOpened;
  }
  const auto disc = static_cast<std::int16_t>(discNumber);
  // The program folder comes first: a set that lies there needs no disc,
  // whatever its entry names.
  const bool discHasLabel = discNumber >= 1 && discNumber <= 0x7FFF && !DiscLabel(disc).empty();
  std::vector<FileSpec> files;
  for (;;) {
    ScanDrives();
    if (FindSetFiles(files, nullptr, name)) return MakeSet(files, name, nullptr);
    if (discHasLabel && IsDiscMounted(disc) != 0) {
      if (ContentsDisc* found = TrackedDisc(disc); found != nullptr && FindSetFiles(files, found, name))
        return MakeSet(files, name, found);
    }
    for (std::size_t i = 0; i < discs_.size(); ++i) {
      ContentsDisc* other = discs_[i].get();
      if (FindSetFiles(files, other, name)) return MakeSet(files, name, other);
    }
    // A disc no label names could never be recognised once inserted.
    if (!discHasLabel) {
      ::game::ReportError(kPlace, kNoDiscEntry, (std::string("set ") + name + ": its disc has no label").c_str());
      throw kNoDiscEntry;
    }
    // The set's disc is in a drive and does not hold the files: asking for
    // it would be answered at once, again and again.
    if (IsDiscMounted(disc) != 0) {
      ::game::ReportError(kPlace, kArchiveNotOpened,
                          (std::string("disc ") + std::to_string(disc) + " lacks files of set " + name).c_str());
      throw kArchiveNotOpened;
    }
    AskForDisc(disc);
  }
}

bool AContents::FindSetFiles(std::vector<FileSpec>& files, const ContentsDisc* disc, const char* name) const {
  files.clear();
  for (int n = 0;; ++n) {
    tString path;
    const ConfigErr read = contents_.ReadString(name, FileKey(n).c_str(), &path);
    if (read == kConfigErrNoEntry) break;
    if (read != 0 || path.GetLength() == 0 || path.GetLength() > kFileMaxPathText) {
      // A path too long for a path must not open the set without that
      // archive, nor send the player looking for a disc that would hold it.
      ::game::ReportError("AContents::OpenSet", read, (FileKey(n) + " of set " + name + " could not be read").c_str());
      throw kArchiveNotOpened;
    }
    FileSpec file(programFolder_, path.GetText());
    if (!Exists(file) && disc != nullptr) file = FileSpec(disc->volume, ("/" + std::string(path.GetText())).c_str());
    if (!Exists(file)) {
      files.clear();
      return false;
    }
    files.push_back(file);
  }
  return !files.empty();
}

std::unique_ptr<ContentsSet> AContents::MakeSet(const std::vector<FileSpec>& files, const char* name,
                                                ContentsDisc* disc) {
  auto set = std::make_unique<ContentsSet>(name, disc);
  for (const FileSpec& file : files) {
    if (!set->AddArchive(file)) {
      char path[kFilePathBufferSize] = "";
      file.GetFullPath(path);
      ::game::ReportError("AContents::OpenSet", resGetError(),
                          (std::string("archive ") + path + " of set " + name + " did not open").c_str());
      return nullptr;
    }
  }
  return set;
}

}  // namespace game

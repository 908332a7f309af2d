#include "cluster/save_load.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "carddata/resource_bytes.h"
#include "platform/byte_fields.h"
#include "report/game_errors.h"
#include "report/game_report.h"
#include "res/res.h"

namespace game {
namespace {

constexpr ResType kVersType = ResTypeFromText("VERS");
constexpr ResType kVarsType = ResTypeFromText("VARS");
constexpr ResType kNameType = ResTypeFromText("NAME");
constexpr ResType kZipsType = ResTypeFromText("ZIPS");
constexpr std::uint16_t kSavedId = 1;
constexpr std::size_t kVersionTextMax = 15;
// The new saved game is written under the file's name with this ending
// and then moved over it in one step.
constexpr const char* kPendingEnding = ".saving";

// An open archive, current while it is used, closed on every path.
class OpenArchive {
 public:
  OpenArchive(const FileSpec& file, int readOnly) : archive_(resOpenArchive(file, readOnly)) {
    if (archive_ != 0) previous_ = resSetCurrentArchive(archive_);
  }
  ~OpenArchive() { Close(); }
  OpenArchive(const OpenArchive&) = delete;
  OpenArchive& operator=(const OpenArchive&) = delete;
  ResArchive get() const { return archive_; }
  ResErr Close() {
    if (archive_ == 0) return 0;
    resSetCurrentArchive(previous_);
    const ResErr error = resCloseArchive(archive_, 0, 1);
    archive_ = 0;
    return error;
  }

 private:
  ResArchive archive_;
  ResArchive previous_ = 0;
};

bool PendingSpec(const FileSpec& file, FileSpec* pending) {
  char path[kFilePathBufferSize] = {};
  if (file.GetFullPath(path, sizeof path) != 0) return false;
  if (std::strlen(path) + std::strlen(kPendingEnding) >= sizeof path) return false;
  *pending = FileSpec((std::string(path) + kPendingEnding).c_str());
  return true;
}

std::uint16_t WriteVersion(std::uint32_t version) {
  std::vector<std::uint8_t> bytes;
  platform::AppendBigEndianU32(bytes, version);
  return AddResourceBytes(kVersType, kSavedId, bytes);
}

std::int32_t StatusOfWriteError(std::uint16_t error) {
  return error == kFileErrDiskFull ? SaveLoad::kStatusVolumeFull : SaveLoad::kStatusWriteFailed;
}

bool Exists(const FileSpec& file) { return fileCheckPath(file) == 0; }

// The new file could not be made beside the old one. Where the folder or
// its medium refuses new files, the old file could not have been removed
// for the new one either: the player hears that it is locked. Otherwise the
// file could not be made (the volume is full, or something stands in the
// new file's way).
std::int32_t StatusOfRefusedCreate(ResErr error, const FileSpec& file, const FileSpec& pending) {
  const bool refused = error == kFileErrAccessDenied || error == kFileErrWriteProtected;
  return refused && Exists(file) && !Exists(pending) ? SaveLoad::kStatusLocked : SaveLoad::kStatusVolumeFull;
}

}  // namespace

std::uint32_t ParseProgramVersion(const char* text) {
  if (text == nullptr) return 0;
  const std::string bounded(text, strnlen(text, kVersionTextMax));
  std::uint32_t parts[3] = {0, 0, 0};
  std::size_t start = 0;
  for (int part = 0; part < 3 && start <= bounded.size(); ++part) {
    const std::size_t dot = bounded.find('.', start);
    const std::string piece = bounded.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part == 0 && piece.empty()) return 0;
    parts[part] = static_cast<std::uint32_t>(std::strtoul(piece.c_str(), nullptr, 10));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return ((parts[0] & 0xFFFFu) << 16) + (parts[1] % 256) * 256 + parts[2] % 256;
}

int SaveLoad::Save(const FileSpec& file, const AStateMgr& state, const ZipList& zips) {
  status_ = kStatusNone;
  FileSpec pending;
  if (!PendingSpec(file, &pending)) {
    status_ = kStatusWriteFailed;
    return 1;
  }
  fileDelete(pending);  // what an interrupted save left
  if (const ResErr created = resCreateArchive(pending); created != 0) {
    status_ = StatusOfRefusedCreate(created, file, pending);
    return 1;
  }
  std::uint16_t error = 0;
  {
    OpenArchive archive(pending, 0);
    if (archive.get() == 0) {
      status_ = kStatusWriteFailed;
    } else {
      error = WriteVersion(programVersion_);
      if (error == 0) error = state.Save();
      if (error == 0) error = zips.Write();
      // The archive's tables are written at the close: a failed close is a
      // failed save.
      const ResErr closed = archive.Close();
      if (error == 0) error = closed;
      if (error != 0) status_ = StatusOfWriteError(error);
    }
  }
  if (status_ == kStatusNone) {
    if (const FileErr replaced = fileReplace(pending, file); replaced != 0)
      status_ = replaced == kFileErrAccessDenied || replaced == kFileErrInUse ? kStatusLocked : kStatusWriteFailed;
  }
  if (status_ != kStatusNone) {
    fileDelete(pending);
    return 1;
  }
  return 0;
}

SaveLoad::LoadResult SaveLoad::Read(const FileSpec& file, SavedGame* game) {
  status_ = kStatusNone;
  fileVersion_ = 0;
  OpenArchive archive(file, 1);
  if (archive.get() == 0) return LoadResult::kFailed;
  // Every part must be in this file: none may be found in another open
  // archive along the chain.
  for (ResType type : {kVersType, kVarsType, kNameType, kZipsType})
    if (resFindById(type, kSavedId, archive.get()) == 0) return LoadResult::kFailed;

  std::vector<std::uint8_t> bytes;
  if (LoadResourceBytes(kVersType, kSavedId, &bytes) != ResourceLookup::kFound || bytes.size() != 4)
    return LoadResult::kFailed;
  fileVersion_ = platform::LoadBigEndianU32(bytes.data());
  if (fileVersion_ != programVersion_) return LoadResult::kWrongVersion;
  if (fileVersion_ != kVarsRecordVersion) {
    ReportError("SaveLoad::ReadStateValues", kGameErrDamaged, "Invalid saved game file format.");
    return LoadResult::kFailed;
  }

  auto state = std::make_unique<AStateMgr>();
  if (const std::uint16_t error = state->Load(); error != 0) {
    ReportError("SaveLoad::ReadStateValues", error, "GetStateMgr()->Load() Error.");
    return LoadResult::kFailed;
  }
  std::vector<ZipEntry> zips;
  if (LoadResourceBytes(kZipsType, kSavedId, &bytes) != ResourceLookup::kFound) return LoadResult::kFailed;
  if (const ReadResult read = DecodeZipsRecord(bytes, &zips); !read) {
    ReportError("SaveLoad::ReadZipList", kGameErrDamaged, ("ZIPS refused: " + read.error()).c_str());
    return LoadResult::kFailed;
  }
  game->state = std::move(state);
  game->zips = std::move(zips);
  return LoadResult::kLoaded;
}

}  // namespace game

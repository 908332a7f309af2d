// The registered volumes: mounting the medium in a drive, unmounting,
// finding by label, and the information callers may read.
#include <cstring>

#include "file/file_state.h"

namespace vorlak::file {

FileVolume* CheckVolume(FileVolume* volume) {
  return State().liveVolumes.Contains(volume) && volume->tag == kVolumeTag ? volume : nullptr;
}

bool IsNetworkPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

std::string VolumeRoot(const FileVolume& volume) {
  if (volume.drive != nullptr) return {static_cast<char>(volume.drive->letter), ':', '\\'};
  return "\\\\" + volume.server + "\\" + volume.share + "\\";
}

FileVolume* RegisterVolume(const MediumInfo& info, DriveEntry* drive, const ShareName* share) {
  FileState& state = State();
  auto volume = std::make_unique<FileVolume>();
  volume->id = ++state.lastVolumeId;
  volume->medium = info;
  volume->drive = drive;
  if (share != nullptr) {
    volume->server = share->server;
    volume->share = share->share;
  }
  FileVolume* made = volume.get();
  state.volumes.push_front(std::move(volume));
  state.liveVolumes.Add(made);
  return made;
}

void FreeVolume(FileVolume* volume) {
  FileState& state = State();
  for (DriveEntry& drive : state.drives) {
    if (drive.volume == volume) drive.volume = nullptr;
  }
  volume->tag = 0;
  state.liveVolumes.Remove(volume);
  state.volumes.remove_if([volume](const std::unique_ptr<FileVolume>& entry) { return entry.get() == volume; });
}

void FreeAllVolumes() {
  while (!State().volumes.empty()) FreeVolume(State().volumes.front().get());
}

std::array<FileSpec*, 4> StandardDirectories() {
  FileState& state = State();
  return {&state.current, &state.application, &state.system, &state.temporary};
}

bool IsStandardDirectoryVolume(const FileVolume* volume) {
  for (const FileSpec* spec : StandardDirectories()) {
    if (spec->Volume() == volume) return true;
  }
  return false;
}

}  // namespace vorlak::file

using namespace vorlak::file;

FileVolume* fileMountVolume(std::int32_t driveNumber) {
  DriveEntry* drive = DriveOfNumber(driveNumber);
  if (drive == nullptr) {
    SetError(kFileErrBadDrive);
    return nullptr;
  }
  // An unlocked removable medium may have been changed: read it afresh.
  if (drive->Removable() && drive->locked == 0) drive->volume = nullptr;
  if (drive->volume != nullptr) {
    SetError(kFileErrAlreadyMounted);
    return nullptr;
  }
  MediumInfo info;
  const char root[] = {static_cast<char>(drive->letter), ':', '\\', '\0'};
  if (ReadMediumInfo(root, drive, &info) != 0) return nullptr;
  if (FileVolume* known = FindMatchingVolume(info, drive, nullptr)) {
    // A disc moved to another drive is the same volume, now in this drive.
    if (known->drive != drive) {
      if (known->drive->volume == known) known->drive->volume = nullptr;
      known->drive = drive;
    }
    const FileErr error = CheckMedium(known);
    SetError(error != 0 ? error : kFileErrAlreadyMounted);
    return nullptr;
  }
  FileVolume* volume = RegisterVolume(info, drive, nullptr);
  if (const FileErr error = CheckMedium(volume); error != 0) {
    FreeVolume(volume);
    SetError(error);
    return nullptr;
  }
  SetError(0);
  return volume;
}

FileErr fileUnmountVolume(FileVolume* volume) {
  if (CheckVolume(volume) == nullptr) return SetError(kFileErrBadDrive);
  if (IsStandardDirectoryVolume(volume)) return SetError(kFileErrAccessDenied);
  if (volume->pinned != 0) return SetError(kFileErrPinned);
  for (const FileHandle* file : State().openFiles) {
    if (file->volume == volume) return SetError(kFileErrInUse);
  }
  FreeVolume(volume);
  return SetError(0);
}

FileVolume* fileFindVolume(const char* label) {
  if (label != nullptr) {
    const std::string_view wanted(label, strnlen(label, sizeof(MediumInfo::label) - 1));
    for (const auto& volume : State().volumes) {
      if (EqualsIgnoringCase(volume->medium.label, wanted)) {
        SetError(0);
        return volume.get();
      }
    }
  }
  SetError(kFileErrNotFound);
  return nullptr;
}

FileErr fileGetVolumeInfo(FileVolume* volume, VolumeInfo* info) {
  if (CheckVolume(volume) == nullptr || info == nullptr) return SetError(kFileErrBadDrive);
  *info = VolumeInfo{};
  std::memcpy(info->label, volume->medium.label, sizeof info->label);
  info->maxNameLength = volume->medium.maxNameLength;
  info->maxPathLength = volume->medium.maxPathLength;
  info->one = 1;
  info->casePreserving = volume->medium.casePreserving;
  info->caseSensitive = volume->medium.caseSensitive;
  info->cdRom = volume->drive != nullptr && volume->drive->Kind() == kDriveKindCdRom ? 1 : 0;
  if (volume->drive != nullptr) {
    info->driveNumber = static_cast<std::uint32_t>(volume->drive->number);
  } else {
    info->serverName = volume->server.c_str();
  }
  return SetError(0);
}

// The registered volumes: mounting the medium in a drive, unmounting,
// finding by label, and the information callers may read.
#include <cstring>

#include "file/file_state.h"

namespace vorlak::file {

// Handles are looked up in the registry instead of being cast, so a handle of a freed volume
// yields null, as the callers below rely on.
VolumeRecord* CheckVolume(const FileVolume* handle) { return State().volumeHandles.Find(handle); }

bool IsNetworkPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

// For drive letter R this gives "R:\\". A share gives "\\\\server\\share\\". Both end in a
// separator.
std::string VolumeRoot(const VolumeRecord& volume) {
  if (volume.drive != nullptr) return {static_cast<char>(volume.drive->letter), ':', '\\'};
  return "\\\\" + volume.server + "\\" + volume.share + "\\";
}

// The record goes to the front of the list, so newer volumes are found first. Its registration
// gives it a handle in volumeHandles.
VolumeRecord* RegisterVolume(const MediumInfo& info, DriveEntry* drive, const ShareName* share) {
  FileState& state = State();
  auto volume = std::make_unique<VolumeRecord>();
  volume->medium = info;
  volume->drive = drive;
  if (share != nullptr) {
    volume->server = share->server;
    volume->share = share->share;
  }
  VolumeRecord* made = volume.get();
  made->registration.Register(state.volumeHandles, *made);
  state.volumes.push_front(std::move(volume));
  return made;
}

// Drives that point at the volume are cleared before remove_if destroys the record, so no drive is
// left pointing at freed memory.
void FreeVolume(VolumeRecord* volume) {
  FileState& state = State();
  for (DriveEntry& drive : state.drives) {
    if (drive.volume == volume) drive.volume = nullptr;
  }
  state.volumes.remove_if([volume](const std::unique_ptr<VolumeRecord>& entry) { return entry.get() == volume; });
}

// The front is read again on each pass because FreeVolume removes it from the list.
void FreeAllVolumes() {
  while (!State().volumes.empty()) FreeVolume(State().volumes.front().get());
}

std::array<FileSpec*, 4> StandardDirectories() {
  FileState& state = State();
  return {&state.current, &state.application, &state.system, &state.temporary};
}

// A volume holding any of the four standard directories cannot be unmounted.
bool IsStandardDirectoryVolume(const VolumeRecord* volume) {
  for (const FileSpec* spec : StandardDirectories()) {
    if (VolumeOf(*spec) == volume) return true;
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
  // A medium that matches a registered volume is never registered twice. The caller gets null with
  // kFileErrAlreadyMounted, or with the medium's own error.
  if (VolumeRecord* known = FindMatchingVolume(info, drive, nullptr)) {
    // A disc moved to another drive is the same volume, now in this drive.
    if (known->drive != drive) {
      // The old drive is cleared only if it still points at this volume.
      if (known->drive->volume == known) known->drive->volume = nullptr;
      known->drive = drive;
    }
    const FileErr error = CheckMedium(known);
    SetError(error != 0 ? error : kFileErrAlreadyMounted);
    return nullptr;
  }
  VolumeRecord* volume = RegisterVolume(info, drive, nullptr);
  // The handle is kept because CheckMedium may raise a request whose hook unmounts the volume.
  // CheckVolume on the handle then tells whether the record still exists.
  FileVolume* const handle = volume->Handle();
  if (const FileErr error = CheckMedium(volume); error != 0) {
    if (CheckVolume(handle) != nullptr) FreeVolume(volume);  // unless the request hook did
    SetError(error);
    return nullptr;
  }
  SetError(0);
  return volume->Handle();
}

// Refusals come in a fixed order: a bad handle, then a standard directory, a pin, and finally any
// open file on the volume.
FileErr fileUnmountVolume(FileVolume* handle) {
  VolumeRecord* volume = CheckVolume(handle);
  if (volume == nullptr) return SetError(kFileErrBadDrive);
  if (IsStandardDirectoryVolume(volume)) return SetError(kFileErrAccessDenied);
  if (volume->pinned != 0) return SetError(kFileErrPinned);
  for (const auto& file : State().openFiles) {
    if (file->volume == volume) return SetError(kFileErrInUse);
  }
  FreeVolume(volume);
  return SetError(0);
}

FileVolume* fileFindVolume(const char* label) {
  if (label != nullptr) {
    // The label is compared without case, and only up to one less than the size of the label
    // field. The first match is the newest volume.
    const std::string_view wanted(label, strnlen(label, sizeof(MediumInfo::label) - 1));
    for (const auto& volume : State().volumes) {
      if (EqualsIgnoringCase(volume->medium.label, wanted)) {
        SetError(0);
        return volume->Handle();
      }
    }
  }
  SetError(kFileErrNotFound);
  return nullptr;
}

FileErr fileGetVolumeInfo(FileVolume* handle, VolumeInfo* info) {
  const VolumeRecord* volume = CheckVolume(handle);
  if (volume == nullptr || info == nullptr) return SetError(kFileErrBadDrive);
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
    // serverName points into the record's own string, so it is usable only while the volume stays
    // registered.
    info->serverName = volume->server.c_str();
  }
  return SetError(0);
}

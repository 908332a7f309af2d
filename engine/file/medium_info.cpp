// What Windows says of the medium behind a root path, and finding the
// registered volume that stands for a medium.
#include <cstdio>
#include <cstring>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

// Buffers receiving GetVolumeInformationA's output, before they are copied into the smaller
// MediumInfo fields.
struct VolumeInformation {
  char label[MAX_PATH] = "";
  DWORD serial = 0;
  DWORD componentLength = 0;
  DWORD flags = 0;
  char fileSystem[MAX_PATH] = "";
};

// At most size - 1 bytes are copied and a terminator is always written: "ABCDEFGH" into a field of
// size 5 gives "ABCD". A zero size writes nothing.
void CopyTruncated(const char* text, char* field, std::size_t size) {
  if (size == 0) return;
  const std::size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

FileErr ReadMediumInfo(const std::string& rootPath, const DriveEntry* drive, MediumInfo* info) {
  VolumeInformation read;
  // The call goes through Run with the root path; on failure its error is returned and info is
  // left untouched.
  const FileErr error = Run(rootPath, [&] {
    return Win32Result(GetVolumeInformationA(rootPath.c_str(), read.label, sizeof read.label, &read.serial,
                                             &read.componentLength, &read.flags, read.fileSystem,
                                             sizeof read.fileSystem));
  });
  if (error != 0) return error;
  *info = MediumInfo{};
  CopyTruncated(read.label, info->label, sizeof info->label);
  info->serial = read.serial;
  // The name limit is one more than the component length, e.g. 255 gives 256; a component length
  // of 12 gives a path limit of 78, any other length n gives n + 2.
  info->maxNameLength = static_cast<std::uint16_t>(read.componentLength + 1);
  info->maxPathLength = static_cast<std::uint16_t>(read.componentLength == 12 ? 78 : read.componentLength + 2);
  info->casePreserving = (read.flags & FS_CASE_IS_PRESERVED) != 0 ? 1 : 0;
  info->caseSensitive = (read.flags & FS_CASE_SENSITIVE) != 0 ? 1 : 0;
  CopyTruncated(read.fileSystem, info->fileSystem, sizeof info->fileSystem);
  // A fixed disk without a label or serial still needs a name of its own.
  if (drive != nullptr && !drive->Removable()) {
    const char letter = static_cast<char>(drive->letter);
    // For fixed drive C a missing label becomes "NONAME @C:".
    if (info->label[0] == '\0') std::snprintf(info->label, sizeof info->label, "NONAME @%c:", letter);
    // A zero serial becomes the drive letter's byte value, e.g. 'C' gives 67.
    if (info->serial == 0) info->serial = static_cast<std::uint8_t>(letter);
  }
  return SetError(0);
}

VolumeRecord* FindMatchingVolume(const MediumInfo& info, const DriveEntry* drive, const ShareName* share) {
  // With neither a drive nor a share to pin it down, any volume with the same label and serial
  // matches.
  const bool anywhere = drive == nullptr && share == nullptr;
  for (const auto& volume : State().volumes) {
    if (!EqualsIgnoringCase(volume->medium.label, info.label)) continue;
    // A serial of 0 in the medium matches any serial, but only in that unpinned search.
    if (volume->medium.serial != info.serial && !(info.serial == 0 && anywhere)) continue;
    // A volume recorded on one removable drive matches a medium found on another removable drive,
    // as a disc moved between drives.
    const bool discMoved = drive != nullptr && volume->drive != nullptr && drive->Removable() &&
                           volume->drive->Removable();
    // The share is compared too: its name is part of every path on it.
    const bool sameServer = share != nullptr && volume->drive == nullptr &&
                            EqualsIgnoringCase(volume->server, share->server) &&
                            EqualsIgnoringCase(volume->share, share->share);
    // The first volume in registration order that passes is returned.
    if (anywhere || (drive != nullptr && volume->drive == drive) || discMoved || sameServer) return volume.get();
  }
  return nullptr;
}

}  // namespace vorlak::file

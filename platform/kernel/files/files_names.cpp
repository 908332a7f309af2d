// Calls on files and folders by name: attributes, delete, rename, folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_attributes.h"
#include "kernel/files/file_copy.h"
#include "kernel/files/file_sharing.h"
#include "kernel/files/folder_listing.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/overlay_removals.h"

using platform::kernel::FailWith;
using platform::kernel::FailWithErrno;
using platform::kernel::HostLocation;

namespace {

// The location of an existing object, or nullopt with the original's error
// for a missing one (a missing folder on the way is "path not found").
std::optional<HostLocation> LocateExisting(LPCSTR name) {
  std::optional<HostLocation> location = platform::kernel::LocatePath(name);
  if (location && !location->Exists()) {
    SetLastError(location->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return location;
}

bool StatOf(const std::string& path, struct stat& info) { return stat(path.c_str(), &info) == 0; }

platform::kernel::FileIdentity IdentityOf(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// What open handles of the object claimed it as (the object itself when it
// cannot be looked at again).
platform::kernel::FileIdentity ShareIdentity(const HostLocation& location, const struct stat& info) {
  return platform::kernel::ShareIdentityOf(location).value_or(IdentityOf(info));
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Moves without ever replacing an existing target; across file systems a
// file is copied and its source removed.
BOOL MoveHostObject(const std::string& from, const std::string& to, bool isFolder) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EINVAL || errno == ENOSYS) {  // a file system without the no-replace rename
    if (access(to.c_str(), F_OK) == 0) return FailWith(ERROR_ALREADY_EXISTS);
    if (rename(from.c_str(), to.c_str()) == 0) return TRUE;
  }
  if (errno == EEXIST) return FailWith(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV || isFolder) return FailWithErrno();
  if (!platform::kernel::CopyHostFile(from, to)) return FailWithErrno();
  if (unlink(from.c_str()) != 0) {
    const int error = errno;
    unlink(to.c_str());
    errno = error;
    return FailWithErrno();
  }
  return TRUE;
}

// Removes the original of an object: in the program's folder only the
// overlay's list changes, so that the folder stays as it was installed.
BOOL RemoveOriginal(const HostLocation& location, bool isFolder) {
  if (location.Overlaid()) {
    return platform::kernel::NoteRemovedOriginal(platform::kernel::CurrentOverlay(), location.originalPath)
               ? TRUE
               : FailWithErrno();
  }
  const int result = isFolder ? rmdir(location.originalPath.c_str()) : unlink(location.originalPath.c_str());
  return result == 0 ? TRUE : FailWithErrno();
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR fileName) {
  const std::optional<HostLocation> location = LocateExisting(fileName);
  struct stat info {};
  if (!location) return INVALID_FILE_ATTRIBUTES;
  if (location->isRoot) return FILE_ATTRIBUTE_DIRECTORY;
  if (!StatOf(location->ReadPath(), info)) {
    FailWithErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::kernel::AttributesOf(info, location->drive.kind);
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes) {
  const std::optional<HostLocation> location = LocateExisting(fileName);
  if (!location) return FALSE;
  if (location->isRoot) return FailWith(ERROR_ACCESS_DENIED);
  if (!platform::kernel::PrepareChangeKeepingContents(*location)) return FALSE;
  struct stat info {};
  const std::string& path = location->Overlaid() ? location->overlayPath : location->originalPath;
  if (!StatOf(path, info)) return FailWithErrno();
  // A read-only folder still takes new files on the original; only files keep the flag.
  if (S_ISDIR(info.st_mode)) return TRUE;
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? info.st_mode & ~mode_t{0222}
                                                                    : info.st_mode | S_IWUSR;
  if (chmod(path.c_str(), mode & 07777) != 0) return FailWithErrno();
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  const std::optional<HostLocation> location = LocateExisting(fileName);
  if (!location) return FALSE;
  struct stat info {};
  if (location->isRoot || !StatOf(location->ReadPath(), info) || S_ISDIR(info.st_mode)) {
    return FailWith(ERROR_ACCESS_DENIED);
  }
  if (!platform::kernel::PrepareChange(*location)) return FALSE;
  if ((info.st_mode & S_IWUSR) == 0) return FailWith(ERROR_ACCESS_DENIED);
  if (!platform::kernel::AllowsDelete(ShareIdentity(*location, info))) return FailWith(ERROR_SHARING_VIOLATION);
  // Both copies go, or the program's folder's copy would show through.
  if (location->inOverlay && unlink(location->overlayPath.c_str()) != 0) return FailWithErrno();
  if (location->inOriginal) return RemoveOriginal(*location, false);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  const std::optional<HostLocation> location = platform::kernel::LocatePath(pathName);
  if (!location) return FALSE;
  if (location->isRoot || location->Exists()) return FailWith(ERROR_ALREADY_EXISTS);
  if (!platform::kernel::PrepareChange(*location)) return FALSE;
  if (mkdir(location->WritePath().c_str(), 0777) != 0) return FailWithErrno();
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  const std::optional<HostLocation> location = LocateExisting(pathName);
  if (!location) return FALSE;
  if (location->isRoot) return FailWith(ERROR_ACCESS_DENIED);
  if (!platform::kernel::IsHostDirectory(location->ReadPath())) return FailWith(ERROR_DIRECTORY);
  if (!platform::kernel::PrepareChange(*location)) return FALSE;
  if (!platform::kernel::ListFolder(*location).empty()) return FailWith(ERROR_DIR_NOT_EMPTY);
  if (location->inOverlay && rmdir(location->overlayPath.c_str()) != 0) return FailWithErrno();
  if (location->inOriginal) return RemoveOriginal(*location, true);
  return TRUE;
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
  const std::optional<HostLocation> source = LocateExisting(existingFileName);
  if (!source) return FALSE;
  const std::optional<platform::kernel::WinPath> targetPath = platform::kernel::ParseWinPath(newFileName);
  if (!targetPath) return FALSE;
  const std::optional<HostLocation> target = platform::kernel::Locate(*targetPath);
  if (!target) return FALSE;
  struct stat info {};
  if (source->isRoot || target->isRoot || !StatOf(source->ReadPath(), info)) return FailWith(ERROR_ACCESS_DENIED);
  // A new name that differs only in case names the same object: a rename.
  const bool sameObject = target->Exists() && target->ReadPath() == source->ReadPath();
  if (target->Exists() && !sameObject) return FailWith(ERROR_ALREADY_EXISTS);
  if (!platform::kernel::PrepareChange(*source) || !platform::kernel::PrepareChange(*target)) return FALSE;
  if (!platform::kernel::AllowsDelete(ShareIdentity(*source, info))) return FailWith(ERROR_SHARING_VIOLATION);
  const bool isFolder = S_ISDIR(info.st_mode);
  // Renaming back, unchanged, what an earlier rename copied out of the
  // program's folder gives the name back to the folder's own file.
  if (!isFolder && source->inOverlay && !source->inOriginal && !target->Exists() && target->Overlaid()) {
    switch (platform::kernel::TakeBackRenameCopy(platform::kernel::CurrentOverlay(), source->overlayPath,
                                                 target->originalPath)) {
      case platform::kernel::TakeBack::kTakenBack: return TRUE;
      case platform::kernel::TakeBack::kFailed: return FailWithErrno();
      case platform::kernel::TakeBack::kNotACopy: break;
    }
  }
  // A file of the program's folder is renamed by a copy in the overlay: the
  // folder keeps its own (folders still move whole).
  const bool keepOriginal = source->Overlaid() && source->inOriginal && !isFolder;
  const std::string& from = source->ReadPath();
  const std::string to =
      sameObject ? platform::kernel::JoinHostPath(ParentOf(keepOriginal ? source->WritePath() : from), targetPath->names.back())
                 : target->WritePath();
  if (keepOriginal && !source->inOverlay) {
    if (!platform::kernel::CopyHostFile(from, to)) return FailWithErrno();
  } else if (!MoveHostObject(from, to, isFolder)) {
    return FALSE;
  }
  // The program folder's copy would show through under the old name.
  if (keepOriginal && !RemoveOriginal(*source, false)) return FALSE;
  // Without the note, renaming back keeps the copy: nothing is lost.
  if (keepOriginal && !source->inOverlay) platform::kernel::NoteRenameCopy(platform::kernel::CurrentOverlay(), from, to);
  return TRUE;
}

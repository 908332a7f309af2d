// CreateFileA for files on volumes; device names go to the device table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/files/devices.h"
#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_object.h"
#include "kernel/files/host_paths.h"

namespace platform::kernel {

// The descriptor is closed before a delete-on-close unlink removes the path.
FileObject::~FileObject() {
  fd_.Reset();
  if (deleteOnClose_) unlink(hostPath_.c_str());
}

// A handle that is missing or does not name a file sets ERROR_INVALID_HANDLE, so callers only need
// to return FALSE.
std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
  auto file = LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

namespace {

struct Disposition {
  bool mayCreate;
  bool mustCreate;
  bool mustExist;
  bool truncates;
};

// Maps each disposition to four flags. For example, TRUNCATE_EXISTING must exist and truncates.
// Any other value gives nullopt and then ERROR_INVALID_PARAMETER.
std::optional<Disposition> DispositionOf(DWORD creationDisposition) {
  switch (creationDisposition) {
    case CREATE_NEW: return Disposition{true, true, false, false};
    case CREATE_ALWAYS: return Disposition{true, false, false, true};
    case OPEN_EXISTING: return Disposition{false, false, true, false};
    case OPEN_ALWAYS: return Disposition{true, false, false, false};
    case TRUNCATE_EXISTING: return Disposition{false, false, true, true};
    default: return std::nullopt;
  }
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Only the owner-write bit is checked; a path that cannot be stat'ed does not count as read-only.
bool IsReadOnlyFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

HANDLE OpenFileOnVolume(LPCSTR fileName, DWORD access, DWORD shareMode, DWORD creationDisposition, DWORD flags) {
  const std::optional<Disposition> disposition = DispositionOf(creationDisposition);
  // TRUNCATE_EXISTING without write access is refused before any path lookup.
  if (!disposition || (creationDisposition == TRUNCATE_EXISTING && (access & GENERIC_WRITE) == 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::optional<HostLocation> location = LocatePath(fileName);
  if (!location) return INVALID_HANDLE_VALUE;
  const bool existed = location->Exists();
  // Folders and drive roots cannot be opened as files.
  if (existed && (location->isRoot || IsHostDirectory(location->ReadPath()))) return Fail(ERROR_ACCESS_DENIED);
  // The order of these checks sets which error wins: a missing folder on the way beats the
  // disposition checks below.
  if (!existed && !location->parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  if (existed && disposition->mustCreate) return Fail(ERROR_FILE_EXISTS);
  if (!existed && disposition->mustExist) return Fail(ERROR_FILE_NOT_FOUND);

  const bool deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // An open counts as a change when it can alter the file: write access, truncation, creation or
  // delete-on-close. Such opens use the write path.
  const bool changes = (access & GENERIC_WRITE) != 0 || disposition->truncates || !existed || deleteOnClose;
  // An existing file is claimed before anything is copied or opened, as the
  // file its share modes answer to (see ShareIdentityOf).
  ShareClaim claim;
  if (existed) {
    const std::optional<FileIdentity> identity = ShareIdentityOf(*location);
    if (!identity) return Fail(Win32ErrorFromErrno(errno));
    // A read-only open of a file found only in the program's folder reads that original copy.
    const bool readsOriginal = location->Overlaid() && !changes && !location->inOverlay;
    if (!ShareClaim::Acquire(*identity, access, shareMode, claim, readsOriginal)) return Fail(ERROR_SHARING_VIOLATION);
    // A change lands in the overlay's copy: a handle on the program
    // folder's copy would go on reading the old bytes.
    if (changes && location->Overlaid() && claim.OthersReadOriginal()) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (changes) {
    // Any change on a CD-ROM drive is refused, including a plain write open of an existing file.
    if (location->drive.kind == DriveKind::CdRom) return Fail(ERROR_WRITE_PROTECT);
    if (existed && ((access & GENERIC_WRITE) != 0 || disposition->truncates) && IsReadOnlyFile(location->ReadPath())) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    // Truncating opens use PrepareChange; every other changing open uses
    // PrepareChangeKeepingContents.
    const bool prepared = disposition->truncates ? PrepareChange(*location) : PrepareChangeKeepingContents(*location);
    if (!prepared) return INVALID_HANDLE_VALUE;
  }
  const std::string& path = changes ? location->WritePath() : location->ReadPath();

  // Never O_TRUNC here: the share check comes first, so that a refused
  // open leaves the file as it was.
  int openFlags = O_CLOEXEC;
  // Access maps to O_RDWR, O_WRONLY or O_RDONLY; access 0 opens read-only.
  if ((access & GENERIC_READ) != 0 && (access & GENERIC_WRITE) != 0) openFlags |= O_RDWR;
  else if ((access & GENERIC_WRITE) != 0) openFlags |= O_WRONLY;
  else openFlags |= O_RDONLY;
  // CREATE_NEW adds O_EXCL, so a file made between the existence check and this open fails with
  // EEXIST below.
  if (changes) openFlags |= disposition->mustCreate ? O_CREAT | O_EXCL : O_CREAT;
  UniqueFd fd(open(path.c_str(), openFlags, 0666));
  if (!fd) return Fail(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno));  // made meanwhile
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Fail(Win32ErrorFromErrno(errno));
  // A new file is claimed once it is there; another open may have made it
  // meanwhile.
  if (!existed && !ShareClaim::Acquire(FileIdentity{info.st_dev, info.st_ino}, access, shareMode, claim)) {
    return Fail(ERROR_SHARING_VIOLATION);
  }
  // Truncation happens after the claim. A handle without write access truncates by path, which
  // happens for CREATE_ALWAYS with read-only access.
  if (disposition->truncates && info.st_size != 0) {
    const int truncated = (access & GENERIC_WRITE) != 0 ? ftruncate(fd.get(), 0) : truncate(path.c_str(), 0);
    if (truncated != 0) return Fail(Win32ErrorFromErrno(errno));
  }
  HANDLE handle = InsertHandle(std::make_shared<FileObject>(std::move(fd), path, access, std::move(claim), deleteOnClose));
  // A null handle from InsertHandle is reported as too many open files.
  if (handle == nullptr) return Fail(ERROR_TOO_MANY_OPEN_FILES);
  // CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed but set ERROR_ALREADY_EXISTS, as the
  // disposition table test expects.
  const bool reportsExisting = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

}  // namespace

}  // namespace platform::kernel

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
                   DWORD flags, HANDLE) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Device names go to the device table and skip every volume and disposition check.
  if (platform::kernel::IsDeviceName(fileName)) return platform::kernel::OpenDevice(fileName);
  return platform::kernel::OpenFileOnVolume(fileName, access, shareMode, creationDisposition, flags);
}


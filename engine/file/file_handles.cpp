// Open files: opening, closing, the file lock, and lending the Windows handle.
#include <utility>

#include "file/file_handle_state.h"

namespace vorlak::file {

namespace {

// CreateNew is only checked when OpenAlways is not set, so with both bits set the file opens
// whether or not it exists; with neither bit set a missing file fails.
DWORD DispositionOf(std::uint16_t mode) {
  if ((mode & kFileModeOpenAlways) != 0) return OPEN_ALWAYS;
  if ((mode & kFileModeCreateNew) != 0) return CREATE_NEW;
  return OPEN_EXISTING;
}

// With neither bit set the access is 0; fileOpen adds the read bit before any open gets here.
DWORD AccessOf(std::uint16_t mode) {
  return ((mode & kFileModeRead) != 0 ? GENERIC_READ : 0) | ((mode & kFileModeWrite) != 0 ? GENERIC_WRITE : 0);
}

DWORD SharingOf(std::uint16_t mode) {
  return ((mode & kFileModeShareRead) != 0 ? FILE_SHARE_READ : 0) |
         ((mode & kFileModeShareWrite) != 0 ? FILE_SHARE_WRITE : 0);
}

// The handle is copied into the lambda, and the record's handle is marked invalid only on success,
// so a failed close leaves it for a retry or for ReleaseFile.
FileErr CloseHandleOperation(FileRecord& file) {
  HANDLE handle = file.handle;
  const FileErr error = Run(file.path, [handle] { return Win32Result(CloseHandle(handle)); });
  if (error == 0) file.handle = INVALID_HANDLE_VALUE;
  return error;
}

// Creates the file and applies the truncate and append modes.
FileErr OpenHandle(FileRecord& file) {
  const std::uint16_t mode = file.mode;
  FileErr error = Run(file.path, [&] {
    file.handle = CreateFileA(file.path.c_str(), AccessOf(mode), SharingOf(mode), nullptr, DispositionOf(mode),
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return Win32Result(file.handle != INVALID_HANDLE_VALUE);
  });
  if (error != 0) return error;
  // Truncation moves to offset 0 and cuts the file there, which leaves the position at 0.
  if ((mode & kFileModeTruncate) != 0) {
    error = Run(file.path, [&] {
      SetFilePointer(file.handle, 0, nullptr, FILE_BEGIN);
      return Win32Result(SetEndOfFile(file.handle));
    });
  }
  // Append moves the position to the end only once, at open time.
  if (error == 0 && (mode & kFileModeAppend) != 0) SetFilePointer(file.handle, 0, nullptr, FILE_END);
  if (error == 0) {
    file.lock = vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineFile);
    if (file.lock == nullptr) error = osGetThreadError();
  }
  // A failure after CreateFileA succeeded closes the new handle again, so a refused open leaves no
  // Windows handle behind; fileOpen's unique_ptr frees the record itself.
  if (error != 0 && file.handle != INVALID_HANDLE_VALUE) {
    CloseHandle(file.handle);
    file.handle = INVALID_HANDLE_VALUE;
  }
  return error;
}

}  // namespace

void ReleaseFile(FileRecord* file) {
  if (file->handle != INVALID_HANDLE_VALUE) CloseHandle(file->handle);
  if (file->lock != nullptr) osDeleteObject(file->lock);
  FileState& state = State();
  // Removing the owning unique_ptr from openFiles destroys the record, so the pointer must not be
  // used after this.
  state.openFiles.remove_if([file](const std::unique_ptr<FileRecord>& each) { return each.get() == file; });
}

FileRecord* CheckOpenFile(const FileHandle* handle) { return State().fileHandles.Find(handle); }

FileRecord* CheckFile(const FileHandle* handle) {
  FileRecord* open = CheckOpenFile(handle);
  // A lent-out record is refused by every call that uses CheckFile; only fileReturnOSHandle goes
  // through CheckOpenFile and still finds it.
  return open != nullptr && open->borrowed == 0 ? open : nullptr;
}

}  // namespace vorlak::file

using namespace vorlak::file;

FileHandle* fileOpen(const FileSpec& spec, std::uint16_t mode) {
  FileState& state = State();
  // The manager mutex is held for the whole open, from resolving the path to registering the
  // record.
  MutexHold hold(state.mutex);
  if (hold.error() != 0) {
    SetError(hold.error());
    return nullptr;
  }
  // A mode with no access bits is taken as read, so mode 0 opens for reading.
  if ((mode & (kFileModeRead | kFileModeWrite)) == 0) mode |= kFileModeRead;
  if ((mode & kFileModeNotAllowed) != 0) {
    SetError(kFileErrModeNotAllowed);
    return nullptr;
  }
  auto file = std::make_unique<FileRecord>();
  char path[kFilePathBufferSize];
  if (VolumeAndPathOf(spec, &file->volume, path) != 0) return nullptr;
  file->mode = mode;
  file->path = path;
  // The drive stays with this open until it is done.
  MutexHold driveHold(file->volume->drive != nullptr ? file->volume->drive->lock : nullptr);
  if (driveHold.error() != 0) {
    SetError(driveHold.error());
    return nullptr;
  }
  if (const FileErr error = OpenHandle(*file); error != 0) {
    SetError(error);
    return nullptr;
  }
  FileRecord* opened = file.get();
  // The record is registered and listed only after every step has succeeded, so a failed open
  // leaves no trace of itself.
  opened->registration.Register(state.fileHandles, *opened);
  state.openFiles.push_front(std::move(file));
  SetError(0);
  return opened->Handle();
}

FileErr fileClose(FileHandle* handle, int force) {
  // This first check refuses bad handles before waiting for the mutex; the check below repeats it
  // once the mutex is held.
  if (CheckFile(handle) == nullptr) return SetError(kFileErrBadHandle);
  MutexHold hold(State().mutex);
  if (hold.error() != 0) return SetError(hold.error());
  // Another thread may have closed it while this one waited for the mutex.
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) return SetError(kFileErrBadHandle);
  FileErr error = 0;
  {
    // The entry's scope ends before ReleaseFile, so both mutexes are released before the file's
    // own mutex is deleted.
    FileEntry entry(*file);
    error = entry.error();
    if (error == 0) error = CheckMedium(file->volume);
    if (error == 0) error = CloseHandleOperation(*file);
  }
  // Without force a failed close keeps the record, its handle and its mutex
  // as they were: the caller may try again or force it.
  if (error != 0 && force == 0) return SetError(error);
  // A forced close lets go of the file whatever happened.
  ReleaseFile(file);
  return SetError(error);
}

FileErr fileLock(FileHandle* handle, std::int32_t timeoutMs) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) return SetError(kFileErrBadHandle);
  // This is the same mutex that FileEntry takes, so while one thread holds it, reads and writes
  // from other threads wait; a timeout is reported as kFileErrInUse.
  const OsErr error = osWaitForObject(file->lock, timeoutMs);
  return SetError(error == kThreadErrTimedOut ? kFileErrInUse : error);
}

FileErr fileUnlock(FileHandle* handle) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) return SetError(kFileErrBadHandle);
  return SetError(osReleaseMutex(file->lock));
}

FileErr fileGetSpec(FileHandle* handle, FileSpec* spec) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr || spec == nullptr) return SetError(kFileErrBadHandle);
  // The path after the volume's root, with its leading backslash.
  const std::size_t rootLength = VolumeRoot(*file->volume).size();
  *spec = FileSpec(file->volume->Handle(), file->path.c_str() + rootLength - 1);
  return fileGetError();
}

HANDLE fileBorrowOSHandle(FileHandle* handle) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) {
    SetError(kFileErrBadHandle);
    return nullptr;
  }
  // Lending goes through CheckFile, so a second borrow is refused until the handle is returned.
  file->borrowed = 1;
  SetError(0);
  return file->handle;
}

FileErr fileReturnOSHandle(FileHandle* handle) {
  FileRecord* file = CheckOpenFile(handle);
  // CheckOpenFile is needed here because CheckFile hides a lent-out record; a handle that was
  // never lent out is refused.
  if (file == nullptr || file->borrowed == 0) return SetError(kFileErrBadHandle);
  file->borrowed = 0;
  return SetError(0);
}

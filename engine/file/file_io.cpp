// Reading, writing, the position and the length of open files.
#include "file/file_handle_state.h"

namespace vorlak::file {

namespace {

DWORD Position(HANDLE handle) { return SetFilePointer(handle, 0, nullptr, FILE_CURRENT); }

// Positions are unsigned 32-bit: a zero high word keeps those from 2 GB on
// from being read as negative.
bool MoveTo(HANDLE handle, DWORD position) {
  LONG high = 0;
  SetLastError(0);
  return SetFilePointer(handle, static_cast<LONG>(position), &high, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
         GetLastError() == 0;
}

DWORD EndOf(HANDLE handle) {
  DWORD high = 0;
  return GetFileSize(handle, &high);
}

// A read or a write at the current position.
template <class Transfer>
FileErr TransferBytes(FileHandle* file, const void* buffer, std::uint32_t* length, Transfer transfer) {
  if (length == nullptr) return SetError(kFileErrWrongKind);
  const std::uint32_t wanted = *length;
  *length = 0;
  if (CheckFile(file) == nullptr) return SetError(kFileErrBadHandle);
  if (buffer == nullptr && wanted != 0) return SetError(kFileErrWrongKind);
  if (const FileErr error = CheckMedium(file->volume); error != 0) return error;
  DWORD moved = 0;
  FileErr error = 0;
  {
    FileEntry entry(*file);
    if (entry.error() != 0) return SetError(entry.error());
    error = Run(file->path, [&] {
      moved = 0;
      return Win32Result(transfer(file->handle, wanted, &moved));
    });
  }
  file->volume->lastVerified = osGetTime();
  *length = moved;
  if (error != 0) return error;
  return SetError(moved < wanted ? kFileErrEndOfFile : 0);
}

}  // namespace

}  // namespace vorlak::file

using namespace vorlak::file;

FileErr fileRead(FileHandle* file, void* buffer, std::uint32_t* length) {
  return TransferBytes(file, buffer, length, [buffer](HANDLE handle, DWORD wanted, DWORD* moved) {
    return ReadFile(handle, buffer, wanted, moved, nullptr);
  });
}

FileErr fileWrite(FileHandle* file, const void* buffer, std::uint32_t* length) {
  return TransferBytes(file, buffer, length, [buffer](HANDLE handle, DWORD wanted, DWORD* moved) {
    return WriteFile(handle, buffer, wanted, moved, nullptr);
  });
}

std::int32_t fileSetPosition(FileHandle* file, std::int32_t offset, std::uint16_t origin) {
  if (CheckFile(file) == nullptr) {
    SetError(kFileErrBadHandle);
    return -1;
  }
  if (origin > kFileOriginEnd) {
    SetError(kFileErrWrongKind);
    return -1;
  }
  if (origin == kFileOriginCurrent && offset == 0) {
    SetError(0);
    return static_cast<std::int32_t>(Position(file->handle));
  }
  FileEntry entry(*file);
  if (entry.error() != 0) {
    SetError(entry.error());
    return -1;
  }
  const DWORD end = EndOf(file->handle);
  const DWORD base = origin == kFileOriginStart ? 0 : origin == kFileOriginCurrent ? Position(file->handle) : end;
  const DWORD target = base + static_cast<DWORD>(offset);
  if (target > end) {
    MoveTo(file->handle, end);
    SetError(kFileErrEndOfFile);
    return -1;
  }
  MoveTo(file->handle, target);
  SetError(0);
  return static_cast<std::int32_t>(target);
}

std::int32_t fileGetSize(FileHandle* file) {
  if (CheckFile(file) == nullptr) {
    SetError(kFileErrBadHandle);
    return -1;
  }
  if (CheckMedium(file->volume) != 0) return -1;
  FileEntry entry(*file);
  if (entry.error() != 0) {
    SetError(entry.error());
    return -1;
  }
  const DWORD current = Position(file->handle);
  const DWORD end = SetFilePointer(file->handle, 0, nullptr, FILE_END);
  MoveTo(file->handle, current);
  SetError(0);
  return static_cast<std::int32_t>(end);
}

FileErr fileSetLength(FileHandle* file, std::uint32_t length) {
  if (CheckFile(file) == nullptr) return SetError(kFileErrBadHandle);
  if (const FileErr error = CheckMedium(file->volume); error != 0) return error;
  FileEntry entry(*file);
  if (entry.error() != 0) return SetError(entry.error());
  const DWORD previous = Position(file->handle);
  // Cutting at the old position instead would lose data.
  if (!MoveTo(file->handle, length)) return SetError(MapWin32Error(GetLastError()));
  const FileErr error = Run(file->path, [&] { return Win32Result(SetEndOfFile(file->handle)); });
  // The old position stands unless it now lies beyond the end.
  if (error != 0 || previous < length) MoveTo(file->handle, previous);
  return error;
}

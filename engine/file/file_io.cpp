// Reading, writing, the position and the length of open files.
#include "file/file_handle_state.h"

namespace vorlak::file {

namespace {

// Positions and sizes are answered as unsigned 32-bit numbers in an int32,
// where -1 stands for failure: from 0xFFFFFFFF on, nothing can be told.
constexpr std::int64_t kLargestAnswer = 0xFFFFFFFE;

// The position in 64 bits; -1 when the platform refuses.
std::int64_t Position(HANDLE handle) {
  LONG high = 0;
  SetLastError(0);
  const DWORD low = SetFilePointer(handle, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | low);
}

bool MoveTo(HANDLE handle, std::int64_t position) {
  LONG high = static_cast<LONG>(position >> 32);
  SetLastError(0);
  return SetFilePointer(handle, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN) !=
             INVALID_SET_FILE_POINTER ||
         GetLastError() == 0;
}

// The size in 64 bits; -1 when the platform refuses.
std::int64_t EndOf(HANDLE handle) {
  DWORD high = 0;
  SetLastError(0);
  const DWORD low = GetFileSize(handle, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) return -1;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// The answer for a position or size read from the platform: -1 with the
// platform's error when it failed, -1 with kFileErrEndOfFile when the value
// lies beyond what the answer can tell.
std::int32_t Answer(std::int64_t value) {
  if (value < 0) {
    SetError(MapWin32Error(Win32Result(FALSE)));
    return -1;
  }
  if (value > kLargestAnswer) {
    SetError(kFileErrEndOfFile);
    return -1;
  }
  SetError(0);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A read or a write at the current position.
template <class Transfer>
FileErr TransferBytes(FileHandle* handle, const void* buffer, std::uint32_t* length, Transfer transfer) {
  if (length == nullptr) return SetError(kFileErrWrongKind);
  const std::uint32_t wanted = *length;
  *length = 0;
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) return SetError(kFileErrBadHandle);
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

std::int32_t fileSetPosition(FileHandle* handle, std::int32_t offset, std::uint16_t origin) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) {
    SetError(kFileErrBadHandle);
    return -1;
  }
  if (origin > kFileOriginEnd) {
    SetError(kFileErrWrongKind);
    return -1;
  }
  if (origin == kFileOriginCurrent && offset == 0) return Answer(Position(file->handle));
  FileEntry entry(*file);
  if (entry.error() != 0) {
    SetError(entry.error());
    return -1;
  }
  const std::int64_t end = EndOf(file->handle);
  if (end < 0) return Answer(end);
  const std::int64_t base = origin == kFileOriginStart     ? 0
                            : origin == kFileOriginCurrent ? Position(file->handle)
                                                           : end;
  if (base < 0) return Answer(base);
  // Counted in 64 bits: a target before the start must not wrap round to
  // one far beyond the end.
  const std::int64_t target = base + offset;
  if (target > end) {
    // Beyond the end: the position goes to the end, where one can be told.
    if (end <= kLargestAnswer) MoveTo(file->handle, end);
    SetError(kFileErrEndOfFile);
    return -1;
  }
  // Before the start, or past what a position can tell: nothing moves.
  if (target < 0 || target > kLargestAnswer) {
    SetError(kFileErrEndOfFile);
    return -1;
  }
  if (!MoveTo(file->handle, target)) return Answer(-1);
  return Answer(target);
}

std::int32_t fileGetSize(FileHandle* handle) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) {
    SetError(kFileErrBadHandle);
    return -1;
  }
  if (CheckMedium(file->volume) != 0) return -1;
  FileEntry entry(*file);
  if (entry.error() != 0) {
    SetError(entry.error());
    return -1;
  }
  // Read without moving the position, which stays as it was.
  return Answer(EndOf(file->handle));
}

FileErr fileSetLength(FileHandle* handle, std::uint32_t length) {
  FileRecord* file = CheckFile(handle);
  if (file == nullptr) return SetError(kFileErrBadHandle);
  if (const FileErr error = CheckMedium(file->volume); error != 0) return error;
  FileEntry entry(*file);
  if (entry.error() != 0) return SetError(entry.error());
  const std::int64_t previous = Position(file->handle);
  if (previous < 0) return SetError(MapWin32Error(Win32Result(FALSE)));
  // Cutting at the old position instead would lose data.
  if (!MoveTo(file->handle, length)) return SetError(MapWin32Error(Win32Result(FALSE)));
  const FileErr error = Run(file->path, [&] { return Win32Result(SetEndOfFile(file->handle)); });
  // The old position stands unless it now lies beyond the end.
  if (error != 0 || previous < length) MoveTo(file->handle, previous);
  return error;
}

// Reading, writing and positioning open files.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_object.h"

using platform::kernel::FailWith;
using platform::kernel::FailWithErrno;
using platform::kernel::LookupFile;

namespace {

// Repeats the transfer until it is complete, the end of the file is met
// (reads) or it fails.
template <typename Transfer>
BOOL TransferAll(Transfer transfer, DWORD bytes, LPDWORD done) {
  // total is both the running count and the offset into the caller's buffer. For example, a
  // 10-byte request whose first call moves 4 bytes makes the next call ask for 6 bytes at offset
  // 4.
  DWORD total = 0;
  while (total < bytes) {
    const ssize_t moved = transfer(total, bytes - total);
    if (moved < 0) {
      // A call interrupted by a signal is retried rather than reported as a failure.
      if (errno == EINTR) continue;
      // Even on failure the caller learns how many bytes moved before the error.
      if (done != nullptr) *done = total;
      return FailWithErrno();
    }
    // A zero-byte transfer stops the loop with success, so a read at end of file returns TRUE with
    // whatever was gathered, possibly 0 bytes.
    if (moved == 0) break;
    total += static_cast<DWORD>(moved);
  }
  if (done != nullptr) *done = total;
  // Success clears the last error, so callers never see a stale code after a good transfer.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped) {
  // The count is zeroed before any check, so every failure path reports 0 bytes.
  if (bytesRead != nullptr) *bytesRead = 0;
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  // Overlapped I/O is refused, and a null buffer is allowed only for a zero-byte request.
  if (overlapped != nullptr || (buffer == nullptr && bytesToRead != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  if (!file->CanRead()) return FailWith(ERROR_ACCESS_DENIED);
  auto* bytes = static_cast<char*>(buffer);
  // read() works at the descriptor's own position, so successive calls walk through the file;
  // offset only indexes the caller's buffer.
  return TransferAll([&](DWORD offset, DWORD count) { return read(file->Fd(), bytes + offset, count); },
                     bytesToRead, bytesRead);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPVOID overlapped) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && bytesToWrite != 0)) return FailWith(ERROR_INVALID_PARAMETER);
  if (!file->CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
  const auto* bytes = static_cast<const char*>(buffer);
  return TransferAll([&](DWORD offset, DWORD count) { return write(file->Fd(), bytes + offset, count); },
                     bytesToWrite, bytesWritten);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  auto file = LookupFile(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high word the distance is one signed 64-bit number; without, the
  // low word alone is signed.
  const std::int64_t move =
      distanceHigh != nullptr
          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                      static_cast<DWORD>(distance))
          : std::int64_t{distance};
  // FILE_BEGIN keeps base 0, so the target is the distance itself.
  std::int64_t base = 0;
  if (moveMethod == FILE_CURRENT) {
    base = lseek(file->Fd(), 0, SEEK_CUR);
  } else if (moveMethod == FILE_END) {
    struct stat info {};
    // For FILE_END the base is the size from fstat; a failure becomes -1 and is handled with the
    // other failed bases below.
    base = fstat(file->Fd(), &info) == 0 ? info.st_size : -1;
  } else if (moveMethod != FILE_BEGIN) {
    FailWith(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  // For example, a 5-byte file moved -2 from FILE_END gives 3.
  const std::int64_t target = base + move;
  // Every check runs before lseek, so a refused move leaves the position where it was.
  if (target < 0) {
    FailWith(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high word the caller cannot be told a position past 4 GB.
  if (distanceHigh == nullptr && target > 0xFFFFFFFFll) {
    FailWith(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Only here does the position actually change.
  if (lseek(file->Fd(), target, SEEK_SET) < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  // A position of 4 GB + 17 gives a high word of 1 and a returned low word of 17.
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(target >> 32);
  // A position whose low word is 0xFFFFFFFF is told from failure by this.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  if (!file->CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
  // The file is cut at the current position, so a pointer at 5 in "hello world" leaves "hello".
  const off_t position = lseek(file->Fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->Fd(), position) != 0) return FailWithErrno();
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD fileSizeHigh) {
  auto file = LookupFile(handle);
  struct stat info {};
  if (!file) return INVALID_FILE_SIZE;
  if (fstat(file->Fd(), &info) != 0) {
    FailWithErrno();
    return INVALID_FILE_SIZE;
  }
  // The 64-bit size is split, so 2^32 + 17 bytes returns 17 with a high word of 1.
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  // The last error is cleared because a real low word can equal INVALID_FILE_SIZE; only a nonzero
  // last error marks failure.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  if (!file->CanWrite()) return FailWith(ERROR_ACCESS_DENIED);
  // EINVAL from fsync, meaning the descriptor cannot be synchronized, is still treated as a
  // successful flush.
  if (fsync(file->Fd()) != 0 && errno != EINVAL) return FailWithErrno();
  return TRUE;
}

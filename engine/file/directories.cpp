// The current directory, walking it, and the size of everything below a path.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

// How the layer marks a symbolic link in a listing.
constexpr DWORD kReparsePointAttribute = 0x400;

bool IsDotEntry(const char* name) { return strcasecmp(name, ".") == 0 || strcasecmp(name, "..") == 0; }

bool IsDirectoryEntry(const WIN32_FIND_DATAA& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::int64_t SizeOf(const WIN32_FIND_DATAA& entry) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
}

// A search that is closed when the walk ends, however it ends.
class FindHandle {
 public:
  FindHandle() = default;
  ~FindHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;
  HANDLE& get() { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Calls visit(entry) for every entry of a directory (native path) but "."
// and ".."; visit answers true to stop the walk, or sets *error and stops.
// Nothing here touches the current directory.
template <class Visit>
FileErr WalkDirectory(const std::string& directory, Visit visit) {
  std::string pattern = directory;
  if (pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  if (pattern.size() >= kFilePathBufferSize) return SetError(kFileErrBadPath);

  FindHandle search;
  WIN32_FIND_DATAA entry{};
  const FileErr first = Run(pattern, [&] {
    search.get() = FindFirstFileA(pattern.c_str(), &entry);
    if (search.get() != INVALID_HANDLE_VALUE) return DWORD{0};
    const DWORD error = Win32Result(FALSE);
    return error == ERROR_FILE_NOT_FOUND ? DWORD{0} : error;
  });
  if (first != 0) return first;
  if (search.get() == INVALID_HANDLE_VALUE) return SetError(0);  // nothing to list
  for (;;) {
    if (!(IsDirectoryEntry(entry) && IsDotEntry(entry.cFileName))) {
      FileErr error = 0;
      const bool stop = visit(entry, &error);
      if (error != 0) return SetError(error);
      if (stop) break;
    }
    bool more = true;
    const FileErr next = Run(pattern, [&] {
      if (FindNextFileA(search.get(), &entry)) return DWORD{0};
      const DWORD error = Win32Result(FALSE);
      more = false;
      return error == ERROR_NO_MORE_FILES ? DWORD{0} : error;
    });
    if (next != 0) return next;
    if (!more) break;
  }
  return SetError(0);
}

FileErr EnumCurrentDirectory(bool directories, FileEnumProc callback, void* userData) {
  char path[kFilePathBufferSize];
  if (const FileErr error = State().current.GetVolumeAndPath(nullptr, path); error != 0) return error;
  return WalkDirectory(path, [&](const WIN32_FIND_DATAA& entry, FileErr* error) {
    if (IsDirectoryEntry(entry) != directories) return false;
    try {
      return callback(entry.cFileName, userData) != 0;
    } catch (...) {
      *error = kErrCallbackRaised;
      return true;
    }
  });
}

// Adds up the files below a directory (native path) in 64 bits, walking by
// path so that neither the manager's nor the process's current directory
// changes while other threads may look at it.
FileErr AddDirectorySize(const std::string& directory, std::int64_t* total) {
  return WalkDirectory(directory, [&](const WIN32_FIND_DATAA& entry, FileErr* error) {
    // Links are not followed: one back up the tree would be walked for
    // ever, and what one points at is counted where it lies.
    if ((entry.dwFileAttributes & kReparsePointAttribute) != 0) return false;
    if (!IsDirectoryEntry(entry)) {
      *total += SizeOf(entry);
      return false;
    }
    std::string below = directory;
    if (below.back() != '\\') below += '\\';
    below += entry.cFileName;
    *error = AddDirectorySize(below, total);
    return false;
  });
}

// The bytes in a file, or below a directory; -1 with the error set.
std::int64_t PathSize(const FileSpec& spec) {
  char path[kFilePathBufferSize];
  if (spec.GetVolumeAndPath(nullptr, path) != 0) return -1;
  const std::string nativePath = path;
  const bool root = nativePath.size() == 3 && nativePath[1] == ':';
  if (!root) {
    WIN32_FIND_DATAA entry{};
    const FileErr error = Run(nativePath, [&] {
      HANDLE search = FindFirstFileA(nativePath.c_str(), &entry);
      if (search == INVALID_HANDLE_VALUE) return Win32Result(FALSE);
      FindClose(search);
      return DWORD{0};
    });
    if (error != 0) return -1;
    if (!IsDirectoryEntry(entry)) {
      SetError(0);
      return SizeOf(entry);
    }
  }
  std::int64_t total = 0;
  return AddDirectorySize(nativePath, &total) == 0 ? total : -1;
}

}  // namespace

}  // namespace vorlak::file

using namespace vorlak::file;

FileErr fileSetCurrentDirectory(const FileSpec& spec) {
  char path[kFilePathBufferSize];
  if (const FileErr error = spec.GetVolumeAndPath(nullptr, path); error != 0) return error;
  DWORD attributes = 0;
  if (const FileErr error = GetAttributes(path, &attributes); error != 0) return error;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SetError(kFileErrWrongKind);
  if (const FileErr error = Run(path, [&] { return Win32Result(SetCurrentDirectoryA(path)); }); error != 0) {
    return error;
  }
  State().current = spec;
  return SetError(0);
}

FileErr fileEnumFiles(FileEnumProc callback, void* userData) {
  if (callback == nullptr) return SetError(0);
  return EnumCurrentDirectory(false, callback, userData);
}

FileErr fileEnumDirectories(FileEnumProc callback, void* userData) {
  if (callback == nullptr) return SetError(0);
  return EnumCurrentDirectory(true, callback, userData);
}

std::int32_t fileGetPathSize(const FileSpec& spec) {
  const std::int64_t size = PathSize(spec);
  // -1 means failure: anything larger than 2 GB reports the largest size there is.
  return static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
}

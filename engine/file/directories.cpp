// The current directory, walking it, and the size of everything below a path.
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

bool IsDotEntry(const char* name) { return strcasecmp(name, ".") == 0 || strcasecmp(name, "..") == 0; }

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

FileErr EnumCurrentDirectory(bool directories, FileEnumProc callback, void* userData) {
  char path[kFilePathBufferSize];
  if (const FileErr error = State().current.GetVolumeAndPath(nullptr, path); error != 0) return error;
  std::string pattern = path;
  if (pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";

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
    const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (isDirectory == directories && !(isDirectory && IsDotEntry(entry.cFileName))) {
      try {
        if (callback(entry.cFileName, userData) != 0) break;
      } catch (...) {
        return SetError(kErrCallbackRaised);
      }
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

struct SizeWalk {
  FileSpec directory;
  std::int64_t total = 0;
  FileErr error = 0;
};

int AddEntrySize(const char* name, void* data) {
  auto* walk = static_cast<SizeWalk*>(data);
  const std::int32_t size = fileGetPathSize(FileSpec(walk->directory, name));
  if (size < 0) {
    walk->error = fileGetError();
    return 1;
  }
  walk->total += size;
  return 0;
}

std::int32_t DirectorySize(const FileSpec& directory) {
  const FileSpec saved = State().current;
  if (fileSetCurrentDirectory(directory) != 0) return -1;
  SizeWalk walk{directory};
  FileErr error = fileEnumFiles(&AddEntrySize, &walk);
  if (error == 0 && walk.error == 0) error = fileEnumDirectories(&AddEntrySize, &walk);
  if (error == 0) error = walk.error;
  const FileErr restored = fileSetCurrentDirectory(saved);
  if (error == 0) error = restored;
  if (error != 0) {
    SetError(error);
    return -1;
  }
  SetError(0);
  // -1 means failure: a larger tree reports the largest size there is.
  return static_cast<std::int32_t>(std::min<std::int64_t>(walk.total, INT32_MAX));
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
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      SetError(0);
      return static_cast<std::int32_t>(entry.nFileSizeLow);
    }
  }
  return DirectorySize(spec);
}

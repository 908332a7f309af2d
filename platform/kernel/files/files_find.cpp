// Listing folders: FindFirstFileA, FindNextFileA, FindClose.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_attributes.h"
#include "kernel/files/folder_listing.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/wildcard.h"
#include "kernel/threads/kernel_object.h"

namespace platform::kernel {

namespace {

// Holds a snapshot of the matching entries taken at FindFirstFileA and hands them out in order.
// Changes made to the folder afterwards never show in the search.
class FindObject final : public KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAA> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAA& data) {
    // Once every entry has been handed out, each later call returns false.
    if (next_ >= entries_.size()) return false;
    data = entries_[next_++];
    return true;
  }

 private:
  std::vector<WIN32_FIND_DATAA> entries_;
  std::size_t next_ = 0;
};

bool MakeFindData(const std::string& name, const std::string& hostPath, DriveKind kind, WIN32_FIND_DATAA& data) {
  struct stat info {};
  // A name of MAX_PATH or more would not fit cFileName with its null. Entries whose stat fails,
  // such as a dangling link or one removed since the listing, are skipped.
  if (name.size() >= MAX_PATH || stat(hostPath.c_str(), &info) != 0) return false;
  data = WIN32_FIND_DATAA{};
  data.dwFileAttributes = AttributesOf(info, kind);
  // A symbolic link is marked as the original marks its links (reparse
  // points), so that walkers can leave it alone.
  constexpr DWORD kReparsePoint = 0x400;
  // stat follows links for attributes, times and size; lstat only tests whether the entry itself
  // is a link.
  struct stat link {};
  if (lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) data.dwFileAttributes |= kReparsePoint;
  data.ftCreationTime = FileTimeOf(info.st_ctim);
  data.ftLastAccessTime = FileTimeOf(info.st_atim);
  data.ftLastWriteTime = FileTimeOf(info.st_mtim);
  // Folders keep size zero from the cleared data.
  if (!S_ISDIR(info.st_mode)) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  // The terminating null is copied too; the size check above keeps it inside cFileName.
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return true;
}

// The entries of the folder that match the pattern; "." and ".." as the
// original lists them, for every folder but a root.
std::vector<WIN32_FIND_DATAA> FindEntries(const HostLocation& folder, const std::string& pattern) {
  std::vector<WIN32_FIND_DATAA> found;
  WIN32_FIND_DATAA data;
  // Both "." and ".." get the searched folder's own stat, not its parent's.
  if (!folder.isRoot) {
    for (const char* dots : {".", ".."}) {
      if (MatchesWildcard(pattern, dots) && MakeFindData(dots, folder.ReadPath(), folder.drive.kind, data)) {
        found.push_back(data);
      }
    }
  }
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (MatchesWildcard(pattern, entry.name) && MakeFindData(entry.name, entry.hostPath, folder.drive.kind, data)) {
      found.push_back(data);
    }
  }
  return found;
}

}  // namespace

}  // namespace platform::kernel

HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData) {
  using namespace platform::kernel;
  std::optional<WinPath> path = ParseWinPath(fileName, /*allowWildcards=*/true);
  if (!path) return INVALID_HANDLE_VALUE;
  // A path that names no entry leaves no pattern to match.
  if (findData == nullptr || path->names.empty()) {
    SetLastError(findData == nullptr ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The last name is the pattern and the rest name the folder: "C:\docs\*.txt" gives pattern
  // "*.txt" in folder C:\docs.
  const std::string pattern = path->names.back();
  path->names.pop_back();
  const std::optional<HostLocation> folder = Locate(*path);
  if (!folder) return INVALID_HANDLE_VALUE;
  if (!folder->Exists() || !IsHostDirectory(folder->ReadPath())) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindObject>(FindEntries(*folder, pattern));
  // The first match goes straight into findData. With no match, no handle is created and the
  // snapshot is dropped.
  if (!search->Next(*findData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = InsertHandle(std::move(search));
  // A null from InsertHandle is reported as a full handle table. Success clears the last error
  // explicitly.
  SetLastError(handle != nullptr ? ERROR_SUCCESS : ERROR_TOO_MANY_OPEN_FILES);
  return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findData) {
  // Only FindObject handles are returned here, so a file or event handle fails with
  // ERROR_INVALID_HANDLE.
  auto search = platform::kernel::LookupHandleAs<platform::kernel::FindObject>(findFile);
  if (!search) return platform::kernel::FailWith(ERROR_INVALID_HANDLE);
  if (findData == nullptr) return platform::kernel::FailWith(ERROR_INVALID_PARAMETER);
  // Running past the snapshot reports ERROR_NO_MORE_FILES, which callers loop on.
  if (!search->Next(*findData)) return platform::kernel::FailWith(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // The type check comes first, so FindClose never closes a handle of another kind.
  if (!platform::kernel::LookupHandleAs<platform::kernel::FindObject>(findFile) ||
      !platform::kernel::CloseHandleEntry(findFile)) {
    return platform::kernel::FailWith(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

// Calls on files and directories by name: attributes, create, delete and
// rename, and whether a path is in use.
#include <string>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

// Only a drive letter followed by ":\", such as "C:\", is a root.
bool IsDriveRoot(std::string_view path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

// Whether path lies inside directory (both native full paths).
bool IsInside(const VolumeRecord* volume, std::string_view path, std::string_view directory) {
  // A trailing backslash is dropped so "C:\dir\" and "C:\dir" are treated alike.
  if (!directory.empty() && directory.back() == '\\') directory.remove_suffix(1);
  // The separator must follow, or "C:\ab" would hold "C:\abc\x".
  return path.size() > directory.size() && path[directory.size()] == '\\' &&
         SamePath(volume, path.substr(0, directory.size()), directory);
}

bool IsStandardDirectory(const VolumeRecord* volume, const std::string& path) {
  for (const FileSpec* spec : StandardDirectories()) {
    // Only standard directories on the same volume are compared.
    if (VolumeOf(*spec) != volume) continue;
    char full[kFilePathBufferSize];
    // The caller's last error is saved and restored, so a failed GetFullPath here does not replace
    // it.
    const FileErr saved = fileGetError();
    const bool got = spec->GetFullPath(full) == 0;
    SetError(saved);
    if (got && SamePath(volume, full, path)) return true;
  }
  return false;
}

// Volume and native path of a spec, with its medium checked.
struct Target {
  VolumeRecord* volume = nullptr;
  char path[kFilePathBufferSize] = "";
};

FileErr TargetOf(const FileSpec& spec, Target& target) { return VolumeAndPathOf(spec, &target.volume, target.path); }

}  // namespace

FileErr GetAttributes(const std::string& nativePath, DWORD* attributes) {
  // A drive root is reported as a directory without calling Windows.
  if (IsDriveRoot(nativePath)) {
    *attributes = FILE_ATTRIBUTE_DIRECTORY;
    return SetError(0);
  }
  return Run(nativePath, [&] {
    *attributes = GetFileAttributesA(nativePath.c_str());
    // INVALID_FILE_ATTRIBUTES is the failure value, turned into an error through Win32Result.
    return *attributes == INVALID_FILE_ATTRIBUTES ? Win32Result(FALSE) : DWORD{0};
  });
}

bool InUse(const VolumeRecord* volume, const std::string& nativePath, DWORD attributes) {
  const FileState& state = State();
  // A file is in use only when an open file on the same volume has the same path.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    for (const auto& file : state.openFiles) {
      if (file->volume == volume && SamePath(volume, file->path, nativePath)) return true;
    }
    return false;
  }
  // A drive root and any standard directory count as in use, and so does any directory holding an
  // open file anywhere below it.
  if (IsDriveRoot(nativePath) || IsStandardDirectory(volume, nativePath)) return true;
  for (const auto& file : state.openFiles) {
    if (file->volume == volume && IsInside(volume, file->path, nativePath)) return true;
  }
  return false;
}

}  // namespace vorlak::file

using namespace vorlak::file;

FileErr fileCreate(const FileSpec& spec, std::uint16_t flags) {
  Target target;
  if (const FileErr error = TargetOf(spec, target); error != 0) return error;
  const std::string path = target.path;
  const bool directory = (flags & kFileCreateDirectory) != 0;
  DWORD attributes = 0;
  const FileErr found = GetAttributes(path, &attributes);
  if (found == 0) {
    const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // An existing entry of the requested kind gives kFileErrExists; one of the other kind gives
    // kFileErrWrongKind.
    return SetError(isDirectory == directory ? kFileErrExists : kFileErrWrongKind);
  }
  // Any error other than "not found" is passed on unchanged.
  if (found != kFileErrNotFound) return found;

  FileErr error = 0;
  if (directory) {
    error = Run(path, [&] { return Win32Result(CreateDirectoryA(path.c_str(), nullptr)); });
  } else {
    HANDLE handle = INVALID_HANDLE_VALUE;
    error = Run(path, [&] {
      // CREATE_NEW refuses to overwrite a file, and the handle is closed at once; the file only
      // needs to exist.
      handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
      return Win32Result(handle != INVALID_HANDLE_VALUE);
    });
    if (error == 0) error = Run(path, [&] { return Win32Result(CloseHandle(handle)); });
  }
  if (error != 0) return error;
  // Attributes are set after creation, so hidden and read-only apply to both files and
  // directories.
  DWORD wanted = FILE_ATTRIBUTE_NORMAL;
  if ((flags & kFileCreateHidden) != 0) wanted |= FILE_ATTRIBUTE_HIDDEN;
  if ((flags & kFileCreateReadOnly) != 0) wanted |= FILE_ATTRIBUTE_READONLY;
  return Run(path, [&] { return Win32Result(SetFileAttributesA(path.c_str(), wanted)); });
}

FileErr fileDelete(const FileSpec& spec) {
  Target target;
  if (const FileErr error = TargetOf(spec, target); error != 0) return error;
  const std::string path = target.path;
  DWORD attributes = 0;
  if (const FileErr error = GetAttributes(path, &attributes); error != 0) return error;
  // Open files, directories holding them, roots and standard directories are refused before
  // anything is removed.
  if (InUse(target.volume, path, attributes)) return SetError(kFileErrInUse);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Run(path, [&] { return Win32Result(RemoveDirectoryA(path.c_str())); });
  }
  return Run(path, [&] { return Win32Result(DeleteFileA(path.c_str())); });
}

FileErr fileRename(const FileSpec& spec, const char* newName) {
  Target target;
  if (const FileErr error = TargetOf(spec, target); error != 0) return error;
  const std::string path = target.path;
  DWORD attributes = 0;
  if (const FileErr error = GetAttributes(path, &attributes); error != 0) return error;
  // A read-only entry is refused before the in-use check.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return SetError(kFileErrAccessDenied);
  if (InUse(target.volume, path, attributes)) return SetError(kFileErrInUse);
  // The new name must suit the same volume's naming rules.
  if (newName == nullptr || fileIsValidName(newName, 0, target.volume->Handle()) == 0) return SetError(kFileErrBadName);

  // The new name keeps the old directory: "C:\dir\old.txt" with "new.txt" gives "C:\dir\new.txt".
  const std::string newPath = path.substr(0, path.rfind('\\') + 1) + newName;
  DWORD existing = 0;
  const FileErr found = GetAttributes(newPath, &existing);
  // An existing entry under the new name is never overwritten.
  if (found == 0) return SetError(kFileErrExists);
  if (found != kFileErrNotFound) return found;
  return Run(path, [&] { return Win32Result(MoveFileA(path.c_str(), newPath.c_str())); });
}

FileErr fileReplace(const FileSpec& replacement, const FileSpec& target) {
  Target from;
  Target to;
  if (const FileErr error = TargetOf(replacement, from); error != 0) return error;
  if (const FileErr error = TargetOf(target, to); error != 0) return error;
  // MOVEFILE_REPLACE_EXISTING overwrites the target. The call runs under the target path's drive,
  // and no in-use or attribute checks are made here.
  return Run(to.path, [&] { return Win32Result(MoveFileExA(from.path, to.path, MOVEFILE_REPLACE_EXISTING)); });
}

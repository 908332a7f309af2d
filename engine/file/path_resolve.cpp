// Turning path text into a volume and a normalised volume-relative path:
// the volume from a drive letter, a network share or the current directory;
// relative paths made absolute; "." and ".." folded; every name checked
// against the volume's naming rules.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "file/file_state.h"

namespace vorlak::file {

namespace {

bool StartsWithDrive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

FileErr VolumeOfDrive(char letter, VolumeRecord*& volume) {
  DriveEntry* drive = DriveOfLetter(letter);
  if (drive == nullptr) return kFileErrBadPath;
  if (drive->volume == nullptr && fileMountVolume(drive->number) == nullptr) {
    // A medium that is already registered is mounted again under its old
    // volume; the drive then holds that one.
    if (fileGetError() != kFileErrAlreadyMounted || drive->volume == nullptr) return fileGetError();
  }
  volume = drive->volume;
  return 0;
}

FileErr VolumeOfShare(std::string_view text, VolumeRecord*& volume, std::size_t* restStart) {
  ShareName share;
  if (!ParseShare(text, &share, restStart)) return kFileErrBadPath;
  MediumInfo info;
  const std::string root(text.substr(0, *restStart + 1));
  if (const FileErr error = ReadMediumInfo(root, nullptr, &info); error != 0) return error;
  volume = FindMatchingVolume(info, nullptr, &share);
  if (volume == nullptr) volume = RegisterVolume(info, nullptr, &share);
  return 0;
}

// The current directory of the volume's drive, without the drive and with
// "" for its root.
FileErr DriveCurrentDirectory(VolumeRecord& volume, std::string& directory) {
  directory.clear();
  if (volume.drive == nullptr) return 0;
  if (const FileErr error = CheckMedium(&volume); error != 0) return error;
  const char drive[] = {static_cast<char>(volume.drive->letter), ':', '\0'};
  char text[MAX_PATH + 1] = "";
  if (!SetCurrentDirectoryA(drive)) return MapWin32Error(GetLastError());
  const DWORD length = GetCurrentDirectoryA(sizeof text, text);
  if (length < 2 || length >= sizeof text) return kFileErrBadPath;
  directory.assign(text + 2, length - 2);
  std::replace(directory.begin(), directory.end(), '/', '\\');
  if (directory == "\\") directory.clear();
  return 0;
}

// Appends the components of relative to path ("" for the root).
FileErr FoldComponents(const VolumeRecord& volume, std::string_view relative, std::string& path) {
  const auto fits = [&] { return path.size() + 1 < volume.medium.maxPathLength; };
  if (relative.empty()) return fits() ? 0 : kFileErrBadPath;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(relative.find('\\', start), relative.size());
    const std::string_view name = relative.substr(start, end - start);
    // An empty name is a doubled or trailing backslash.
    if (name.empty()) return kFileErrBadPath;
    if (name == "..") {
      if (path.empty()) return kFileErrBadPath;
      path.erase(path.rfind('\\'));
    } else if (name != ".") {
      if (!IsValidName(name, volume.medium)) return kFileErrBadPath;
      path += '\\';
      path += name;
    }
    if (!fits()) return kFileErrBadPath;
    if (end == relative.size()) return 0;
    start = end + 1;
  }
}

}  // namespace

bool JoinToShareDirectory(std::string_view directory, std::string_view relative, std::string* joined) {
  if (directory == "\\") directory = {};  // the root adds only its separator
  // The joined text is a path like any other given as text, and as bounded.
  if (directory.size() + 1 + relative.size() > kFileMaxPathText) return false;
  joined->assign(directory);
  *joined += '\\';
  joined->append(relative);
  return true;
}

bool ParseShare(std::string_view path, ShareName* share, std::size_t* restStart) {
  if (!IsNetworkPath(path)) return false;
  const std::size_t serverEnd = path.find('\\', 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return false;
  const std::size_t shareEnd = path.find('\\', serverEnd + 1);
  if (shareEnd == std::string_view::npos || shareEnd == serverEnd + 1) return false;
  share->server = std::string(path.substr(2, serverEnd - 2));
  share->share = std::string(path.substr(serverEnd + 1, shareEnd - serverEnd - 1));
  *restStart = shareEnd;
  return true;
}

FileErr ResolvePath(VolumeRecord*& volume, std::string text, std::string& path) {
  if (text.empty()) return kFileErrBadPath;
  std::replace(text.begin(), text.end(), '/', '\\');
  std::size_t relativeStart = 0;
  if (StartsWithDrive(text)) {
    if (volume != nullptr) return kFileErrBadPath;
    if (const FileErr error = VolumeOfDrive(text[0], volume); error != 0) return error;
    relativeStart = 2;
  } else if (IsNetworkPath(text)) {
    if (volume != nullptr) return kFileErrBadPath;
    if (const FileErr error = VolumeOfShare(text, volume, &relativeStart); error != 0) return error;
  } else if (volume == nullptr) {
    const FileSpec& current = State().current;
    volume = VolumeOf(current);
    if (volume == nullptr) return kFileErrBadPath;
    // A share has no current directory of its own in Windows: relative
    // paths on it start from the manager's current directory.
    if (volume->drive == nullptr && text[0] != '\\') {
      std::string joined;
      if (!JoinToShareDirectory(current.Path(), text, &joined)) return kFileErrBadPath;
      text = std::move(joined);
    }
  }
  std::string_view relative = std::string_view(text).substr(relativeStart);

  path.clear();
  if (!relative.empty() && relative[0] == '\\') {
    relative.remove_prefix(1);  // absolute: a lone backslash is the root
  } else if (const FileErr error = DriveCurrentDirectory(*volume, path); error != 0) {
    return error;
  }
  if (const FileErr error = FoldComponents(*volume, relative, path); error != 0) return error;
  if (path.empty()) path = "\\";
  return 0;
}

}  // namespace vorlak::file

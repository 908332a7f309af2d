// Writing a configuration file so that a failure part-way never loses it:
// the whole new text goes to a staging file beside it, reaches the disk,
// and then takes the old file's place in a single rename.
#include <string>

#include "config/config_state.h"

namespace vorlak::config {

namespace {

// The few Windows errors a flush reports, as the file manager's codes.
FileErr FileErrorOf(DWORD win32Error) {
  switch (win32Error) {
    case ERROR_FILE_NOT_FOUND: return kFileErrNotFound;
    case ERROR_PATH_NOT_FOUND: return kFileErrPathNotFound;
    case ERROR_ACCESS_DENIED: return kFileErrAccessDenied;
    case ERROR_WRITE_PROTECT: return kFileErrWriteProtected;
    case ERROR_NOT_READY: return kFileErrMediumMissing;
    case ERROR_SHARING_VIOLATION: return kFileErrSharing;
    case ERROR_DISK_FULL: return kFileErrDiskFull;
    default: return kFileErrSystem;
  }
}

// "NAME.INI.$$$" beside "NAME.INI"; on volumes of 8.3 names "NAME.$IN".
FileSpec StagingSpecBeside(const FileSpec& spec) {
  const std::string path = spec.Path();
  FileSpec longName(spec.Volume(), (path + ".$$$").c_str());
  if (!longName.IsEmpty()) return longName;
  const std::size_t dot = path.find('.', path.rfind('\\') + 1);
  const std::string stem = path.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1, 2);
  return FileSpec(spec.Volume(), (stem + ".$" + extension).c_str());
}

ConfigErr FlushToDisk(FileHandle* file) {
  const HANDLE handle = fileBorrowOSHandle(file);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return fileGetError();
  const bool flushed = FlushFileBuffers(handle) != 0;
  const DWORD error = flushed ? 0 : GetLastError();
  fileReturnOSHandle(file);
  return flushed ? 0 : FileErrorOf(error);
}

ConfigErr WriteWholeFile(const FileSpec& spec, std::string_view text) {
  ScopedFile file(fileOpen(spec, kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate));
  if (file.get() == nullptr) return fileGetError();
  std::uint32_t length = static_cast<std::uint32_t>(text.size());
  if (length != 0) {
    if (const FileErr error = fileWrite(file.get(), text.data(), &length); error != 0) return error;
  }
  if (const ConfigErr error = FlushToDisk(file.get()); error != 0) return error;
  return file.Close();
}

}  // namespace

ConfigErr WriteConfigFile(const FileSpec& spec, std::string_view text) {
  const FileSpec staging = StagingSpecBeside(spec);
  if (staging.IsEmpty()) return fileGetError();
  ConfigErr error = WriteWholeFile(staging, text);
  if (error == 0) error = fileReplace(staging, spec);
  if (error != 0) fileDelete(staging);
  return error;
}

}  // namespace vorlak::config

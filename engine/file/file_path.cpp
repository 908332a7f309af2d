// FileSpec: the shared, reference-counted path block and its accessors.
#include <cstring>
#include <string>

#include "file/file_state.h"

// Shared by every FileSpec copied from the one that made it; the last holder to release it deletes
// it.
struct FileSpecBlock {
  std::int32_t references = 1;
  FileVolume* volume = nullptr;  // its handle: a successor in the same place is not it
  std::string path;              // volume-relative, normalised

  // A spec may outlive the volume it was made on: null once that is gone.
  vorlak::file::VolumeRecord* LiveVolume() const { return vorlak::file::CheckVolume(volume); }
};

using namespace vorlak::file;

namespace vorlak::file {

// Compares byte for byte on a case-sensitive medium, otherwise ignoring case, so "\DATA" matches
// "\data" there.
bool SamePath(const VolumeRecord* volume, std::string_view a, std::string_view b) {
  return volume->medium.caseSensitive != 0 ? a == b : EqualsIgnoringCase(a, b);
}

VolumeRecord* VolumeOf(const FileSpec& spec) { return CheckVolume(spec.Volume()); }

// buffer must hold kFilePathBufferSize bytes, the size GetVolumeAndPath assumes when called here.
FileErr VolumeAndPathOf(const FileSpec& spec, VolumeRecord** volume, char* buffer) {
  FileVolume* handle = nullptr;
  if (const FileErr error = spec.GetVolumeAndPath(&handle, buffer); error != 0) return error;
  *volume = CheckVolume(handle);
  return *volume != nullptr ? 0 : SetError(kFileErrBadDrive);
}

}  // namespace vorlak::file

// ResolvePath takes the volume by reference and may replace it, as for a null handle, where the
// text picks the drive; the block keeps the volume it settled on. On failure block_ stays null, so
// the spec is empty with the error set.
void FileSpec::Build(FileVolume* handle, const char* text) {
  VolumeRecord* volume = CheckVolume(handle);
  std::string path;
  const FileErr error = ResolvePath(volume, text, path);
  if (error != 0) {
    SetError(error);
    return;
  }
  block_ = new FileSpecBlock{1, volume->Handle(), std::move(path)};
  SetError(0);
}

FileSpec::FileSpec(const char* path) {
  // strnlen stops one past the limit, so any longer text counts as 256 and is refused without
  // reading it all.
  const std::size_t length = path != nullptr ? strnlen(path, kFileMaxPathText + 1) : 0;
  if (length == 0 || length > kFileMaxPathText) {
    SetError(kFileErrBadPath);
    return;
  }
  Build(nullptr, path);
}

FileSpec::FileSpec(const FileSpec& directory, const char* name) {
  const std::size_t nameLength = name != nullptr ? strnlen(name, kFileMaxPathText) : 0;
  // Room is left for the separator: "\sub" (4) with a 251-character name sums to 255 and is
  // refused, since the joined text would be 256.
  if (directory.IsEmpty() || nameLength == 0 || directory.block_->path.size() + nameLength >= kFileMaxPathText) {
    SetError(kFileErrBadPath);
    return;
  }
  if (directory.block_->LiveVolume() == nullptr) {
    SetError(kFileErrBadDrive);
    return;
  }
  std::string text = directory.block_->path;
  if (text.back() != '\\') text += '\\';
  text.append(name, nameLength);
  // The joined text is resolved again, so a name of ".." climbs to the parent and one ending in a
  // backslash is refused.
  Build(directory.block_->volume, text.c_str());
}

FileSpec::FileSpec(FileVolume* volume, const char* path) {
  const std::size_t length = path != nullptr ? strnlen(path, kFileMaxPathText + 1) : 0;
  if (CheckVolume(volume) == nullptr || length == 0 || length > kFileMaxPathText) {
    SetError(kFileErrBadPath);
    return;
  }
  Build(volume, path);
}

// A copy shares the block and adds a reference; copying an empty spec leaves this one empty and
// sets kFileErrBadPath.
FileSpec::FileSpec(const FileSpec& other) : block_(other.block_) {
  if (block_ != nullptr) ++block_->references;
  SetError(block_ != nullptr ? 0 : kFileErrBadPath);
}

FileSpec& FileSpec::operator=(const FileSpec& other) {
  // Assigning the same block changes no count; otherwise the new block gains its reference before
  // the old one is released.
  if (other.block_ != block_) {
    if (other.block_ != nullptr) ++other.block_->references;
    Release();
    block_ = other.block_;
  }
  SetError(block_ != nullptr ? 0 : kFileErrBadPath);
  return *this;
}

FileSpec::~FileSpec() { Release(); }

void FileSpec::Release() {
  if (block_ != nullptr && --block_->references == 0) delete block_;
  block_ = nullptr;
}

const char* FileSpec::Path() const { return block_ != nullptr ? block_->path.c_str() : ""; }

// Null once the volume is unmounted, though the block still keeps its handle.
FileVolume* FileSpec::Volume() const { return block_ != nullptr ? HandleOf(block_->LiveVolume()) : nullptr; }

FileErr FileSpec::Equals(const FileSpec& other) const {
  if (block_ == nullptr || other.block_ == nullptr) return SetError(kFileErrBadPath);
  // One block always equals itself, even on a volume that is gone; two blocks need one live volume
  // and paths matching by its case rule.
  const bool same = block_ == other.block_ ||
                    (block_->LiveVolume() != nullptr && block_->LiveVolume() == other.block_->LiveVolume() &&
                     SamePath(block_->LiveVolume(), block_->path, other.block_->path));
  return SetError(same ? 0 : kFileErrSpecsDiffer);
}

FileErr FileSpec::GetFullPath(char* buffer, std::size_t size) const {
  if (block_ == nullptr) return SetError(kFileErrBadPath);
  if (block_->LiveVolume() == nullptr) return SetError(kFileErrBadDrive);
  // The path's leading backslash is dropped because the root ends with one: "R:\" and "\data\x"
  // give "R:\data\x".
  const std::string full = VolumeRoot(*block_->LiveVolume()) + block_->path.substr(1);
  return SetError(CopyOut(full, buffer, size) ? 0 : kFileErrBadPath);
}

FileErr FileSpec::GetDirectory(char* buffer, std::size_t size) const {
  if (block_ == nullptr) return SetError(kFileErrBadPath);
  // The leading backslash is always found: "\data\file.vlk" gives "\data", while "\x" and the root
  // "\" give "", written as "/". The volume need not still be mounted.
  std::string directory = block_->path.substr(0, block_->path.rfind('\\'));
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  if (directory.empty()) directory = "/";
  return SetError(CopyOut(directory, buffer, size) ? 0 : kFileErrBadPath);
}

FileErr FileSpec::GetVolume(FileVolume** volume) const {
  if (block_ == nullptr) return SetError(kFileErrBadPath);
  if (block_->LiveVolume() == nullptr) return SetError(kFileErrBadDrive);
  if (volume != nullptr) *volume = block_->volume;
  return SetError(0);
}

FileErr FileSpec::GetVolumeAndPath(FileVolume** volume, char* buffer, std::size_t size) const {
  // *volume is written before the medium check runs, so it is set even when that check fails.
  if (const FileErr error = GetFullPath(buffer, size); error != 0) return error;
  if (volume != nullptr) *volume = block_->volume;
  return CheckMedium(block_->LiveVolume());
}

FileErr fileCheckPath(const FileSpec& spec) {
  char path[kFilePathBufferSize];
  if (const FileErr error = spec.GetVolumeAndPath(nullptr, path); error != 0) return error;
  DWORD attributes = 0;
  return GetAttributes(path, &attributes);
}

// The assignment sets the last error, so an empty standard directory answers kFileErrBadPath.
FileErr fileGetAppDirectory(FileSpec* spec) {
  if (spec == nullptr) return SetError(kFileErrBadPath);
  *spec = State().application;
  return fileGetError();
}

FileErr fileGetSystemDirectory(FileSpec* spec) {
  if (spec == nullptr) return SetError(kFileErrBadPath);
  *spec = State().system;
  return fileGetError();
}

FileErr fileGetCurrentDirectory(FileSpec* spec) {
  if (spec == nullptr) return SetError(kFileErrBadPath);
  *spec = State().current;
  return fileGetError();
}

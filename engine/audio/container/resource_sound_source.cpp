/*
 * Presents an archive resource as a SoundSource. The constructor asks the resource manager for the
 * resource's size and keeps any error, and every later Read returns that error. Reads otherwise go
 * through resRead, and a short read becomes kResErrPastEnd.
 */
#include "audio/container/resource_sound_source.h"

namespace vorlak::audio::container {

ResourceSoundSource::ResourceSoundSource(ResRef ref) : ref_(ref) {
  FileHandle* file = nullptr;
  std::uint32_t offset = 0;
  error_ = resGetFileLocation(ref, &file, &offset, &size_);
  // On error the size reads as 0.
  if (error_ != 0) size_ = 0;
}

AudioErr ResourceSoundSource::Read(void* destination, std::uint32_t count, std::uint32_t offset) {
  if (error_ != 0) return error_;
  std::uint32_t length = count;
  if (const ResErr error = resRead(ref_, destination, &length, offset)) return error;
  return length == count ? 0 : kResErrPastEnd;
}

}  // namespace vorlak::audio::container

// A sound read piece by piece from its archive (a streamed sound), through
// the resource manager.
#pragma once

#include "audio/container/sound_source.h"
#include "res/res.h"

namespace vorlak::audio::container {

class ResourceSoundSource final : public SoundSource {
 public:
  // Error() tells whether the resource could be measured.
  explicit ResourceSoundSource(ResRef ref);

  // 0, or the resource manager's error for a bad reference.
  AudioErr Error() const { return error_; }
  std::uint32_t Size() const override { return size_; }
  // The resource manager's error, passed through.
  AudioErr Read(void* destination, std::uint32_t count, std::uint32_t offset) override;

 private:
  ResRef ref_;
  std::uint32_t size_ = 0;
  AudioErr error_ = 0;
};

}  // namespace vorlak::audio::container

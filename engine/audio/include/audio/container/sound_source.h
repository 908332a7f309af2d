// Where a sound container's bytes come from while its headers are read: a
// resource in memory, or one read piece by piece from its archive. Every
// read is bounded by the source's size.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "audio/container/sound_errors.h"

namespace vorlak::audio::container {

class SoundSource {
 public:
  // Bytes in the whole resource.
  virtual std::uint32_t Size() const = 0;
  // Reads exactly count bytes at offset (the caller keeps offset + count
  // within Size()); 0 or the read's error.
  virtual AudioErr Read(void* destination, std::uint32_t count, std::uint32_t offset) = 0;

 protected:
  ~SoundSource() = default;
};

class MemorySoundSource final : public SoundSource {
 public:
  explicit MemorySoundSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint32_t Size() const override {
    return bytes_.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes_.size());
  }
  AudioErr Read(void* destination, std::uint32_t count, std::uint32_t offset) override {
    if (std::uint64_t{offset} + count > bytes_.size()) return kSoundErrNotContainer;
    if (count != 0) std::memcpy(destination, bytes_.data() + offset, count);
    return 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace vorlak::audio::container

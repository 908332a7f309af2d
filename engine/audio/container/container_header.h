// The 12-byte header that opens every sound and music resource: the magic
// "VRLK", the count of bytes that follow that field, and the form type.
#pragma once

#include <cstdint>
#include <span>

#include "audio/container/sound_errors.h"

namespace vorlak::audio::container {

enum class SoundForm { kWave, kMidi };

inline constexpr std::uint32_t kContainerHeaderSize = 12;

struct ContainerHeader {
  SoundForm form = SoundForm::kWave;
  std::uint32_t size = 0;  // bytes after the size field: form type and chunks
  // One past the container's last byte (8 + size), in 64 bits so that a
  // size near 2^32 cannot wrap.
  std::uint64_t End() const { return std::uint64_t{size} + 8; }
};

// 0, or kSoundErrNotContainer unless the bytes start with the magic, a size
// above 3 and the form type WAVE or MIDI.
AudioErr ReadContainerHeader(std::span<const std::uint8_t> bytes, ContainerHeader& out);

}  // namespace vorlak::audio::container

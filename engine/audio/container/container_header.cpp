/*
 * Reads the 12-byte opening header of a sound or music resource and fills `out` only after every
 * check passes. Fewer than 12 bytes makes the reader fail. The size counts the 4-byte form type,
 * so a size of 3 or less is refused.
 */
#include "audio/container/container_header.h"

#include "audio/container/sound_chunk.h"
#include "common/big_endian.h"
#include "common/tag.h"

namespace vorlak::audio::container {

AudioErr ReadContainerHeader(std::span<const std::uint8_t> bytes, ContainerHeader& out) {
  BigEndianReader reader(bytes);
  const std::uint32_t magic = ReadFourcc(reader);
  const std::uint32_t size = reader.U32();
  const std::uint32_t form = ReadFourcc(reader);
  if (reader.Failed() || magic != MakeTag("VRLK") || size <= 3) return kSoundErrNotContainer;
  if (form == MakeTag("WAVE")) {
    out.form = SoundForm::kWave;
  } else if (form == MakeTag("MIDI")) {
    out.form = SoundForm::kMidi;
  } else {
    return kSoundErrNotContainer;
  }
  out.size = size;
  return 0;
}

}  // namespace vorlak::audio::container

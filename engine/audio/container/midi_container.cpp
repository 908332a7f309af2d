/*
 * Reads a MIDI container held whole in memory. It checks the shared header, requires `MThd` right
 * after it and validates its fields, then walks the chunks to the even-rounded end of the
 * container. Along the way it collects at most one program map and one key map and every track
 * payload; unknown chunks are skipped. `out` is assigned only on success.
 */
#include "audio/container/midi_container.h"

#include "audio/container/container_header.h"
#include "audio/container/sound_chunk.h"
#include "common/big_endian.h"
#include "common/tag.h"

namespace vorlak::audio::container {
namespace {

constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::uint32_t kMinHeaderPayload = 6;

// A map is a u16 count followed by 4 bytes per entry. Bytes after the last entry are allowed. For
// example, a count of 3 needs 12 bytes, so a payload of {0,3,0,1,0,1} with 4 bytes left is
// refused.
AudioErr ParseMap(std::span<const std::uint8_t> payload, bool& present, std::vector<MidiMapEntry>& entries) {
  if (present) return kSoundErrNotContainer;
  BigEndianReader reader(payload);
  const std::uint16_t count = reader.U16();
  if (reader.Failed() || reader.Remaining() < std::size_t{4} * count) return kSoundErrNotContainer;
  entries.resize(count);
  for (MidiMapEntry& entry : entries) {
    entry.number = reader.U16();
    entry.channelMask = reader.U16();
  }
  present = true;
  return 0;
}

// Rounds up to the next even number, so 7 becomes 8 and 8 stays 8.
constexpr std::uint64_t RoundUpEven(std::uint64_t value) { return (value + 1) & ~std::uint64_t{1}; }

}  // namespace

AudioErr ReadMidiContainer(std::span<const std::uint8_t> resource, MidiContainer& out) {
  ContainerHeader container;
  if (const AudioErr error = ReadContainerHeader(resource, container)) return error;
  if (container.form != SoundForm::kMidi || container.End() > resource.size()) return kSoundErrNotContainer;
  // Bytes in the resource past the container's end are ignored.
  const std::span<const std::uint8_t> body = resource.first(static_cast<std::size_t>(container.End()));
  // When End() is odd, listEnd lies one past the body's last byte.
  const std::uint64_t listEnd = RoundUpEven(container.End());

  BigEndianReader reader(body);
  reader.Seek(kContainerHeaderSize);
  const std::uint32_t headerFourcc = ReadFourcc(reader);
  const std::uint32_t headerSize = reader.U32();
  if (reader.Failed() || headerFourcc != MakeTag("MThd")) return kSoundErrUnsupported;
  if (headerSize < kMinHeaderPayload) return kSoundErrUnsupported;
  // Any `MThd` payload past 6 bytes is skipped. For example, a header size of 6 starts the chunk
  // walk at 12 + 8 + 6 = 26.
  std::uint64_t position = kContainerHeaderSize + kChunkHeaderSize + std::uint64_t{headerSize};
  if (position > body.size()) return kSoundErrNotContainer;

  MidiContainer result;
  result.format = reader.U16();
  result.trackCount = reader.U16();
  result.division = reader.U16();
  // A division with its top bit set is SMPTE timing.
  if (result.format > 1 || result.trackCount == 0 || (result.division & 0x8000) != 0) return kSoundErrUnsupported;

  while (position < listEnd) {
    if (position + kChunkHeaderSize > body.size()) return kSoundErrNotContainer;
    reader.Seek(static_cast<std::size_t>(position));
    const std::uint32_t fourcc = ReadFourcc(reader);
    const std::uint32_t size = reader.U32();
    const std::uint64_t payloadAt = position + kChunkHeaderSize;
    // The payload must be in the resource; its pad byte may be the one the
    // container's own rounding adds past the last byte.
    if (payloadAt + size > body.size()) return kSoundErrNotContainer;
    const auto payload = body.subspan(static_cast<std::size_t>(payloadAt), size);
    AudioErr error = 0;
    if (fourcc == MakeTag("Prg#")) {
      error = ParseMap(payload, result.hasProgramMap, result.programMap);
    } else if (fourcc == MakeTag("Key#")) {
      error = ParseMap(payload, result.hasKeyMap, result.keyMap);
    } else if (fourcc == MakeTag("MTrk")) {
      // Tracks are views into `resource`, which must outlive any use of them.
      result.tracks.push_back(payload);
    }
    if (error != 0) return error;
    // The step skips the pad byte; for example, a 9-byte payload at 40 puts the next chunk at 50.
    position = payloadAt + RoundUpEven(size);
  }
  // The loop stops once position reaches listEnd, so this refuses a final chunk whose rounding
  // carries the position past listEnd.
  if (position != listEnd) return kSoundErrNotContainer;
  out = std::move(result);
  return 0;
}

}  // namespace vorlak::audio::container

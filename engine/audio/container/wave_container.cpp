#include "audio/container/wave_container.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "audio/container/container_header.h"
#include "common/big_endian.h"
#include "common/tag.h"

namespace vorlak::audio::container {
namespace {

constexpr std::uint32_t kChunkHeaderSize = 8;

// A `Cue#` payload: u16 count, then count entries. A count of 0 yields no
// cues, which leaves the cues of an earlier chunk in place.
AudioErr ParseCues(std::span<const std::uint8_t> payload, std::vector<WaveCue>& cues) {
  BigEndianReader reader(payload);
  const std::uint16_t count = reader.U16();
  if (reader.Failed()) return kSoundErrNotContainer;
  if (count == 0) return 0;
  std::vector<WaveCue> parsed(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t start = reader.Position();
    WaveCue& cue = parsed[i];
    cue.position = reader.U32();
    const std::uint8_t length = reader.U8();
    cue.name.resize(length);
    if (!reader.Bytes(cue.name.data(), length)) return kSoundErrNotContainer;
    // The last entry's pad byte may be missing at the chunk's end.
    const bool last = i + 1 == count;
    if (!last && !reader.Seek(start + CueEntrySize(length))) return kSoundErrNotContainer;
  }
  if (reader.Failed()) return kSoundErrNotContainer;
  cues = std::move(parsed);
  return 0;
}

AudioErr ParseDataHeader(std::span<const std::uint8_t> bytes, WaveDataHeader& header) {
  BigEndianReader reader(bytes);
  header.rate = reader.U16();
  header.frames = reader.U32();
  header.bits = reader.U8();
  header.channels = reader.U8();
  header.encoding = reader.U16();
  header.loopCount = reader.U16();
  const std::uint32_t loopStart = reader.U32();
  const std::uint32_t loopEnd = reader.U32();
  if (reader.Failed()) return kSoundErrNotContainer;
  if (header.loopCount != 0) {
    header.loopStart = loopStart;
    header.loopEnd = loopEnd;
  }
  if (header.rate == 0 || (header.channels != 1 && header.channels != 2) ||
      (header.bits != 8 && header.bits != 16))
    return kSoundErrUnsupported;
  return 0;
}

// The container's first bytes, read at once: its header and the chunk
// headers up to the data's most often lie within them, and each read of a
// streamed sound is a seek and a read of its archive. Reads beyond them, or
// all reads when they could not be read, go to the source itself, which
// then answers with its own error.
class FirstBytes final : public SoundSource {
 public:
  static constexpr std::uint32_t kCount = 512;

  explicit FirstBytes(SoundSource& source) : source_(source) {
    bytes_.resize(std::min(kCount, source.Size()));
    if (source.Read(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()), 0) != 0) bytes_.clear();
  }
  std::uint32_t Size() const override { return source_.Size(); }
  AudioErr Read(void* destination, std::uint32_t count, std::uint32_t offset) override {
    if (std::uint64_t{offset} + count > bytes_.size()) return source_.Read(destination, count, offset);
    if (count != 0) std::memcpy(destination, bytes_.data() + offset, count);
    return 0;
  }

 private:
  SoundSource& source_;
  std::vector<std::uint8_t> bytes_;
};

AudioErr ReadBytes(SoundSource& source, std::vector<std::uint8_t>& bytes, std::uint32_t count, std::uint32_t offset) {
  bytes.resize(count);
  return source.Read(bytes.data(), count, offset);
}

}  // namespace

AudioErr ReadWaveContainer(SoundSource& whole, WaveContainer& out) {
  const std::uint64_t sourceSize = whole.Size();
  if (sourceSize < kContainerHeaderSize) return kSoundErrNotContainer;
  FirstBytes source(whole);
  std::array<std::uint8_t, kContainerHeaderSize> head{};
  if (const AudioErr error = source.Read(head.data(), kContainerHeaderSize, 0)) return error;
  ContainerHeader container;
  if (const AudioErr error = ReadContainerHeader(head, container)) return error;
  if (container.form != SoundForm::kWave || container.End() > sourceSize) return kSoundErrNotContainer;

  WaveContainer result;
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = kContainerHeaderSize;
  for (;;) {
    // Running out of chunks before `Data` is a damaged container.
    if (position + kChunkHeaderSize > container.End()) return kSoundErrNotContainer;
    const auto at = static_cast<std::uint32_t>(position);
    if (const AudioErr error = ReadBytes(source, bytes, kChunkHeaderSize, at)) return error;
    BigEndianReader reader(bytes);
    const std::uint32_t fourcc = ReadFourcc(reader);
    const std::uint32_t size = reader.U32();
    const std::uint64_t payloadEnd = position + kChunkHeaderSize + size;
    if (payloadEnd > container.End()) return kSoundErrNotContainer;
    const std::uint32_t payloadAt = at + kChunkHeaderSize;

    if (fourcc == MakeTag("Data")) {
      if (size < kDataHeaderSize) return kSoundErrNotContainer;
      if (const AudioErr error = ReadBytes(source, bytes, kDataHeaderSize, payloadAt)) return error;
      if (const AudioErr error = ParseDataHeader(bytes, result.header)) return error;
      result.dataOffset = payloadAt + kDataHeaderSize;
      result.encodedLength = size - kDataHeaderSize;
      out = std::move(result);
      return 0;
    }
    if (const AudioErr error = ReadBytes(source, bytes, size, payloadAt)) return error;
    if (fourcc == MakeTag("Cue#")) {
      if (const AudioErr error = ParseCues(bytes, result.cues)) return error;
    } else {
      result.chunks.Add(SoundChunk{fourcc, std::move(bytes), false});
      bytes = {};
    }
    position = payloadEnd;
  }
}

}  // namespace vorlak::audio::container

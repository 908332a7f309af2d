// Sounds made by the writer read back field for field; damaged sounds are
// refused with the audio manager's codes instead of being read past.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/container/wave_container.h"
#include "common/big_endian.h"
#include "sound_writer.h"

namespace vorlak::audio::container {
namespace {

// Each call reads through a new MemorySoundSource over the given bytes, so every read starts again
// from the resource's first byte.
AudioErr Read(const std::vector<std::uint8_t>& bytes, WaveContainer& out) {
  MemorySoundSource source(bytes);
  return ReadWaveContainer(source, out);
}

// A container from raw chunks, so that damaged layouts can be made. The size
// field covers everything written unless given.
struct RawChunk {
  // Written as exactly four bytes, so each tag used here must be four characters long.
  std::string fourcc;
  std::vector<std::uint8_t> payload;
  // Any value other than -1 lets the size field disagree with the payload that follows, as the
  // overrun cases need.
  std::int64_t sizeField = -1;  // -1: the payload's size
};

// Lays out the 12-byte container header (magic, size, form) and then each chunk as fourcc, 32-bit
// big-endian size and payload, with no padding between chunks. The size is written as 0 and
// patched once the length is known. By default it is the resource size minus the 8 bytes of magic
// and size field, so one 2-byte chunk gives 4 + 8 + 2 = 14.
std::vector<std::uint8_t> Container(const std::vector<RawChunk>& chunks, const std::string& form = "WAVE",
                                    std::int64_t containerSize = -1) {
  BigEndianWriter out;
  out.Bytes("VRLK", 4);
  out.U32(0);
  out.Bytes(form.data(), 4);
  for (const RawChunk& chunk : chunks) {
    out.Bytes(chunk.fourcc.data(), 4);
    // A negative sizeField writes the payload's length; a given value is written as is, even when
    // it exceeds the payload.
    out.U32(static_cast<std::uint32_t>(chunk.sizeField >= 0 ? chunk.sizeField : std::int64_t(chunk.payload.size())));
    out.Bytes(chunk.payload.data(), chunk.payload.size());
  }
  out.PatchU32(4, static_cast<std::uint32_t>(containerSize >= 0 ? containerSize : std::int64_t(out.Size() - 8)));
  return out.Take();
}

// A Data payload has 20 header bytes: rate, encoded byte count, bits, channels, then twelve zero
// bytes. After them come encodedBytes zero sample bytes, so 4 encoded bytes make a 24-byte
// payload.
std::vector<std::uint8_t> DataPayload(std::uint16_t rate, std::uint8_t bits, std::uint8_t channels,
                                      std::size_t encodedBytes) {
  BigEndianWriter out;
  out.U16(rate);
  out.U32(static_cast<std::uint32_t>(encodedBytes));
  out.U8(bits);
  out.U8(channels);
  out.U16(0);
  out.U16(0);
  out.U32(0);
  out.U32(0);
  out.Zeros(encodedBytes);
  return out.Take();
}

// The count is written apart from the raw entries, so the two can be made to disagree.
std::vector<std::uint8_t> CuePayload(std::uint16_t count, const std::vector<std::uint8_t>& entries) {
  BigEndianWriter out;
  out.U16(count);
  out.Bytes(entries.data(), entries.size());
  return out.Take();
}

TEST(WaveContainer, WriterSoundReadsBackWithCuesLoopAndWholePayload) {
  std::vector<std::int16_t> samples;
  // 200 interleaved samples at 2 channels make the 100 frames checked below.
  for (int i = 0; i < 200; ++i) samples.push_back(static_cast<std::int16_t>(i * 97 - 9000));
  sndw::WaveParts parts = sndw::Pcm16Sound(11025, 2, samples);
  parts.cues = {{0, "start"}, {40, "mid!"}, {99, "x"}};
  parts.loop = {3, 10, 90};
  // An unknown chunk is kept in the container's chunk list, to be claimed later.
  parts.chunks.push_back({"Xtra", {1, 2, 3}});
  const auto bytes = sndw::WriteWave(parts);
  ASSERT_TRUE(bytes);

  WaveContainer wave;
  ASSERT_EQ(Read(*bytes, wave), 0);
  EXPECT_EQ(wave.header.rate, 11025);
  EXPECT_EQ(wave.header.frames, 100u);
  EXPECT_EQ(wave.header.bits, 16);
  EXPECT_EQ(wave.header.channels, 2);
  EXPECT_EQ(wave.header.encoding, kEncodingPcm);
  EXPECT_EQ(wave.header.loopCount, 3);
  EXPECT_EQ(wave.header.loopStart, 10u);
  EXPECT_EQ(wave.header.loopEnd, 90u);
  ASSERT_EQ(wave.cues.size(), 3u);
  EXPECT_EQ(wave.cues[1].position, 40u);
  EXPECT_EQ(wave.cues[1].name, "mid!");
  EXPECT_EQ(wave.cues[2].name, "x");
  // The encoded samples are the whole rest of the `Data` payload, up to the
  // resource's last byte.
  EXPECT_EQ(wave.encodedLength, parts.encoded.size());
  EXPECT_EQ(wave.dataOffset + wave.encodedLength, bytes->size());
  EXPECT_TRUE(std::equal(parts.encoded.begin(), parts.encoded.end(), bytes->begin() + wave.dataOffset));
  const SoundChunk* extra = wave.chunks.Claim(MakeTag("Xtra"), true);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->payload, (std::vector<std::uint8_t>{1, 2, 3}));
  // A claim hands the chunk out once; asking again for the same tag gives null.
  EXPECT_EQ(wave.chunks.Claim(MakeTag("Xtra"), true), nullptr);
}

TEST(WaveContainer, LoopPointsAreIgnoredWithoutLoopCount) {
  sndw::WaveParts parts = sndw::Pcm8Sound(8000, 1, std::vector<std::uint8_t>(16, 128));
  // Loop count 0 with start and end set; the reader reports both points as 0.
  parts.loop = {0, 5, 7};
  WaveContainer wave;
  ASSERT_EQ(Read(*sndw::WriteWave(parts), wave), 0);
  EXPECT_EQ(wave.header.loopStart, 0u);
  EXPECT_EQ(wave.header.loopEnd, 0u);
}

// Every entry has even length: (n + 6) rounded down to even, so names of
// length 4 and 5 both take 10 bytes; the writer and the reader agree.
TEST(WaveContainer, CueEntriesHaveEvenLengthForOddAndEvenNames) {
  EXPECT_EQ(CueEntrySize(4), 10u);
  EXPECT_EQ(CueEntrySize(5), 10u);
  EXPECT_EQ(CueEntrySize(0), 6u);
  for (const std::string first : {"abcd", "abcde", "", "a"}) {
    sndw::WaveParts parts = sndw::Pcm8Sound(8000, 1, std::vector<std::uint8_t>(8, 128));
    parts.cues = {{1, first}, {2, "next"}};
    const auto bytes = sndw::WriteWave(parts);
    ASSERT_TRUE(bytes);
    // Cue# payload: count, first entry, then the second entry's position.
    const std::size_t second = 12 + 8 + 2 + CueEntrySize(static_cast<std::uint32_t>(first.size()));
    // Before the first entry lie 12 container header bytes, the Cue# chunk's 8-byte header and its
    // 2-byte count, so this offset expects Cue# to be the first chunk. The low byte of the
    // big-endian position 2 is 3 bytes into the entry.
    EXPECT_EQ((*bytes)[second + 3], 2) << first;
    WaveContainer wave;
    ASSERT_EQ(Read(*bytes, wave), 0) << first;
    ASSERT_EQ(wave.cues.size(), 2u);
    EXPECT_EQ(wave.cues[0].name, first);
    EXPECT_EQ(wave.cues[1].position, 2u);
    EXPECT_EQ(wave.cues[1].name, "next");
  }
}

TEST(WaveContainer, CueChunksAfterDataOrEmptyAreNotUsed) {
  const auto data = DataPayload(8000, 8, 1, 4);
  // One entry at frame 7 named "ab" (with its pad byte).
  const std::vector<std::uint8_t> entry = {0, 0, 0, 7, 2, 'a', 'b', 0};
  WaveContainer wave;
  ASSERT_EQ(Read(Container({{"Data", data}, {"Cue#", CuePayload(1, entry)}}), wave), 0);
  EXPECT_TRUE(wave.cues.empty());
  // An empty Cue# after a filled one does not replace the cues already read.
  ASSERT_EQ(Read(Container({{"Cue#", CuePayload(1, entry)}, {"Cue#", CuePayload(0, {})}, {"Data", data}}), wave), 0);
  ASSERT_EQ(wave.cues.size(), 1u);
  // Position 9, length 1, name 'z': 4 + 1 + 1 = 6 bytes, which is CueEntrySize(1) with no pad
  // byte.
  const std::vector<std::uint8_t> later = {0, 0, 0, 9, 1, 'z'};
  // Of two filled Cue# chunks before Data, the later one's cues are kept.
  ASSERT_EQ(Read(Container({{"Cue#", CuePayload(1, entry)}, {"Cue#", CuePayload(1, later)}, {"Data", data}}), wave), 0);
  ASSERT_EQ(wave.cues.size(), 1u);
  EXPECT_EQ(wave.cues[0].name, "z");
}

TEST(WaveContainer, DamagedSoundsAreRefused) {
  const auto data = DataPayload(8000, 8, 1, 4);
  const std::vector<std::uint8_t> entry = {0, 0, 0, 7, 2, 'a', 'b', 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    AudioErr expected;
  };
  // Starts from a valid container and damages only the first magic byte.
  std::vector<std::uint8_t> badMagic = Container({{"Data", data}});
  badMagic[0] = 'X';
  // Damage to the layout gives kSoundErrNotContainer: size 3 cannot cover the 4-byte form, and 19
  // Data bytes are one short of the 20-byte header. A count of 3 with one 8-byte entry, or a name
  // length of 9 with one name byte, runs past the chunk. A well-formed Data header whose rate,
  // channels or bits are not taken gives kSoundErrUnsupported.
  const std::vector<Case> cases = {
      {"shorter than the header", {'V', 'R', 'L', 'K', 0, 0}, kSoundErrNotContainer},
      {"wrong magic", badMagic, kSoundErrNotContainer},
      {"music, not sound", Container({{"Data", data}}, "MIDI"), kSoundErrNotContainer},
      {"size 3", Container({}, "WAVE", 3), kSoundErrNotContainer},
      {"container larger than the resource", Container({{"Data", data}}, "WAVE", 4000), kSoundErrNotContainer},
      {"no Data chunk", Container({{"Xtra", {1, 2}}}), kSoundErrNotContainer},
      {"no chunks at all", Container({}), kSoundErrNotContainer},
      {"chunk overruns the container", Container({{"Xtra", {1, 2}, 500}, {"Data", data}}), kSoundErrNotContainer},
      {"Data overruns the container", Container({{"Data", data, 5000}}), kSoundErrNotContainer},
      {"Data shorter than its header", Container({{"Data", std::vector<std::uint8_t>(19)}}), kSoundErrNotContainer},
      {"cue count past the chunk", Container({{"Cue#", CuePayload(3, entry)}, {"Data", data}}), kSoundErrNotContainer},
      {"cue name past the chunk", Container({{"Cue#", CuePayload(1, {0, 0, 0, 7, 9, 'a'})}, {"Data", data}}),
       kSoundErrNotContainer},
      {"cue count missing", Container({{"Cue#", {1}}, {"Data", data}}), kSoundErrNotContainer},
      {"rate 0", Container({{"Data", DataPayload(0, 8, 1, 4)}}), kSoundErrUnsupported},
      {"three channels", Container({{"Data", DataPayload(8000, 8, 3, 4)}}), kSoundErrUnsupported},
      {"no channels", Container({{"Data", DataPayload(8000, 8, 0, 4)}}), kSoundErrUnsupported},
      {"12 bits", Container({{"Data", DataPayload(8000, 12, 1, 4)}}), kSoundErrUnsupported},
  };
  // A new WaveContainer per case, so nothing from an earlier read carries over.
  for (const Case& c : cases) {
    WaveContainer wave;
    EXPECT_EQ(Read(c.bytes, wave), c.expected) << c.what;
  }
}

// Counts the reads that reach the sound's bytes, and fails each one from
// failFrom on with an error of its own.
class CountingSource final : public SoundSource {
 public:
  // Members are initialized in declaration order, so bytes_ holds the data before memory_ is built
  // from it.
  explicit CountingSource(std::vector<std::uint8_t> bytes, int failFrom = -1)
      : bytes_(std::move(bytes)), memory_(bytes_), failFrom_(failFrom) {}
  std::uint32_t Size() const override { return memory_.Size(); }
  AudioErr Read(void* destination, std::uint32_t count, std::uint32_t offset) override {
    // Once reads_ reaches failFrom_, every later read fails, and failed reads are not counted.
    if (failFrom_ >= 0 && reads_ >= failFrom_) return kFailed;
    ++reads_;
    return memory_.Read(destination, count, offset);
  }
  int reads() const { return reads_; }
  // An error code belonging to this source, so the tests can check that it reaches the caller
  // unchanged.
  static constexpr AudioErr kFailed = 7777;

 private:
  std::vector<std::uint8_t> bytes_;
  MemorySoundSource memory_;
  int failFrom_;
  int reads_ = 0;
};

TEST(WaveContainer, HeadersAreReadFromTheSoundsFirstBytesAtOnce) {
  const auto data = DataPayload(8000, 8, 1, 600);
  // The chunk before the data is short, so that the data's header lies
  // inside the first bytes read, ends at their end, straddles it, or lies
  // far beyond it.
  struct Case {
    std::size_t extraBytes;
    int reads;  // 0: more than one
  };
  // The 20-byte Data header follows 12 container bytes, 8 Xtra header bytes, the extra bytes and 8
  // Data header bytes. With 464 extra bytes it ends at 12 + 8 + 464 + 8 + 20 = 512, with 470 at
  // 518 and with 16 at 64.
  for (const Case c : {Case{16, 1}, Case{464, 1}, Case{470, 0}, Case{2000, 0}}) {
    SCOPED_TRACE(c.extraBytes);
    std::vector<std::uint8_t> extra(c.extraBytes);
    for (std::size_t i = 0; i < extra.size(); ++i) extra[i] = static_cast<std::uint8_t>(i * 13 + 5);
    const auto bytes = Container({{"Xtra", extra}, {"Data", data}});
    CountingSource source(bytes);
    WaveContainer wave;
    ASSERT_EQ(ReadWaveContainer(source, wave), 0);
    EXPECT_EQ(wave.header.rate, 8000);
    EXPECT_EQ(wave.header.frames, 600u);
    // The encoded length still runs to the resource's end, although with 16 extra bytes the whole
    // read takes a single read of the source.
    EXPECT_EQ(wave.dataOffset + wave.encodedLength, bytes.size());
    const SoundChunk* read = wave.chunks.Claim(MakeTag("Xtra"), true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->payload, extra);
    // Only the cases whose headers fit the first bytes pin the count; the others need more than
    // one read.
    if (c.reads != 0) {
      EXPECT_EQ(source.reads(), c.reads);
    }
  }
  // A read that fails gives its own error, whether the first bytes or a
  // later read failed.
  for (const int failFrom : {0, 1}) {
    SCOPED_TRACE(failFrom);
    // With 2000 extra bytes the Data header lies beyond the first bytes, so failFrom 1 fails a
    // later read and failFrom 0 the very first.
    CountingSource failing(Container({{"Xtra", std::vector<std::uint8_t>(2000)}, {"Data", data}}), failFrom);
    WaveContainer wave;
    EXPECT_EQ(ReadWaveContainer(failing, wave), CountingSource::kFailed);
  }
}

}  // namespace
}  // namespace vorlak::audio::container

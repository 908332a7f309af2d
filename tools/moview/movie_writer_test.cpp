/*
 * Checks the stream writers by reading their output back. Small helpers split a buffer into atoms
 * by their big-endian sizes and walk typed paths. Each test builds a movie or stream, writes it,
 * and checks fixed field offsets, entry counts, and that every offset leads to the bytes it
 * should. The atom helpers record a bad layout through gtest expectations and then return what
 * they parsed, so one broken atom fails the test without stopping the rest of the checks. The MPEG
 * test walks start codes by the lengths the writer put down and checks the last time stamp against
 * the stream's duration.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/byte_fields.h"
#include "sample_movies.h"
#include "text_samples.h"

namespace moview {
namespace {

// Each reader takes four bytes at an offset without checking it against the buffer's size, so the
// offset must leave four bytes in the buffer.
std::uint32_t Big32(const Bytes& b, std::size_t at) { return platform::LoadBigEndianU32(b.data() + at); }
std::uint32_t Little32(const Bytes& b, std::size_t at) { return platform::LoadLittleEndianU32(b.data() + at); }
std::string Code(const Bytes& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Where an atom's payload lies: the offset just past its 8-byte header, and its length without
// that header.
struct Span {
  std::size_t data = 0;  // first byte after the header
  std::size_t size = 0;  // of the data
};

// The atoms that fill [begin, end) exactly, by type (several of a type in order).
std::multimap<std::string, Span> Children(const Bytes& file, std::size_t begin, std::size_t end) {
  std::multimap<std::string, Span> atoms;
  std::size_t at = begin;
  // An atom's first four bytes are its size, header included. A size under 8, or one running past
  // `end`, stops the walk after the failure is recorded, and the final check that the walk ended
  // exactly at `end` then fails too. Example: a 16-byte atom at 0 in [0, 16) gives Span{8, 8} and
  // leaves `at` at 16.
  while (at < end) {
    EXPECT_LE(at + 8, end);
    const std::uint32_t size = Big32(file, at);
    EXPECT_GE(size, 8u);
    EXPECT_LE(at + size, end);
    if (size < 8 || at + size > end) break;
    atoms.emplace(Code(file, at + 4), Span{at + 8, size - 8});
    at += size;
  }
  EXPECT_EQ(at, end);
  return atoms;
}

// Expects exactly one atom of the type. With none, it returns an empty Span at offset 0; with
// several, it returns one of them. Either way the caller keeps going after the failure is
// recorded.
Span Only(const std::multimap<std::string, Span>& atoms, const std::string& type) {
  EXPECT_EQ(atoms.count(type), 1u) << type;
  const auto found = atoms.find(type);
  return found == atoms.end() ? Span{} : found->second;
}

// Descends one level per type, searching the payload of the atom found at the level before. For
// example, {"mdia", "minf", "stbl", "stco"} from a 'trak' span reaches that track's chunk offset
// table.
Span Path(const Bytes& file, Span from, std::initializer_list<const char*> path) {
  for (const char* type : path) from = Only(Children(file, from.data, from.data + from.size), type);
  return from;
}

// The tests below expect 12 video chunks, 9600 sound frames and a 256-entry colour table from
// these choices, as SampleMovie builds them.
SampleChoices VideoAndSound() {
  SampleChoices choices;
  choices.frames = 12;
  choices.soundRate = 8000;
  choices.bits = 16;
  choices.channels = 2;
  choices.palette = true;
  choices.title = "Harbour";
  return choices;
}

// Every chunk offset of every track points at the bytes of the chunk's
// first sample, wherever the data atom lies and whatever comes first.
TEST(MovieAtomWriter, ChunkOffsetsPointAtTheirSamplesInEveryLayout) {
  // All four layouts are written: 'mdat' or 'moov' first, each with and without 77 leading bytes.
  // Each is written for an offset base of 1000, which every chunk offset read back has subtracted
  // from it.
  for (const bool moovFirst : {false, true}) {
    for (const std::size_t leading : {std::size_t{0}, std::size_t{77}}) {
      SCOPED_TRACE(testing::Message() << "moov first " << moovFirst << ", leading " << leading);
      Movie movie = SampleMovie(VideoAndSound());
      movie.movieAtomFirst = moovFirst;
      movie.leading = Bytes(leading, 0xEE);
      const Bytes file = WriteMovieAtomFile(movie, 1000);
      // Atoms are parsed from after the leading bytes, which belong to no atom.
      const auto top = Children(file, leading, file.size());
      ASSERT_EQ(Code(file, leading + 4), moovFirst ? "moov" : "mdat");
      const Span moov = Only(top, "moov");
      const Span mdat = Only(top, "mdat");
      const auto inMovie = Children(file, moov.data, moov.data + moov.size);
      EXPECT_EQ(inMovie.count("trak"), 2u);
      EXPECT_EQ(inMovie.count("udta"), 1u);
      EXPECT_EQ(inMovie.count("ctab"), 1u);

      // A multimap keeps equal keys in insertion order, so the first 'trak' is the video track and
      // the next the sound track, as the movie lists them.
      auto trak = inMovie.equal_range("trak");
      const Span video = trak.first->second;
      const Span sound = std::next(trak.first)->second;
      const Span videoOffsets = Path(file, video, {"mdia", "minf", "stbl", "stco"});
      // An 'stco' payload is four bytes of version and flags, a 32-bit entry count, then one
      // 32-bit offset per chunk.
      const std::uint32_t chunks = Big32(file, videoOffsets.data + 4);
      ASSERT_EQ(chunks, 12u);  // one frame per chunk
      for (std::uint32_t c = 0; c < chunks; ++c) {
        // Each offset, less the base, must fall inside the 'mdat' payload and start with that
        // frame's bytes.
        const std::uint32_t offset = Big32(file, videoOffsets.data + 8 + 4 * c) - 1000;
        ASSERT_GE(offset, mdat.data);
        const Bytes& frame = movie.tracks[0].samples[c].data;
        ASSERT_LE(offset + frame.size(), mdat.data + mdat.size);
        EXPECT_EQ(0, std::memcmp(file.data() + offset, frame.data(), frame.size())) << "chunk " << c;
      }
      const Span soundOffsets = Path(file, sound, {"mdia", "minf", "stbl", "stco"});
      // Only the sound's first chunk is checked, against the first 64 stored bytes.
      const std::uint32_t firstSound = Big32(file, soundOffsets.data + 8) - 1000;
      EXPECT_EQ(0, std::memcmp(file.data() + firstSound, movie.tracks[1].sound->pcm.data(), 64));
    }
  }
}

TEST(MovieAtomWriter, TablesDescribeTheSamples) {
  Movie movie = SampleMovie(VideoAndSound());
  const Bytes file = WriteMovieAtomFile(movie);
  const Span moov = Only(Children(file, 0, file.size()), "moov");
  const auto inMovie = Children(file, moov.data, moov.data + moov.size);
  const Span video = inMovie.equal_range("trak").first->second;
  const Span sound = std::next(inMovie.equal_range("trak").first)->second;

  const Span mvhd = Only(inMovie, "mvhd");
  // The 'mvhd' payload holds the time scale at 12 and the duration at 16, after version-flags and
  // two times. Twelve samples of 60 units give 720 at 600 units a second.
  EXPECT_EQ(mvhd.size, 100u);
  EXPECT_EQ(Big32(file, mvhd.data + 12), 600u);
  EXPECT_EQ(Big32(file, mvhd.data + 16), 12u * 60);

  const Span tkhd = Path(file, video, {"tkhd"});
  EXPECT_EQ(tkhd.size, 84u);
  // The width lies at 76 in 'tkhd', after version-flags, times, id, duration, layer, group, volume
  // and the nine-value matrix. Stored as 16.16, 32 pixels is 32 << 16.
  EXPECT_EQ(Big32(file, tkhd.data + 76), 32u << 16);
  const Span elst = Path(file, video, {"edts", "elst"});
  // One edit, 720 movie units long, covering the whole track.
  EXPECT_EQ(Big32(file, elst.data + 4), 1u);
  EXPECT_EQ(Big32(file, elst.data + 8), 720u);

  const Span stbl = Path(file, video, {"mdia", "minf", "stbl"});
  const auto table = Children(file, stbl.data, stbl.data + stbl.size);
  const Span stts = Only(table, "stts");
  // A single 'stts' run: 12 samples of 60 units each.
  EXPECT_EQ(Big32(file, stts.data + 4), 1u);
  EXPECT_EQ(Big32(file, stts.data + 8), 12u);
  EXPECT_EQ(Big32(file, stts.data + 12), 60u);
  const Span stss = Only(table, "stss");  // every fifth frame is a sync sample
  // Sync frames every fifth one from the first make samples 1, 6 and 11 out of 12, so the count is
  // 3 and the second entry, at 12, is 6.
  EXPECT_EQ(Big32(file, stss.data + 4), 3u);
  EXPECT_EQ(Big32(file, stss.data + 12), 6u);
  const Span stsz = Only(table, "stsz");
  // A nonzero uniform size in 'stsz' stands for every sample: 32 x 24 pixels at one byte each is
  // 768.
  EXPECT_EQ(Big32(file, stsz.data + 4), 32u * 24);  // uniform: every 8-bit frame has the same size
  const Span stsd = Only(table, "stsd");
  EXPECT_EQ(Big32(file, stsd.data + 4), 1u);
  EXPECT_EQ(Code(file, stsd.data + 12), "raw ");
  // The first entry's size at 8 of 'stsd' is the 86-byte description, an 8-byte colour table head
  // (seed, flags, last index) and 256 eight-byte entries: 2142 in all.
  EXPECT_EQ(Big32(file, stsd.data + 8), 86u + 8 + 256 * 8);  // with its colour table

  const Span soundTable = Path(file, sound, {"mdia", "minf", "stbl"});
  const auto soundAtoms = Children(file, soundTable.data, soundTable.data + soundTable.size);
  const Span soundSizes = Only(soundAtoms, "stsz");
  // Sound stores one table sample per frame, with uniform size 1. The count is 8000 Hz over 720 /
  // 600 = 1.2 seconds, which gives 9600.
  EXPECT_EQ(Big32(file, soundSizes.data + 4), 1u);
  EXPECT_EQ(Big32(file, soundSizes.data + 8), 12u * 800);
  const Span stsc = Only(soundAtoms, "stsc");  // 4000 frames per chunk, 2400 in the last
  // Each 'stsc' entry is 12 bytes. Chunks 1 and 2 hold 4000 frames each, and chunk 3 onward holds
  // 1600, which with 2 x 4000 makes the 9600 frames.
  EXPECT_EQ(Big32(file, stsc.data + 4), 2u);
  EXPECT_EQ(Big32(file, stsc.data + 8), 1u);
  EXPECT_EQ(Big32(file, stsc.data + 12), 4000u);
  EXPECT_EQ(Big32(file, stsc.data + 20), 3u);
  EXPECT_EQ(Big32(file, stsc.data + 24), 1600u);
  EXPECT_EQ(Code(file, Path(file, sound, {"mdia", "hdlr"}).data + 8), "soun");
  const Span dref = Path(file, sound, {"mdia", "minf", "dinf", "dref"});
  // The single 'dref' entry has its type at 12, after version-flags, count and entry size, and its
  // flags at 16 holding 1, the self-reference flag.
  EXPECT_EQ(Code(file, dref.data + 12), "alis");
  EXPECT_EQ(Big32(file, dref.data + 16), 1u);
}

// Chunks change where the description changes, and 'stsc' says so.
TEST(MovieAtomWriter, SeveralDescriptionsSplitChunks) {
  Movie movie;
  Track track;
  track.descriptions = {ImageDescription("raw ", 2, 2, 8), ImageDescription("rle ", 2, 2, 8)};
  // A change of description also closes a chunk, so the run 1 1 1 1 2 2 1 splits into chunks of 3,
  // 1, 2 and 1 samples.
  track.samplesPerChunk = 3;
  for (std::uint16_t d : {1, 1, 1, 1, 2, 2, 1})
    track.samples.push_back({Bytes(4, static_cast<std::uint8_t>(d)), 10, true, d});
  movie.tracks.push_back(track);
  const Bytes file = WriteMovieAtomFile(movie);
  const Span moov = Only(Children(file, 0, file.size()), "moov");
  const Span trak = Path(file, moov, {"trak"});
  const Span stsc = Path(file, trak, {"mdia", "minf", "stbl", "stsc"});
  // chunks: [1 1 1] [1] [2 2] [1]
  ASSERT_EQ(Big32(file, stsc.data + 4), 4u);
  // Each 'stsc' entry is first chunk, samples per chunk, description index. Every chunk here
  // differs from the one before in count or description, so each chunk gets its own entry.
  const std::uint32_t expected[4][3] = {{1, 3, 1}, {2, 1, 1}, {3, 2, 2}, {4, 1, 1}};
  for (int r = 0; r < 4; ++r)
    for (int f = 0; f < 3; ++f) EXPECT_EQ(Big32(file, stsc.data + 8 + 12 * r + 4 * f), expected[r][f]);
}

// The text description has size and 'text' at 0 and 4, and the data reference index at 14 after
// six reserved bytes. The background's red and blue are at 24 and 28, the box's top and right at
// 30 and 36, and a length-prefixed font name starts at 58.
TEST(TextWriter, DescriptionsAndSamplesLieWhereReadersLook) {
  TextDescriptionChoices choices;
  choices.background = {0x1111, 0x2222, 0x3333};
  choices.box = {1, 2, 30, 40};
  choices.fontName = "Sans";
  choices.leadBytes = Bytes(256, 0);
  choices.upperCase = Bytes(256, 1);
  const Bytes d = TextDescription(choices);
  EXPECT_EQ(Big32(d, 0), d.size());
  EXPECT_EQ(Code(d, 4), "text");
  EXPECT_EQ(platform::LoadBigEndianU16(&d[14]), 1);  // the data reference index
  EXPECT_EQ(platform::LoadBigEndianU16(&d[24]), 0x1111);
  EXPECT_EQ(platform::LoadBigEndianU16(&d[28]), 0x3333);
  EXPECT_EQ(platform::LoadBigEndianU16(&d[30]), 1);   // top
  EXPECT_EQ(platform::LoadBigEndianU16(&d[36]), 40);  // right
  EXPECT_EQ(d[58], 4);
  EXPECT_EQ(std::string(d.begin() + 59, d.begin() + 63), "Sans");
  // After the four-letter name, which ends at 63, the rest must be atoms exactly.
  const auto atoms = Children(d, 63, d.size());
  ASSERT_EQ(atoms.count("dbtb"), 1u);
  ASSERT_EQ(atoms.count("uptb"), 1u);
  EXPECT_EQ(atoms.find("uptb")->second.size, 256u);
  // Without atoms or a name, the fixed fields alone.
  EXPECT_EQ(TextDescription({}).size(), 58u);

  // The test expects a sample to be a 16-bit text length, the text, then atoms.
  TextSampleChoices sample;
  sample.text = "hi";
  sample.pictureDescription = ImageDescription("raw ", 2, 1, 24);
  sample.pictureData = Bytes(6, 0);
  sample.metrics = TextMetrics{};
  sample.metrics->lines = {{0, 0, 1, 2}};
  sample.metrics->positions = {0, 1, 2};
  sample.highlight = std::make_pair(0u, 1u);
  sample.highlightColour = Colour16{1, 2, 3};
  const Bytes s = TextSample(sample);
  EXPECT_EQ(platform::LoadBigEndianU16(&s[0]), 2);
  EXPECT_EQ(std::string(s.begin() + 2, s.begin() + 4), "hi");
  const auto parts = Children(s, 4, s.size());
  ASSERT_EQ(parts.count("imag"), 1u);
  const Span imag = parts.find("imag")->second;
  const auto picture = Children(s, imag.data, imag.data + imag.size);
  EXPECT_EQ(picture.find("idsc")->second.size, 86u);
  EXPECT_EQ(picture.find("idat")->second.size, 6u);
  const Span metr = parts.find("metr")->second;
  // The first 12 payload bytes of the metrics atom are skipped before its nested atoms.
  const auto metrics = Children(s, metr.data + 12, metr.data + metr.size);
  EXPECT_EQ(metrics.find("Ldat")->second.size, 2u + 8u);
  EXPECT_EQ(metrics.find("cdat")->second.size, 2u + 6u);
  EXPECT_EQ(parts.find("hlit")->second.size, 8u);
  EXPECT_EQ(parts.find("hclr")->second.size, 6u);
}

// Each 'idx1' entry must lead to a chunk header with the entry's code and size. Offsets count
// either from the 'movi' code or absolutely from the file start plus 500.
TEST(AviWriter, IndexPointsAtEachChunkBothWays) {
  for (const bool absolute : {false, true}) {
    AviMovie movie = SampleAvi(VideoAndSound());
    movie.absoluteIndexOffsets = absolute;
    movie.leading = Bytes(10, 0);
    const Bytes file = WriteAviFile(movie, 500);
    ASSERT_EQ(Code(file, 10), "RIFF");
    // The RIFF size counts from after its own 8-byte header, which begins after the 10 leading
    // bytes.
    EXPECT_EQ(Little32(file, 14), file.size() - 18);
    EXPECT_EQ(Code(file, 18), "AVI ");
    const std::size_t moviAt = std::string(file.begin(), file.end()).find("movi");
    const std::size_t idxAt = std::string(file.begin(), file.end()).rfind("idx1");
    ASSERT_NE(idxAt, std::string::npos);
    // Each index entry is 16 bytes: code, flags, offset and size. The test expects 24 entries for
    // the 12 frames, the first two being a video chunk and a sound chunk.
    const std::uint32_t entries = Little32(file, idxAt + 4) / 16;
    EXPECT_EQ(entries, 24u);
    for (std::uint32_t e = 0; e < entries; ++e) {
      const std::size_t entry = idxAt + 8 + 16 * e;
      // An absolute offset counts the leading bytes, so once the base of 500 is taken off it is a
      // position in this buffer.
      const std::size_t header = absolute ? Little32(file, entry + 8) - 500 : moviAt + Little32(file, entry + 8);
      EXPECT_EQ(Code(file, header), Code(file, entry));
      EXPECT_EQ(Little32(file, header + 4), Little32(file, entry + 12));
    }
    EXPECT_EQ(Code(file, idxAt + 8), "00db");
    EXPECT_EQ(Code(file, idxAt + 24), "01wb");
    // The first video chunk holds 24 rows at the DIB row size for 32 pixels of 8 bits.
    EXPECT_EQ(Little32(file, idxAt + 8 + 12), DibRowBytes(32, 8) * 24);
  }
}

TEST(AviWriter, WithoutIndexTheFlagGoesToo) {
  AviMovie movie = SampleAvi(VideoAndSound());
  movie.writeIndex = false;
  movie.hasIndexFlag = false;
  const Bytes file = WriteAviFile(movie);
  EXPECT_EQ(std::string(file.begin(), file.end()).find("idx1"), std::string::npos);
  const std::size_t avih = std::string(file.begin(), file.end()).find("avih");
  // The 'avih' flags lie 12 bytes into its payload, after the microseconds per frame, the maximum
  // byte rate and the padding field. 0x10 is the has-index flag.
  EXPECT_EQ(Little32(file, avih + 8 + 12) & 0x10, 0u);
}

// Reverses the five-byte clock form. Bits 32..30 come from the first byte's bits 3..1, then 8, 7,
// 8 and 7 bits follow, and the marker bits are dropped.
std::uint64_t Clock(const Bytes& b, std::size_t at) {
  return (std::uint64_t{b[at]} >> 1 & 7) << 30 | std::uint64_t{b[at + 1]} << 22 |
         (std::uint64_t{b[at + 2]} >> 1) << 15 | std::uint64_t{b[at + 3]} << 7 | b[at + 4] >> 1;
}

// Five packs over 1000 ms (90000 ticks) put the packs 22500 ticks apart.
TEST(MpegSystemWriter, PacksPacketsAndTimeStampsAsWritten) {
  MpegStream stream;
  stream.packs = 5;
  stream.durationMs = 1000;
  stream.firstClock = (std::uint64_t{1} << 32) + 5;  // uses the 33rd bit
  const Bytes file = WriteMpegSystemStream(stream);
  // A pack header is 12 bytes (start code, five clock bytes, three mux-rate bytes), so the system
  // header's start code comes at 12.
  ASSERT_EQ(Big32(file, 0), 0x1BAu);
  EXPECT_EQ(Clock(file, 4), stream.firstClock);
  EXPECT_EQ(Big32(file, 12), 0x1BBu);
  EXPECT_EQ(Big32(file, file.size() - 4), 0x1B9u);
  // Walk the start codes: packs, a system header, packets that fit.
  std::size_t at = 0;
  int packs = 0, video = 0, audio = 0;
  std::uint64_t lastStamp = 0;
  while (at + 4 <= file.size()) {
    ASSERT_EQ(Big32(file, at) >> 8, 1u) << "at " << at;
    const std::uint8_t code = file[at + 3];
    // The end code and the pack header carry no length field, so they are stepped over by their
    // fixed sizes. Everything else gives its length right after its start code.
    if (code == 0xB9) {
      at += 4;
      continue;
    }
    if (code == 0xBA) {
      ++packs;
      at += 12;
      continue;
    }
    const std::size_t length = std::size_t{file[at + 4]} << 8 | file[at + 5];
    if (code == 0xE0 || code == 0xC0) {
      (code == 0xE0 ? video : audio)++;
      // A packet's stamp sits at 8, after its code, its 16-bit length and two buffer-size bytes.
      // The last packet read fixes `lastStamp`.
      lastStamp = Clock(file, at + 8);
      if (code == 0xE0 && video == 1) {
        // Ten bytes past the stamp, after the presentation and decoding stamps, the first video
        // packet must carry the sequence header's start code.
        EXPECT_EQ(Big32(file, at + 8 + 10), 0x1B3u);
      }
      if (code == 0xC0) {
        // The audio payload follows a single five-byte stamp and must open with the frame header's
        // sync byte.
        EXPECT_EQ(file[at + 8 + 5], 0xFF);
      }
    }
    at += 6 + length;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(packs, 5);
  EXPECT_EQ(video, 5);
  EXPECT_EQ(audio, 5);
  // The writer puts the last pack's stamps on the first clock plus 1000 ms x 90.
  EXPECT_EQ(lastStamp, stream.firstClock + 90000);
}

}  // namespace
}  // namespace moview

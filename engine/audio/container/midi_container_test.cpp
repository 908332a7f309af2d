// Music made by the writer reads back; damaged or unsupported music is
// refused with the audio manager's codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/container/midi_container.h"
#include "common/big_endian.h"
#include "sound_writer.h"

namespace vorlak::audio::container {
namespace {

// Copies a view so it can be compared with the writer's vectors.
std::vector<std::uint8_t> Span(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// The 3-byte "Xtra" chunk has an unknown tag, so the reader skips it; its odd length also needs a
// pad byte.
sndw::MidiParts TwoTracks() {
  sndw::MidiParts parts;
  parts.format = 1;
  parts.division = 480;
  parts.programMap = {{{5, 0x0001}, {0x85, 0x0202}}};
  parts.keyMap = {{{36, 0x0200}}};
  parts.tracks = {{0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x01},  // odd length: one pad byte follows
                  {0x00, 0xFF, 0x2F, 0x00}};
  parts.chunks = {{"Xtra", {7, 7, 7}}};
  return parts;
}

TEST(MidiContainer, WriterMusicReadsBackWithPaddedTracks) {
  const sndw::MidiParts parts = TwoTracks();
  const auto bytes = sndw::WriteMidi(parts);
  ASSERT_TRUE(bytes);
  MidiContainer midi;
  ASSERT_EQ(ReadMidiContainer(*bytes, midi), 0);
  EXPECT_EQ(midi.format, 1);
  EXPECT_EQ(midi.trackCount, 2);
  EXPECT_EQ(midi.division, 480);
  ASSERT_TRUE(midi.hasProgramMap);
  ASSERT_TRUE(midi.hasKeyMap);
  EXPECT_EQ(midi.programMap, (std::vector<MidiMapEntry>{{5, 0x0001}, {0x85, 0x0202}}));
  EXPECT_EQ(midi.keyMap, (std::vector<MidiMapEntry>{{36, 0x0200}}));
  ASSERT_EQ(midi.tracks.size(), 2u);
  EXPECT_EQ(Span(midi.tracks[0]), parts.tracks[0]);
  EXPECT_EQ(Span(midi.tracks[1]), parts.tracks[1]);
}

TEST(MidiContainer, MapsAreOptional) {
  sndw::MidiParts parts;
  parts.format = 0;
  parts.tracks = {{0x00, 0xFF, 0x2F, 0x00}};
  MidiContainer midi;
  // The writer's result is used without checking it.
  ASSERT_EQ(ReadMidiContainer(*sndw::WriteMidi(parts), midi), 0);
  EXPECT_FALSE(midi.hasProgramMap);
  EXPECT_FALSE(midi.hasKeyMap);
  EXPECT_EQ(midi.tracks.size(), 1u);
}

// Overwrites the big-endian field at offset.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value,
                                  int width) {
  // Writes `value` big-endian over `width` bytes; for example, 0xE728 with width 2 becomes E7 then
  // 28. at() throws on an offset outside the vector.
  for (int i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  return bytes;
}

std::vector<std::uint8_t> Resized(std::vector<std::uint8_t> bytes) {
  // Rewrites the container's size field to cover the whole vector, so appended bytes count as part
  // of the container.
  return Patched(bytes, 4, static_cast<std::uint32_t>(bytes.size() - 8), 4);
}

TEST(MidiContainer, DamagedOrUnsupportedMusicIsRefused) {
  const sndw::MidiParts good = TwoTracks();
  const std::vector<std::uint8_t> base = *sndw::WriteMidi(good);
  sndw::MidiParts twoKeyMaps = good;
  // The extra map chunk follows the writer's own map, so ParseMap finds `present` already set.
  twoKeyMaps.chunks.push_back({"Key#", {0, 0}});
  sndw::MidiParts twoProgramMaps = good;
  twoProgramMaps.chunks.push_back({"Prg#", {0, 0}});
  sndw::MidiParts shortMap = good;
  shortMap.chunks.push_back({"Jnk!", {}});
  shortMap.programMap.reset();
  shortMap.chunks.push_back({"Prg#", {0, 3, 0, 1, 0, 1}});  // three entries announced, one present
  sndw::MidiParts noTracks = good;
  // The track payloads are still written; only the header's track count is 0.
  noTracks.trackCount = 0;

  // MThd at 12: size at 16, format at 20, tracks at 22, division at 24.
  std::vector<std::uint8_t> trailing = base;
  // After Resized, these two bytes lie inside the container, where they are too short to be a
  // chunk header, so the walk refuses them.
  trailing.insert(trailing.end(), {0, 0});
  std::vector<std::uint8_t> headerNotFirst = base;
  headerNotFirst[12] = 'X';
  std::vector<std::uint8_t> shortHeader = base;  // MThd of 4 bytes: the next chunk starts inside the old header
  // A size of 4 is refused by the 6-byte minimum before any chunk is walked.
  shortHeader = Patched(shortHeader, 16, 4, 4);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    AudioErr expected;
  };
  const std::vector<Case> cases = {
      {"two key maps", *sndw::WriteMidi(twoKeyMaps), kSoundErrNotContainer},
      {"two program maps", *sndw::WriteMidi(twoProgramMaps), kSoundErrNotContainer},
      {"map count past its chunk", *sndw::WriteMidi(shortMap), kSoundErrNotContainer},
      {"no tracks", *sndw::WriteMidi(noTracks), kSoundErrUnsupported},
      {"format 2", Patched(base, 20, 2, 2), kSoundErrUnsupported},
      {"SMPTE division", Patched(base, 24, 0xE728, 2), kSoundErrUnsupported},
      {"MThd not first", headerNotFirst, kSoundErrUnsupported},
      {"MThd shorter than 6", shortHeader, kSoundErrUnsupported},
      {"MThd past the end", Patched(base, 16, 0x7FFFFFF0, 4), kSoundErrNotContainer},
      {"track overruns the container", Patched(base, base.size() - 4 - 4, 0x100, 4), kSoundErrNotContainer},
      {"bytes after the last chunk", Resized(trailing), kSoundErrNotContainer},
      {"container larger than the resource", Patched(base, 4, static_cast<std::uint32_t>(base.size()), 4),
       kSoundErrNotContainer},
      {"sound, not music", Patched(base, 8, 0x57415645, 4), kSoundErrNotContainer},
      {"truncated header", std::vector<std::uint8_t>(base.begin(), base.begin() + 14), kSoundErrNotContainer},
  };
  // The label names the failing case.
  for (const Case& c : cases) {
    MidiContainer midi;
    EXPECT_EQ(ReadMidiContainer(c.bytes, midi), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vorlak::audio::container

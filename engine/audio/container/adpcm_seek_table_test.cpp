// Recorded ADPCM decoder states: read field by field, refused when the
// record count or channel count does not match the chunk, step indexes
// kept inside the step table.
#include <gtest/gtest.h>

#include <vector>

#include "audio/container/adpcm_seek_table.h"
#include "common/big_endian.h"

namespace vorlak::audio::container {
namespace {

struct Entry {
  std::uint32_t position;
  std::int16_t predictor[2];
  std::int16_t index[2];
};

// The header fields are written as given, whatever entries follow, so count and channels can be
// made to disagree with the records. Any channel count other than 2 writes one channel per entry.
std::vector<std::uint8_t> Table(std::uint16_t count, std::uint16_t channels, const std::vector<Entry>& entries) {
  BigEndianWriter out;
  out.U16(count);
  out.U16(channels);
  for (const Entry& entry : entries) {
    out.U32(entry.position);
    for (int c = 0; c < (channels == 2 ? 2 : 1); ++c) {
      out.I16(entry.predictor[c]);
      out.I16(entry.index[c]);
    }
  }
  return out.Take();
}

TEST(AdpcmSeekTable, RecordsReadWithStepIndexesClamped) {
  std::uint16_t channels = 0;
  std::vector<AdpcmSeekRecord> records;
  // The expected values below take kAdpcmMaxStepIndex to be 88.
  ASSERT_EQ(ParseAdpcmSeekTable(Table(2, 2, {{100, {-5, 300}, {10, 200}}, {200, {-32768, 32767}, {-3, 88}}}),
                                channels, records),
            0);
  EXPECT_EQ(channels, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].position, 100u);
  EXPECT_EQ(records[0].channels[0], (AdpcmChannelState{-5, 10}));
  EXPECT_EQ(records[0].channels[1], (AdpcmChannelState{300, 88}));  // 200 is past the table
  EXPECT_EQ(records[1].channels[0], (AdpcmChannelState{-32768, 0}));  // -3 is before it
  EXPECT_EQ(records[1].channels[1], (AdpcmChannelState{32767, 88}));
}

TEST(AdpcmSeekTable, CountsAndChannelsMustMatchTheChunk) {
  const Entry entry{8, {1, 1}, {2, 2}};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
  };
  // One mono entry takes 8 bytes. The extra byte leaves 9 bytes after the header, which is no
  // multiple of 8.
  std::vector<std::uint8_t> extraByte = Table(1, 1, {entry});
  extraByte.push_back(0);
  // "empty" and "count only" fail while reading the header. "no channels" and "three channels"
  // fail the 1-or-2 check. The rest fail the size check: 16 bytes for 3 mono records needing 24,
  // 36 bytes for 2 stereo records needing 24, and 9 bytes for 1 record needing 8.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"count only", {0, 1}},
      {"no channels", Table(0, 0, {})},
      {"three channels", Table(1, 3, {entry, entry})},
      {"count past the chunk", Table(3, 1, {entry, entry})},
      {"stereo count on mono records", Table(2, 2, {entry, entry, entry})},
      {"bytes after the records", extraByte},
  };
  for (const Case& c : cases) {
    std::uint16_t channels = 0;
    std::vector<AdpcmSeekRecord> records;
    // The label names the failing case.
    EXPECT_EQ(ParseAdpcmSeekTable(c.payload, channels, records), kSoundErrNotContainer) << c.what;
  }
}

}  // namespace
}  // namespace vorlak::audio::container

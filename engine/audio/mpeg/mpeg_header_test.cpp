/*
 * Checks ParseFrameHeader against headers built field by field: accepted ones for their frame
 * length, subband limit and joint bound, refused ones for each rejection rule, and a free-format
 * header that gets no length. Every built header has the protection bit set, so none announces a
 * CRC word.
 */
#include "audio/mpeg/mpeg_header.h"

#include <gtest/gtest.h>

#include <array>

namespace vorlak::audio::mpeg {
namespace {

// Fields in header bit order, filled positionally by the cases; bitrate and rate are table
// indexes, not values.
struct Fields {
  bool mpeg1 = true;
  int layerCode = 2;  // 3: Layer I, 2: Layer II, 1: Layer III, 0: reserved
  int bitrate = 0;
  int rate = 0;
  bool padding = false;
  int mode = 0;
  int extension = 0;
  int emphasis = 0;
};

std::array<std::uint8_t, 4> HeaderBytes(const Fields& f) {
  // The low bit 1 marks the frame unprotected, so hasCrc parses as false; 0xF0 with the first byte
  // 0xFF completes the sync word.
  return {0xFF, static_cast<std::uint8_t>(0xF0 | (f.mpeg1 ? 8 : 0) | (f.layerCode << 1) | 1),
          static_cast<std::uint8_t>((f.bitrate << 4) | (f.rate << 2) | (f.padding ? 2 : 0)),
          static_cast<std::uint8_t>((f.mode << 6) | (f.extension << 4) | f.emphasis)};
}

struct Accepted {
  const char* name;
  Fields fields;
  int frameBytes;
  int subbandLimit;
  int jointBound;
};

TEST(MpegHeader, AcceptedHeadersGiveLengthTableAndBound) {
  const Accepted cases[] = {
      {"layer 1, 44.1 kHz, 384 kbit/s, padded", {true, 3, 12, 0, true, 0}, 420, 32, 32},
      {"layer 2, 44.1 kHz stereo 192: 30 subbands", {true, 2, 10, 0, false, 0}, 626, 30, 30},
      {"layer 2, 48 kHz stereo 192: 27 subbands", {true, 2, 10, 1, false, 0}, 576, 27, 27},
      {"layer 2, 48 kHz mono 48: 8 subbands", {true, 2, 2, 1, false, 3}, 144, 8, 8},
      {"layer 2, 32 kHz stereo 64: 12 subbands", {true, 2, 4, 2, false, 0}, 288, 12, 12},
      {"layer 2, 22.05 kHz stereo 64", {false, 2, 8, 0, false, 0}, 417, 30, 30},
      {"layer 1, 16 kHz mono 32", {false, 3, 1, 2, false, 3}, 96, 32, 32},
      {"joint stereo, bound 16", {true, 2, 10, 1, false, 1, 3}, 576, 27, 16},
      {"joint stereo, bound 8 of 8 subbands", {true, 2, 4, 1, false, 1, 1}, 192, 8, 8},
      {"layer 1 at 32 kbit/s, stereo at 32 kHz", {true, 3, 1, 2, false, 0}, 48, 32, 32},
      {"layer 1 at 32 kbit/s, mono at 44.1 kHz", {true, 3, 1, 0, false, 3}, 32, 32, 32},
  };
  for (const Accepted& c : cases) {
    const auto bytes = HeaderBytes(c.fields);
    const std::optional<FrameHeader> header = ParseFrameHeader(bytes.data());
    ASSERT_TRUE(header.has_value()) << c.name;
    EXPECT_EQ(header->frameBytes, c.frameBytes) << c.name;
    EXPECT_EQ(header->subbandLimit, c.subbandLimit) << c.name;
    EXPECT_EQ(header->jointBound, c.jointBound) << c.name;
  }
}

TEST(MpegHeader, RefusedHeaders) {
  // The Layer II bitrate cases expect LayerTwoTableFor to give no table for the rate per channel
  // (32 kbit/s stereo is 16 each); extension 2 gives bound 12 against the 8 subbands of 64 kbit/s
  // stereo at 48 kHz.
  const std::pair<const char*, Fields> cases[] = {
      {"layer 3", {true, 1, 9, 0}},
      {"reserved layer", {true, 0, 9, 0}},
      {"bitrate index 15", {true, 2, 15, 0}},
      {"sample rate index 3", {true, 2, 9, 3}},
      {"emphasis code 2", {true, 2, 9, 0, false, 0, 0, 2}},
      {"layer 2 stereo at 32 kbit/s", {true, 2, 1, 0}},
      {"layer 2 stereo at 48 kbit/s", {true, 2, 2, 0}},
      {"layer 2 stereo at 56 kbit/s", {true, 2, 3, 0}},
      {"layer 2 stereo at 80 kbit/s", {true, 2, 5, 0}},
      {"layer 2 mono at 224 kbit/s", {true, 2, 11, 0, false, 3}},
      {"layer 2 mono at 384 kbit/s", {true, 2, 14, 0, false, 3}},
      {"layer 1 at 32 kbit/s, stereo at 44.1 kHz", {true, 3, 1, 0}},
      {"joint bound 12 beyond 8 subbands", {true, 2, 4, 1, false, 1, 2}},
  };
  for (const auto& [name, fields] : cases) {
    const auto bytes = HeaderBytes(fields);
    EXPECT_FALSE(ParseFrameHeader(bytes.data()).has_value()) << name;
  }
  // The second byte 0xED carries the MPEG-1, Layer II and unprotected bits, but only three of the
  // four high sync bits.
  const std::uint8_t noSync[4] = {0xFF, 0xE0 | 0x0D, 0x90, 0x00};
  EXPECT_FALSE(ParseFrameHeader(noSync).has_value());
}

TEST(MpegHeader, FreeFormatIsAcceptedWithoutALength) {
  const auto bytes = HeaderBytes({true, 3, 0, 0});
  const std::optional<FrameHeader> header = ParseFrameHeader(bytes.data());
  ASSERT_TRUE(header.has_value());
  EXPECT_TRUE(header->FreeFormat());
  EXPECT_EQ(header->frameBytes, 0);
}

}  // namespace
}  // namespace vorlak::audio::mpeg

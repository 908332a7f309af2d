/*
 * Checks ChannelAssigner through a recording sink: program changes, note on and off words with
 * their stamps, drum keys, reuse of a channel once its note has ended, and pitch bends and split
 * controllers, each as a time and hex word.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "music/music_channels.h"

namespace cincore::music {
namespace music_channels_test {

// Stamped words as "time:word".
class Recorder final : public StampedSink {
 public:
  // The stamp bit is masked out before formatting, and stamp words are recorded only by their
  // time, as "ms:stamp".
  void Insert(std::uint32_t clockMs, std::uint32_t word) override {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%06X", clockMs, word & ~kStampBit);
    sent.push_back((word & kStampBit) != 0 ? std::to_string(clockMs) + ":stamp" : text);
  }
  std::vector<std::string> sent;
};
using Sent = std::vector<std::string>;

TEST(MusicChannels, AMelodicInstrumentGetsAChannelAndItsProgramOnceInEachRange) {
  ChannelAssigner channels;
  Recorder sink;
  // Code 73 is program 0x49. The extended range gets channel 0 and the base range channel 12
  // (0xC); velocity 100 is 0x64 and pitch 69 is 0x45.
  channels.Note(sink, kExtendedRange | kBaseRange, 73, 100, 600, 69, 0, 100);
  // This note is in the extended range only, and code 73 already has a channel there, so no second
  // program change is sent.
  channels.Note(sink, kExtendedRange, 73, 600, 900, 71, 0, 90);
  EXPECT_EQ(sink.sent, (Sent{"100:0049C0", "100:644590", "600:stamp", "600:004580", "100:0049CC", "100:64459C",
                             "600:stamp", "600:00458C", "600:5A4790", "900:stamp", "900:004780"}));
}

TEST(MusicChannels, DrumsPlayTheirOwnKeyOnTheDrumChannelWithoutAProgram) {
  ChannelAssigner channels;
  Recorder sink;
  channels.Note(sink, kExtendedRange | kBaseRange, 128, 0, 100, 60, 0, 120);
  // Code 128 is key 35 (0x23) on drum channels 9 and 15, with no program change.
  EXPECT_EQ(sink.sent, (Sent{"0:782399", "100:stamp", "100:002389", "0:78239F", "100:stamp", "100:00238F"}));
  channels.Note(sink, kExtendedRange, kNoInstrument, 0, 100, 60, 0, 120);
  EXPECT_EQ(sink.sent.size(), 6u) << "a part without an instrument is silent";
}

TEST(MusicChannels, ATenthInstrumentWaitsForAChannelWhoseNoteHasEnded) {
  ChannelAssigner channels;
  Recorder sink;
  // Codes 0 to 8 fill channels 0 to 8, and every one of them is busy until 1000.
  for (std::uint8_t code = 0; code < 9; ++code) channels.Note(sink, kExtendedRange, code, 0, 1000, 60, 0, 100);
  sink.sent.clear();
  channels.Note(sink, kExtendedRange, 20, 500, 700, 60, 0, 100);
  EXPECT_TRUE(sink.sent.empty()) << "every channel busy: dropped";
  EXPECT_EQ(channels.ChannelOf(true, 20), -1);
  // At 1001, channel 0's note ended at 1000, so it is the first channel that can be reused.
  channels.Note(sink, kExtendedRange, 20, 1001, 1200, 60, 0, 100);
  EXPECT_EQ(channels.ChannelOf(true, 20), 0);
  EXPECT_EQ(channels.ChannelOf(true, 0), -1) << "the instrument it took the channel from lost it";
  EXPECT_EQ(sink.sent.front(), "1001:0014C0");
}

TEST(MusicChannels, FractionalPitchesBendAroundTheNoteAndControllersSplitTheirValue) {
  ChannelAssigner channels;
  Recorder sink;
  channels.Note(sink, kExtendedRange, 0, 0, 50, 60, 128, 100);
  // 8192 + 16 x 128 = 10240 before the note, the centre 8192 after it.
  EXPECT_EQ(sink.sent, (Sent{"0:0000C0", "0:5000E0", "0:643C90", "50:stamp", "50:003C80", "50:4000E0"}));
  sink.sent.clear();
  // Value 100.25 in 8.8 goes out as 100 on controller 7 and 64 on controller 39. Bend -600 clamps
  // to 1, and 256 gives 12288 (0x60, 0x00).
  channels.Controller(sink, kExtendedRange, 0, 60, 7, 100 * 256 + 64);
  channels.Controller(sink, kExtendedRange, 0, 70, 32, -600);
  channels.Controller(sink, kExtendedRange, 0, 80, 32, 256);
  EXPECT_EQ(sink.sent, (Sent{"60:6407B0", "60:4027B0", "70:0001E0", "80:6000E0"}));
  EXPECT_EQ(PitchBendValue(512), 16383u);
  EXPECT_EQ(PitchBendValue(-512), 1u);
  EXPECT_EQ(PitchBendValue(0), 8192u);
}

}  // namespace music_channels_test
}  // namespace cincore::music

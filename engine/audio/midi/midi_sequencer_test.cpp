/*
 * Tests the sequencer alone. Tracks are built from the sndw text form and wrapped in spans, and a
 * Recorder sink notes each message with the music time it came at. Player drives a sequencer the
 * way the timer chain does, one Advance per MsToNextEvent wait, so expectations are in music ms
 * and allow the 1 ms that MsFor adds. The cases cover tempo changes and large values, exactness
 * over long tunes, loops, cue search, seeking, the setup marker, broken tracks and
 * system-exclusive messages read from read-only memory.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/midi/midi_sequencer.h"
#include "midi_text.h"

namespace midi_sequencer_test {

using vorlak::audio::midi::kSequencerToTheEnd;
using vorlak::audio::midi::Sequencer;
using vorlak::audio::midi::SequencerSink;

// A bad text fails the test with the parser's error and yields an empty track.
std::vector<std::uint8_t> Track(const std::string& text) {
  std::string error;
  const auto track = sndw::MidiTrackFromText(text, &error);
  EXPECT_TRUE(track.has_value()) << error;
  return track.value_or(std::vector<std::uint8_t>{});
}

// What the sequencer sent, each with the music time it was sent at.
struct Heard {
  // The sequencer's Time() when the sink was called, not a clock reading.
  std::uint32_t ms;
  std::string what;
  bool operator==(const Heard&) const = default;
};
// Lets gtest print Heard values in failure messages.
void PrintTo(const Heard& heard, std::ostream* out) { *out << heard.ms << " " << heard.what; }

class Recorder final : public SequencerSink {
 public:
  // Held by reference to read the time at each message, so the sequencer must outlive the
  // recorder.
  explicit Recorder(const Sequencer& sequencer) : sequencer_(sequencer) {}
  void ShortMessage(DWORD message) override {
    char text[16];
    // Six hex digits, data2 data1 status, as the message is packed: "643C90".
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(message));
    heard.push_back({sequencer_.Time(), text});
  }
  void LongMessage(const std::uint8_t* bytes, std::uint32_t length) override {
    // "long" and then each byte in hex, e.g. "long F8 F9".
    std::string text = "long";
    for (std::uint32_t i = 0; i < length; ++i) {
      char byte[4];
      std::snprintf(byte, sizeof byte, " %02X", bytes[i]);
      text += byte;
    }
    heard.push_back({sequencer_.Time(), text});
  }
  void CuePoint(const char* text, std::uint16_t length) override {
    // Copied by length, as the text has no terminator.
    heard.push_back({sequencer_.Time(), "cue " + std::string(text, length)});
  }
  std::vector<Heard> heard;

 private:
  const Sequencer& sequencer_;
};

// A sequencer over the tracks with a recorder, played as the timer chain
// plays it at rate 1: each step waits the milliseconds to the next event.
struct Player {
  // The spans point into bytes, which is declared first and so destroyed after the sequencer and
  // recorder that use it.
  explicit Player(std::vector<std::string> texts, std::uint16_t division = 96) {
    for (const auto& text : texts) bytes.push_back(Track(text));
    std::vector<std::span<const std::uint8_t>> spans(bytes.begin(), bytes.end());
    sequencer = std::make_unique<Sequencer>(division, spans);
    recorder = std::make_unique<Recorder>(*sequencer);
    sequencer->SetSink(recorder.get());
  }

  void PlayToEnd(int mostSteps = 100000) {
    // Plays what is due at time 0, as play starts.
    sequencer->Advance(0, true, true);
    // mostSteps bounds endless loops; the loop test passes 1000.
    for (int step = 0; step < mostSteps && !sequencer->AllEnded(); ++step) {
      sequencer->Advance(sequencer->MsToNextEvent(), true, true);
    }
  }

  std::vector<std::vector<std::uint8_t>> bytes;
  std::unique_ptr<Sequencer> sequencer;
  std::unique_ptr<Recorder> recorder;
};

// Events come at their tick's millisecond, or at most 1 ms after it (the
// timer waits one millisecond more than the ticks need).
void ExpectAt(const std::vector<Heard>& heard, const std::vector<Heard>& expected) {
  ASSERT_EQ(heard.size(), expected.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].what, expected[i].what) << i;
    EXPECT_GE(heard[i].ms, expected[i].ms) << heard[i].what;
    EXPECT_LE(heard[i].ms, expected[i].ms + 1) << heard[i].what;
  }
}

TEST(Sequencer, EveryEventComesAtItsTicksMillisecondThroughTempoChanges) {
  // 96 ticks a quarter at 500000 us: 500 ms; then twice as fast: 250 ms.
  Player player({"0 on 1 60 100\n96 off 1 60\n96 tempo 250000\n0 on 1 62 100\n96 off 1 62\n0 end\n",
                 "48 control 2 7 90\n0 end\n"});
  // Track 1's note ends at 96 ticks = 500 ms and the tempo changes at 1000 ms; the next 96 ticks
  // take 250 ms, to 1250. Track 2's control at 48 ticks lands at 250.
  player.PlayToEnd();
  ExpectAt(player.recorder->heard, {{0, "643C90"}, {250, "5A07B1"}, {500, "003C80"}, {1000, "643E90"},
                                    {1250, "003E80"}});
  // Playing to the end sets the length as well: the time the last track ended.
  EXPECT_EQ(player.sequencer->Length(), player.sequencer->Time());
  EXPECT_GE(player.sequencer->Length(), 1250u);
  EXPECT_LE(player.sequencer->Length(), 1251u);
}

TEST(Sequencer, MillisecondsPerTickHoldForLargeTempiAndDivisions) {
  // 2 s a quarter at 480 ticks: a product of tempo and division that does not fit 32 bits.
  Player slow({"480 on 1 60 100\n0 end\n"}, 480);
  // Rewinds to the default 500000 us before the rate is read: 1000000 × 480 / 500000.
  slow.sequencer->Seek(0, false);
  EXPECT_EQ(slow.sequencer->TickRate(), 960u);  // 480 ticks in 500 ms
  Player player({"0 tempo 2000000\n480 on 1 60 100\n0 end\n"}, 480);
  player.PlayToEnd();
  // 480 ticks at 2000000 us a quarter are 2000 ms.
  ExpectAt(player.recorder->heard, {{2000, "643C90"}});
  // 16777215 is the largest tempo three bytes hold; a tick is 16777215 / 32767000 ms, so MsFor
  // gives 0 + 1 = 1 ms, inside ExpectAt's margin.
  Player fine({"0 tempo 16777215\n1 on 1 60 100\n0 end\n"}, 0x7FFF);
  fine.PlayToEnd();
  ExpectAt(fine.recorder->heard, {{0, "643C90"}});  // 0.51 ms a tick
}

// Ticks become milliseconds without a rounding that adds up: twenty minutes
// of quarter notes end within a millisecond of their exact length, walked
// to the end and played step by step.
TEST(Sequencer, ATwentyMinuteTuneEndsWithinAMillisecondOfItsExactLength) {
  struct Case {
    std::uint16_t division;
    std::uint32_t tempo;
  };
  // Tempi that are not whole ms a quarter would drift if rounded per quarter; 120 at 461538 us
  // gives 2600 quarters, exactly 1199998.8 ms.
  const Case cases[] = {{96, 500000}, {480, 500000}, {384, 600000}, {120, 461538}, {1000, 333333}, {7, 999999}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.division << " ticks a quarter at " << test.tempo << " us");
    // Quarters in 1.2e9 us, twenty minutes.
    const std::uint64_t quarters = 1200000000ull / test.tempo;
    std::string text = "0 tempo " + std::to_string(test.tempo) + "\n";
    for (std::uint64_t i = 0; i < quarters; ++i) {
      text += "0 on 1 60 100\n" + std::to_string(test.division) + " off 1 60\n";
    }
    text += "0 end\n";
    Player player({text}, test.division);
    const double exact = static_cast<double>(quarters) * test.tempo / 1000.0;
    // Walked to the end in one Seek, event to event, without sending.
    player.sequencer->Seek(kSequencerToTheEnd, false);
    EXPECT_NEAR(player.sequencer->Length(), exact, 1.0);
    player.sequencer->Seek(0, false);
    // Rewound and played in timer steps, bounded at a million.
    player.PlayToEnd(1000000);
    ASSERT_FALSE(player.recorder->heard.empty());
    // The last message heard is the last note's off, at the tune's end.
    EXPECT_NEAR(player.recorder->heard.back().ms, exact, 1.0) << "the last note's end";
  }
}

TEST(Sequencer, LoopMarkersRepeatTheirSectionAsTheirCountSays) {
  struct Case {
    const char* loopEnd;
    int notes;  // of the loop's body, heard in all; 0: endless
  };
  // "#3" plays the body once and repeats it three times; "#" and "#0" give a count of 0, so no
  // loop; no # loops without end.
  const Case cases[] = {{"loop end #3", 4}, {"loop end #", 1}, {"LOOP END", 0}, {"loop end #0", 1}};
  for (const Case& test : cases) {
    // Note 50, then "loop start" at 500 ms, body note 60, "loop end" at 1000 ms, then note 70 one
    // tick later.
    Player player({std::string("0 on 1 50 100\n96 marker loop start\n0 on 1 60 100\n96 marker ") + test.loopEnd +
                   "\n1 on 1 70 100\n0 end\n"});
    Sequencer& sequencer = *player.sequencer;
    // The walk to the end reads the markers; the test then sets passesLeft and looping as a caller
    // would, since markers do not.
    sequencer.Seek(kSequencerToTheEnd, false);
    sequencer.Seek(0, false);
    sequencer.passesLeft = sequencer.loopCount;
    sequencer.looping = sequencer.loopCount != 0;
    player.PlayToEnd(1000);
    int body = 0;
    for (const Heard& heard : player.recorder->heard) body += heard.what == "643C90";
    if (test.notes == 0) {
      // Endless: the 1000 steps run out with the body heard many times and tracks still playing.
      EXPECT_GT(body, 20) << test.loopEnd;
      EXPECT_FALSE(sequencer.AllEnded()) << test.loopEnd;
      continue;
    }
    EXPECT_EQ(body, test.notes) << test.loopEnd;
    EXPECT_TRUE(sequencer.AllEnded()) << test.loopEnd;
    // After the last pass, play goes past the loop end to note 70.
    EXPECT_EQ(player.recorder->heard.back().what, "644690");
  }
}

TEST(Sequencer, CuePointsAreReportedAndSoughtByNameInAnyCase) {
  Player player({"0 on 1 60 100\n96 cue Door Opens\n96 on 1 62 100\n96 cue Door Shut\n0 end\n"});
  Sequencer& sequencer = *player.sequencer;
  // "door s" matches "Door Shut" in any case; the search stops just after it at 1500 ms.
  EXPECT_TRUE(sequencer.SeekToCue("door s", 6));
  EXPECT_GE(sequencer.Time(), 1500u);
  EXPECT_LE(sequencer.Time(), 1501u);
  EXPECT_TRUE(player.recorder->heard.empty()) << "searching sends nothing";

  ASSERT_TRUE(sequencer.Seek(700, false));
  EXPECT_FALSE(sequencer.SeekToCue("Window", 6));
  EXPECT_EQ(sequencer.Time(), 700u) << "back where it was";
  EXPECT_FALSE(sequencer.SeekToCue("Door Opens Wide", 15)) << "the text must be at least as long as the name";

  // Played on from 700: only the note at 1000 and the cue at 1500 remain.
  player.PlayToEnd();
  ASSERT_EQ(player.recorder->heard.size(), 2u);
  EXPECT_EQ(player.recorder->heard[0].what, "643E90");
  EXPECT_EQ(player.recorder->heard[1].what, "cue Door Shut");
}

TEST(Sequencer, SeekingPastTheEndStopsThereAndSeekingBackRewinds) {
  // A note at 0 and the end 192 ticks later, at 1000 ms.
  Player player({"0 on 1 60 100\n192 end\n"});
  Sequencer& sequencer = *player.sequencer;
  // Every track ended before 5000, so the walk stops at the end and returns false.
  EXPECT_FALSE(sequencer.Seek(5000, false));
  EXPECT_TRUE(sequencer.AllEnded());
  EXPECT_LE(sequencer.Time(), 1001u);
  // 10 lies behind the time, so Seek rewinds, and with sending on the note at 0 goes out again.
  EXPECT_TRUE(sequencer.Seek(10, true));
  EXPECT_FALSE(sequencer.AllEnded());
  EXPECT_EQ(player.recorder->heard.size(), 1u) << "the note at 0 sent again when seeking with sending";
}

// Deltas whose milliseconds pass the end of music time's range: the time
// stops there, and the walk to the end still goes from event to event.
TEST(Sequencer, MusicTimeStopsAtTheEndOfItsRangeAndTheWalkToTheEndFinishes) {
  // One tick a quarter at the largest tempo is about 16.8 s; 268435455, the largest four-byte
  // delta, puts each note far past 2^32 ms.
  Player player({"0 tempo 16777215\n268435455 on 1 60 100\n268435455 on 1 61 100\n0 end\n"}, 1);
  Sequencer& sequencer = *player.sequencer;
  sequencer.Seek(kSequencerToTheEnd, false);
  EXPECT_TRUE(sequencer.AllEnded());
  // Time stops one below kSequencerToTheEnd.
  EXPECT_EQ(sequencer.Length(), 0xFFFFFFFEu);
  // A failed search walks back to where it was, here the end of the range.
  EXPECT_FALSE(sequencer.SeekToCue("none", 4));
  EXPECT_EQ(sequencer.Time(), 0xFFFFFFFEu) << "back where it was";
}

TEST(Sequencer, SetupEndIsRecordedAndMarkedSentWhenPlayedThrough) {
  // Program and volume at 0, the setup marker 10 ticks in, a note at 210.
  Player player({"0 program 1 73\n0 control 1 7 100\n10 marker Setup End\n200 on 1 60 100\n0 end\n"});
  Sequencer& sequencer = *player.sequencer;
  // Walked without sending: setupEnd is recorded and setupSent is not.
  sequencer.Seek(kSequencerToTheEnd, false);
  EXPECT_GT(sequencer.setupEnd, 0u);
  EXPECT_FALSE(sequencer.setupSent);
  sequencer.Seek(0, false);
  // Seeking to setupEnd with sending plays what lies before it; the marker stays due there, so
  // setupSent waits for play.
  sequencer.Seek(sequencer.setupEnd, true);
  EXPECT_EQ(player.recorder->heard.size(), 2u) << "the section before the marker";
  player.PlayToEnd();
  EXPECT_TRUE(sequencer.setupSent) << "played through";
}

TEST(Sequencer, BrokenTracksEndWhereTheirBytesDoAndTheOthersPlayOn) {
  struct Case {
    const char* name;
    std::string track;
  };
  const Case cases[] = {
      {"a stray F4", "0 on 1 61 100\n0 raw F4 00 90 3D 64\n"},
      {"no end of track", "0 on 1 61 100\n"},
      {"a delta of five bytes", "0 on 1 61 100\n0 raw 00 80 80 80 80 00\n"},
      {"a meta length past the end", "0 on 1 61 100\n0 raw FF 06 20 41\n"},
      {"a sysex length past the end", "0 on 1 61 100\n0 raw F0 10 7E\n"},
      {"a note cut short", "0 on 1 61 100\n0 raw 90 3D\n"},
      {"data without running status", "0 raw 3D 64\n"},
      {"a tempo of 0, which leaves the tempo as it was", "0 on 1 61 100\n0 raw FF 51 03 00 00 00\n96 off 1 61\n0 end\n"},
  };
  for (const Case& test : cases) {
    // Each broken track plays beside a healthy one on channel 2, whose note off 0x003C81 must be
    // the last message heard.
    Player player({test.track, "0 on 2 60 100\n96 off 2 60\n0 end\n"});
    player.PlayToEnd();
    EXPECT_TRUE(player.sequencer->AllEnded()) << test.name;
    const auto& heard = player.recorder->heard;
    ASSERT_FALSE(heard.empty()) << test.name;
    EXPECT_EQ(heard.back().what, "003C81") << test.name;
  }
}

TEST(Sequencer, SystemExclusiveIsSentWithItsF0FromACopyOfAReadOnlyTrack) {
  const std::vector<std::uint8_t> track = Track("0 sysex F0 7E 7F 09 01 F7\n0 raw F0 02 7E 7F\n0 raw F7 02 F8 F9\n0 end\n");
  // The track lies in pages that cannot be written.
  const long page = sysconf(_SC_PAGESIZE);
  // A private page, written once and then made read-only, so any write into the track would fault.
  void* pages = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  std::memcpy(pages, track.data(), track.size());
  ASSERT_EQ(mprotect(pages, static_cast<std::size_t>(page), PROT_READ), 0);
  // The sequencer reads the track straight from the protected page.
  Sequencer sequencer(96, {std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(pages), track.size())});
  Recorder recorder(sequencer);
  sequencer.SetSink(&recorder);
  // Every event lies at tick 0, so one zero step plays them all and reaches the end.
  sequencer.Advance(0, true, true);
  EXPECT_TRUE(sequencer.AllEnded());
  // The one without its end byte is not sent; an escape goes as it stands.
  EXPECT_EQ(recorder.heard, (std::vector<Heard>{{0, "long F0 7E 7F 09 01 F7"}, {0, "long F8 F9"}}));
  // The page is unmapped only after the sequencer's last read.
  munmap(pages, static_cast<std::size_t>(page));
}

}  // namespace midi_sequencer_test

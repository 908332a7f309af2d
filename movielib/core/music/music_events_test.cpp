/*
 * Checks event decoding on hand-built words: each kind's fields, the two-word forms, skipped and
 * cut-short pairs, general events with good and bad lengths or marks, the General MIDI number
 * mapping, and part binding from a header that a marker ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "music/music_channels.h"
#include "music/music_events.h"

namespace cincore::music {
namespace music_events_test {

TEST(MusicEvents, WordsDecodeToTheirKindsAndFields) {
  // Word 0x21234567 decodes as part 1, pitch 8 + 32 = 40, velocity 104 and duration 0x567 = 1383.
  const std::vector<std::uint32_t> words{0x21234567, 0x00000123, 0x40076440, 0x60000000,
                                         0x90053C80, 0x80000000 | (100u << 22) | 480, 0xA0026440, 0x80000007,
                                         0x90010040, 0x20000000 /* a second word without bit 31 */};
  const MusicEvent note = DecodeEvent(words, 0);
  EXPECT_EQ(note.kind, EventKind::kNote);
  EXPECT_EQ(note.part, 1u);
  EXPECT_EQ(note.pitch, 40u);
  EXPECT_EQ(note.velocity, 104u);
  EXPECT_EQ(note.duration, 1383u);
  EXPECT_EQ(DecodeEvent(words, 1).kind, EventKind::kRest);
  EXPECT_EQ(DecodeEvent(words, 1).duration, 0x123u);
  const MusicEvent controller = DecodeEvent(words, 2);
  EXPECT_EQ(controller.kind, EventKind::kController);
  EXPECT_EQ(controller.controller, 7u);
  EXPECT_EQ(controller.value, 100 * 256 + 64);
  EXPECT_EQ(DecodeEvent(words, 3).kind, EventKind::kMarker);
  // 0x90053C80 has top nibble 9 (extended note), part 5 and pitch 0x3C80, which is 60 plus half a
  // semitone in 8.8. Its second word carries velocity 100 and duration 480.
  const MusicEvent extended = DecodeEvent(words, 4);
  EXPECT_EQ(extended.kind, EventKind::kExtendedNote);
  EXPECT_EQ(extended.words, 2u);
  EXPECT_EQ(extended.part, 5u);
  EXPECT_EQ(extended.pitch, 0x3C80u);
  EXPECT_EQ(extended.velocity, 100u);
  EXPECT_EQ(extended.duration, 480u);
  // 0xA0026440, followed by 0x80000007, is controller 7 of part 2.
  const MusicEvent extendedController = DecodeEvent(words, 6);
  EXPECT_EQ(extendedController.kind, EventKind::kExtendedController);
  EXPECT_EQ(extendedController.controller, 7u);
  // The second word, 0x20000000, lacks bit 31, so the pair is skipped yet still counts as two
  // words.
  const MusicEvent broken = DecodeEvent(words, 8);
  EXPECT_EQ(broken.kind, EventKind::kSkipped);
  EXPECT_EQ(broken.words, 2u);
  // The last word alone: an extended note cut short is skipped as what remains.
  EXPECT_EQ(DecodeEvent(std::vector<std::uint32_t>{0x90053C80}, 0).words, 1u);
}

TEST(MusicEvents, GeneralEventsTakeTheirLengthAndBadOnesEndTheWalk) {
  std::vector<std::uint32_t> words(5, 0);
  // Length 5, part 3; the last word, 0xC0010005, has its top two bits set and carries subtype 1.
  words[0] = 0xF0030005;
  words[4] = 0xC0010005;
  const MusicEvent general = DecodeEvent(words, 0);
  EXPECT_EQ(general.kind, EventKind::kGeneral);
  EXPECT_EQ(general.words, 5u);
  EXPECT_EQ(general.part, 3u);
  EXPECT_EQ(general.subtype, 1u);
  for (const std::uint32_t first : {0xF0030000u, 0xF0030001u, 0xF0030009u}) {
    words[0] = first;  // length 0, 1, past the words
    EXPECT_EQ(DecodeEvent(words, 0).kind, EventKind::kMarker) << std::hex << first;
  }
  words[0] = 0xF0030005;
  words[4] = 0x80010005;  // the last word without its mark
  EXPECT_EQ(DecodeEvent(words, 0).kind, EventKind::kMarker);
}

TEST(MusicEvents, NoteRequestsBindPartsToInstrumentCodes) {
  EXPECT_EQ(InstrumentCode(1), 0);
  EXPECT_EQ(InstrumentCode(128), 127);
  EXPECT_EQ(InstrumentCode(16385), 128);
  EXPECT_EQ(InstrumentCode(16431), 174);
  EXPECT_EQ(InstrumentCode(200), kNoInstrument);
  EXPECT_EQ(InstrumentCode(0), kNoInstrument);

  // A 23-word note request: the General MIDI number sits in word 21, and the last word carries the
  // mark and subtype 1.
  const auto request = [](std::uint32_t part, std::uint32_t number) {
    std::vector<std::uint32_t> words(23, 0);
    words[0] = 0xF0000000u | (part << 16) | 23;
    words[21] = number;
    words[22] = 0xC0010017;
    return words;
  };
  std::vector<std::uint32_t> header{0x00000010};  // a word with bit 31 clear is passed over
  // Number 74 binds code 73 and 16385 binds the first drum code; 200 is not a valid number, so
  // part 3 stays unbound.
  for (const auto& [part, number] : {std::pair{1u, 74u}, {2u, 16385u}, {3u, 200u}}) {
    const auto words = request(part, number);
    header.insert(header.end(), words.begin(), words.end());
  }
  // A marker: the request after it is never read.
  header.push_back(0x60000000);
  const auto after = request(4, 1);
  header.insert(header.end(), after.begin(), after.end());
  PartTable parts;
  BindParts(header, parts);
  EXPECT_EQ(parts[1], 73);
  EXPECT_EQ(parts[2], 128);
  EXPECT_EQ(parts[3], kNoInstrument);
  EXPECT_EQ(parts[4], kNoInstrument) << "after the marker";
  EXPECT_EQ(parts[0], kNoInstrument);
}

}  // namespace music_events_test
}  // namespace cincore::music

// Card records, hotspot records, card lists, the remap and the command-list
// encoding, written by the sample world writer and read back; damaged
// records are refused whole.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "card_records.h"
#include "carddata/card_lists.h"
#include "carddata/card_record.h"
#include "carddata/card_remap.h"
#include "carddata/command_encoding.h"
#include "carddata/sound_set.h"

namespace game {
namespace {

using worldw::Bytes;
using worldw::EventScript;
using worldw::Script;

// A rectangle's four fields, to compare them all (the engine's rectEqual
// takes every empty rectangle for equal).
std::array<std::int16_t, 4> Fields(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Packs each value as two bytes, high byte first. The cast through uint32 turns -1 into 0xFF 0xFF,
// and values wider than 16 bits keep only their low 16 bits.
Bytes Words(std::initializer_list<std::int32_t> words) {
  Bytes bytes;
  for (std::int32_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(word) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word));
  }
  return bytes;
}

// A script made of one plain command with the given opcode and arguments.
Script OneCommand(std::int16_t opcode, std::vector<std::int16_t> arguments) {
  return {worldw::SimpleCommand(opcode, std::move(arguments))};
}

// The scripts cover a repeat of kCardLoad, an event outside 6 to 10, and an empty script, so one
// record checks replacement, skipping and empty lists together.
TEST(CardRecordTest, ScriptsByEventLaterReplacesEarlierAndOtherEventsAreSkipped) {
  worldw::CardSpec spec;
  spec.nameIndex = 4;
  spec.zipFlag = 1;
  spec.scripts = {EventScript{kCardLoad, OneCommand(36, {1})}, EventScript{kCardOpen, OneCommand(36, {2})},
                  EventScript{11, OneCommand(36, {3, 3, 3})}, EventScript{kCardLoad, OneCommand(36, {4})},
                  EventScript{kCardDisplayUpdate, {}}};
  CardRecord card;
  ASSERT_TRUE(ReadCardRecord(worldw::EncodeCard(spec), &card)) << "type 11 must not shift what follows";
  EXPECT_EQ(card.nameIndex, 4);
  EXPECT_TRUE(card.IsZipDestination());
  EXPECT_EQ(card.Script(kCardLoad), worldw::EncodeScript(OneCommand(36, {4})));
  EXPECT_EQ(card.Script(kCardOpen), worldw::EncodeScript(OneCommand(36, {2})));
  // An empty list is stored as its zero command count, one word, and still counts as a script for
  // that event.
  EXPECT_EQ(card.Script(kCardDisplayUpdate), Words({0})) << "an empty list is still a script";
  EXPECT_TRUE(card.Script(kCardIdle).empty());
  EXPECT_TRUE(card.Script(kCardClose).empty());
}

// 2, -1 and 257 are all refused; 257 shares its low byte with 1, so only an exact word of 1 marks
// a zip destination.
TEST(CardRecordTest, OnlyZipFlagOneMarksAZipDestination) {
  for (std::int16_t flag : {0, 1, 2, -1, 257}) {
    worldw::CardSpec spec;
    spec.zipFlag = flag;
    CardRecord card;
    ASSERT_TRUE(ReadCardRecord(worldw::EncodeCard(spec), &card));
    EXPECT_EQ(card.IsZipDestination(), flag == 1) << flag;
  }
}

TEST(HotspotRecordTest, FieldsFlagsAndFirstScriptOfAnEvent) {
  worldw::HotspotSpec plain;
  plain.blstId = 0xFFFE;
  plain.nameIndex = 7;
  plain.rect = {-5, 10, 600, 390};
  plain.reserved = 99;
  plain.cursorId = 2002;
  plain.hotspotIndex = -3;
  plain.transitionOffset = 12;
  plain.flags = 0;
  // Two mouse-down scripts check that the first is kept, and event 9, outside 0 to 5, is read over
  // and dropped.
  plain.scripts = {EventScript{kHotspotMouseDown, OneCommand(2, {5})},
                   EventScript{kHotspotMouseDown, OneCommand(2, {6})}, EventScript{9, OneCommand(36, {})},
                   EventScript{kHotspotLeave, OneCommand(36, {})}};
  worldw::HotspotSpec zip;
  // This hotspot sets only the zip bit; reading must still add the enabled bit.
  zip.flags = kHotspotZip;

  std::vector<HotspotRecord> hotspots;
  ASSERT_TRUE(ReadHotspotRecords(worldw::EncodeHotspots({plain, zip}), &hotspots));
  ASSERT_EQ(hotspots.size(), 2u);
  const HotspotRecord& h = hotspots[0];
  EXPECT_EQ(h.blstId, 0xFFFE);
  EXPECT_EQ(h.nameIndex, 7);
  // The fields are compared one by one because the rectangle's left is negative.
  EXPECT_EQ(Fields(h.rect), Fields(Rect{-5, 10, 600, 390}));
  EXPECT_EQ(h.reserved, 99);
  EXPECT_EQ(h.cursorId, 2002);
  EXPECT_EQ(h.hotspotIndex, -3);
  EXPECT_EQ(h.transitionOffset, 12);
  EXPECT_TRUE(h.IsEnabled()) << "flags 0 still start enabled";
  EXPECT_FALSE(h.IsZip());
  EXPECT_EQ(h.Script(kHotspotMouseDown), worldw::EncodeScript(OneCommand(2, {5}))) << "the first script runs";
  EXPECT_FALSE(h.Script(kHotspotLeave).empty());
  EXPECT_TRUE(h.Script(kHotspotEnter).empty());
  EXPECT_TRUE(hotspots[1].IsEnabled());
  EXPECT_TRUE(hotspots[1].IsZip());
}

// Rectangles are half-open: the left and top edges are inside, while the right and bottom edges
// are not.
TEST(HotspotRecordTest, RectangleHoldsLeftAndTopButNotRightAndBottom) {
  const Rect rect{10, 20, 30, 40};
  EXPECT_TRUE(rectContainsPoint(&rect, Point{10, 20}));
  EXPECT_TRUE(rectContainsPoint(&rect, Point{29, 39}));
  EXPECT_FALSE(rectContainsPoint(&rect, Point{30, 39}));
  EXPECT_FALSE(rectContainsPoint(&rect, Point{29, 40}));
  EXPECT_FALSE(rectContainsPoint(&rect, Point{9, 25}));
}

TEST(CardListTest, EveryKindRoundTrips) {
  CardLists lists;
  SoundSet set;
  set.soundIds = {201, 202};
  set.fadeFlags = 3;
  set.loop = 1;
  set.volumeScale = 200;
  set.hold = 1;
  set.volumes = {100, 90};
  set.balances = {-20, 20};
  set.reservedPerSound = {0, 0};
  lists.pictures = {{1, 101, {0, 0, 608, 392}}, {2, 102, {10, 20, 30, 40}}};
  // A stored range end of -1 must round-trip unchanged while EffectiveRangeEnd reports 0.
  lists.movies = {{1, {301, 7, 10, 20, 0, 60, -1, 1, 200, 1}}};
  // The stored words start empty here; reading fills them from the record.
  lists.sounds = {{1, set, {}}};
  // 0x8001 checks that blstId survives its high bit being set.
  lists.switches = {{1, 1, 0x8001}, {2, 0, 4}};
  lists.waters = {{1, 401, 0}};
  lists.anims = {{1, {1, 2, 3, 4, 5}}};

  CardLists read;
  ASSERT_TRUE(ReadPictureList(worldw::EncodePictureList(lists.pictures), &read.pictures));
  ASSERT_TRUE(ReadMovieList(worldw::EncodeMovieList(lists.movies), &read.movies));
  const Bytes soundBytes = worldw::EncodeSoundList(lists.sounds);
  ASSERT_TRUE(ReadSoundList(soundBytes, &read.sounds));
  ASSERT_TRUE(ReadSwitchList(worldw::EncodeSwitchList(lists.switches), &read.switches));
  ASSERT_TRUE(ReadWaterList(worldw::EncodeWaterList(lists.waters), &read.waters));
  ASSERT_TRUE(ReadAnimList(worldw::EncodeAnimList(lists.anims), &read.anims));

  ASSERT_EQ(read.pictures.size(), 2u);
  EXPECT_EQ(read.pictures[1].bitmapId, 102);
  EXPECT_EQ(Fields(read.pictures[1].rect), Fields(Rect{10, 20, 30, 40}));
  EXPECT_EQ(read.movies.at(0).setup, lists.movies[0].setup);
  EXPECT_EQ(read.movies[0].setup.EffectiveRangeEnd(), 0) << "a range end of -1 means 0";
  // A 2-byte count plus 15 words of 2 bytes each gives 32 bytes.
  EXPECT_EQ(soundBytes.size(), 2u + 2 * 15) << "a set of two sounds is 15 words with its index";
  EXPECT_EQ(read.sounds.at(0).set, set);
  EXPECT_EQ(read.sounds[0].words, SoundSetToWords(set));
  EXPECT_EQ(read.switches.at(0).blstId, 0x8001);
  EXPECT_EQ(read.switches[1].enable, 0);
  EXPECT_EQ(read.waters.at(0).sfxeId, 401);
  EXPECT_EQ(read.anims.at(0).words, (std::array<std::int16_t, 5>{1, 2, 3, 4, 5}));
}

// {5, 0, -4} builds [5], then [0, 5] because clamp(-1, 0, 1) = 0, then [-4, 0, 5]; each record
// lands at the front.
TEST(CardListTest, RecordsLandBeforePositionIndexMinusOne) {
  struct Case {
    std::vector<std::int16_t> storedIndexes;
    std::vector<std::int16_t> expectedOrder;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}},
      {{2, 1}, {1, 2}},
      {{3, 1}, {1, 3}},
      {{5, 0, -4}, {-4, 0, 5}},  // below 1 clamps to the front
      {{1, 1}, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<PictureEntry> stored;
    for (std::int16_t index : c.storedIndexes) stored.push_back({index, static_cast<std::int16_t>(100 + index), {}});
    std::vector<PictureEntry> read;
    ASSERT_TRUE(ReadPictureList(worldw::EncodePictureList(stored), &read));
    std::vector<std::int16_t> order;
    for (const PictureEntry& entry : read) order.push_back(entry.index);
    EXPECT_EQ(order, c.expectedOrder);
  }
  // Stored indexes 3 and 1 read back as [1, 3], so the entry with index 3 sits at position 2.
  std::vector<PictureEntry> read;
  ASSERT_TRUE(ReadPictureList(worldw::EncodePictureList({{3, 103, {}}, {1, 101, {}}}), &read));
  EXPECT_EQ(ListEntry(read, 1)->bitmapId, 101);
  EXPECT_EQ(ListEntry(read, 2)->bitmapId, 103) << "entry n is position n - 1, whatever its stored index";
  EXPECT_EQ(ListEntry(read, 3), nullptr);
  EXPECT_EQ(ListEntry(read, 0), nullptr);
}

// The table is a 32-bit count followed by 32-bit IDs, so bytes 8 to 11 hold the second ID.
TEST(CardRemapTest, IdsToIndexesAndBack) {
  const Bytes bytes = worldw::EncodeRemap({1001, 65538, 1001});
  EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), Words({1, 2})) << "65538 is stored as the words 1 and 2";
  CardIdRemap remap;
  ASSERT_TRUE(remap.Read(bytes));
  EXPECT_EQ(remap.Count(), 3u);
  EXPECT_EQ(remap.IdToIndex(65538), 2);
  // IdToIndex returns the first match, so the repeated 1001 maps to index 1 and never 3.
  EXPECT_EQ(remap.IdToIndex(1001), 1) << "an ID stored twice gives its first position";
  EXPECT_EQ(remap.IdToIndex(5), -1);
  EXPECT_EQ(remap.IndexToId(3), 1001);
  EXPECT_EQ(remap.IndexToId(0), 0);
  EXPECT_EQ(remap.IndexToId(4), 0);
}

// The argument count is forced to 999 while the command keeps only its real lists. Reading
// succeeds and the next command parses cleanly, so the case length must come from its lists.
TEST(CommandEncodingTest, CaseLengthComesFromItsListsNotItsArgumentCount) {
  worldw::ScriptCommand kase = worldw::CaseCommand(
      3, {{1, OneCommand(7, {3, 0})}, {worldw::kDefaultCase, {worldw::GotoCommand(2), worldw::GotoCommand(3)}}});
  kase.argumentCount = 999;
  const Bytes bytes = worldw::EncodeScript({kase, worldw::SimpleCommand(36, {42})});
  std::vector<EncodedCommand> commands;
  ASSERT_TRUE(ReadEncodedListExactly(bytes, &commands));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].opcode, 36);
  EXPECT_EQ(commands[1].body.size(), 2u);
  const EncodedCommand& cases = commands[0];
  EXPECT_EQ(cases.caseVariable, 3);
  ASSERT_EQ(cases.cases.size(), 2u);
  // The default case reads back with the value -1.
  EXPECT_EQ(cases.cases[1].value, -1);
  ASSERT_EQ(cases.cases[1].commands.size(), 2u) << "nested lists are read with their case";
  EXPECT_EQ(cases.cases[1].commands[1].opcode, 2);
  std::vector<EncodedCommand> nested;
  ASSERT_TRUE(ReadEncodedListExactly(cases.cases[1].list, &nested));
  EXPECT_EQ(nested.size(), 2u);
}

// A goto written without its card argument must not take the next command's words as its own.
TEST(CommandEncodingTest, ACommandShortOfItsLayoutDoesNotSwallowTheNextOne) {
  worldw::ScriptCommand gotoWithoutCard = worldw::SimpleCommand(2, {});
  const Bytes bytes = worldw::EncodeScript({gotoWithoutCard, worldw::SimpleCommand(7, {3, 1})});
  std::vector<EncodedCommand> commands;
  ASSERT_TRUE(ReadEncodedListExactly(bytes, &commands));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].argumentCount, 0);
  EXPECT_TRUE(commands[0].body.empty());
  EXPECT_EQ(commands[1].opcode, 7);
}

// Wraps the single command in depth case commands, each holding the previous script as its default
// case.
Script Nested(int depth) {
  Script script = OneCommand(36, {});
  for (int i = 0; i < depth; ++i) script = {worldw::CaseCommand(0, {{worldw::kDefaultCase, script}})};
  return script;
}

// Exactly kMaxCaseNesting levels are accepted, and one more is refused with an error naming the
// nesting.
TEST(CommandEncodingTest, CaseNestingIsBounded) {
  std::vector<EncodedCommand> commands;
  EXPECT_TRUE(ReadEncodedListExactly(worldw::EncodeScript(Nested(kMaxCaseNesting)), &commands));
  const ReadResult tooDeep = ReadEncodedListExactly(worldw::EncodeScript(Nested(kMaxCaseNesting + 1)), &commands);
  EXPECT_FALSE(tooDeep);
  EXPECT_NE(tooDeep.error().find("nested"), std::string::npos) << tooDeep.error();
}

// Every record kind, cut at every length short of whole, is refused; so are
// counts larger than what follows them.
TEST(DamagedRecordTest, CutRecordsAreRefused) {
  // Each fixture holds a script, and the card's script holds a case, so a cut can fall inside a
  // nested list.
  worldw::CardSpec card;
  card.scripts = {EventScript{kCardOpen, {worldw::CaseCommand(1, {{2, OneCommand(2, {3})}})}}};
  worldw::HotspotSpec hotspot;
  hotspot.scripts = {EventScript{kHotspotMouseDown, OneCommand(2, {3})}};
  SoundSet set;
  set.soundIds = {1};
  set.volumes = {1};
  set.balances = {1};
  set.reservedPerSound = {0};

  struct Kind {
    const char* name;
    Bytes whole;
    std::function<ReadResult(std::span<const std::uint8_t>)> read;
  };
  const Kind kinds[] = {
      {"CARD", worldw::EncodeCard(card), [](auto b) { CardRecord r; return ReadCardRecord(b, &r); }},
      {"HSPT", worldw::EncodeHotspots({hotspot}), [](auto b) { std::vector<HotspotRecord> r; return ReadHotspotRecords(b, &r); }},
      {"PLST", worldw::EncodePictureList({{1, 2, {}}}), [](auto b) { std::vector<PictureEntry> r; return ReadPictureList(b, &r); }},
      {"MLST", worldw::EncodeMovieList({{1, {}}}), [](auto b) { std::vector<MovieEntry> r; return ReadMovieList(b, &r); }},
      {"SLST", worldw::EncodeSoundList({{1, set, {}}}), [](auto b) { std::vector<SoundEntry> r; return ReadSoundList(b, &r); }},
      {"BLST", worldw::EncodeSwitchList({{1, 1, 1}}), [](auto b) { std::vector<SwitchEntry> r; return ReadSwitchList(b, &r); }},
      {"FLST", worldw::EncodeWaterList({{1, 1, 0}}), [](auto b) { std::vector<WaterEntry> r; return ReadWaterList(b, &r); }},
      {"ALST", worldw::EncodeAnimList({{1, {}}}), [](auto b) { std::vector<AnimEntry> r; return ReadAnimList(b, &r); }},
      {"RMAP", worldw::EncodeRemap({7, 8}), [](auto b) { CardIdRemap r; return r.Read(b); }},
      {"list", worldw::EncodeScript({worldw::CaseCommand(1, {{2, OneCommand(2, {3})}})}),
       [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
  };
  // Each kind must read whole and must fail at every shorter length from 0 up to one byte short.
  for (const Kind& kind : kinds) {
    EXPECT_TRUE(kind.read(kind.whole)) << kind.name;
    for (std::size_t length = 0; length < kind.whole.size(); ++length) {
      // Copied, so that reading past the cut is a fault the sanitizer sees.
      const Bytes cut(kind.whole.begin(), kind.whole.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_FALSE(kind.read(cut)) << kind.name << " cut to " << length << " bytes";
    }
  }
}

// A list of one external command (opcode 17) whose argument count word and
// argument words agree, however many there are.
Bytes ExternalWithArguments(std::uint16_t count) {
  // The count field is set to match the argument words, so only its value decides the case; 0x8001
  // reads as negative when taken as signed.
  worldw::ScriptCommand external = worldw::SimpleCommand(17, std::vector<std::int16_t>(count, 1));
  external.argumentCount = count;
  return worldw::EncodeScript({external});
}

// Each case states a count larger than what follows it: card scripts 30000 with 2 words after,
// pictures 400 with 3 words, commands 20000 with 2 words, 5 arguments with 2 words. The last case
// has a command count of 0 and then a leftover word.
TEST(DamagedRecordTest, CountsLargerThanTheRecordAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<ReadResult(std::span<const std::uint8_t>)> read;
  };
  const Case cases[] = {
      {"card scripts", Words({0, 0, 30000, 9, 0}), [](auto b) { CardRecord r; return ReadCardRecord(b, &r); }},
      {"negative card scripts", Words({0, 0, -1}), [](auto b) { CardRecord r; return ReadCardRecord(b, &r); }},
      {"hotspots", Words({0x7FFF, 0, 0}), [](auto b) { std::vector<HotspotRecord> r; return ReadHotspotRecords(b, &r); }},
      {"pictures", Words({400, 1, 2, 3}), [](auto b) { std::vector<PictureEntry> r; return ReadPictureList(b, &r); }},
      {"sounds in a set", Words({1, 1, 5000, 0, 0, 0, 0, 0}),
       [](auto b) { std::vector<SoundEntry> r; return ReadSoundList(b, &r); }},
      {"commands", Words({20000, 36, 0}), [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
      {"arguments", Words({1, 36, 5, 1, 2}), [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
      {"negative argument count", ExternalWithArguments(0x8001),
       [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
      {"cases", Words({1, 8, 0, 3, 9000, 1, 0}), [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
      {"remap ids", Words({0, 1000, 0, 7}), [](auto b) { CardIdRemap r; return r.Read(b); }},
      {"trailing words", Words({0, 36}), [](auto b) { std::vector<EncodedCommand> r; return ReadEncodedListExactly(b, &r); }},
  };
  // A refusal must also carry a non-empty message.
  for (const Case& c : cases) {
    const ReadResult result = c.read(c.bytes);
    EXPECT_FALSE(result) << c.name;
    EXPECT_FALSE(result.error().empty()) << c.name;
  }
}

}  // namespace
}  // namespace game

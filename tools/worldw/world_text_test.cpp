// Descriptions read into worlds: which resources each statement makes,
// names in order of first mention, settings and contents files, and the
// mistakes that stop the reading.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "carddata/card_record.h"
#include "platform/byte_fields.h"
#include "platform/testing/temp_folder.h"
#include "world_text.h"

namespace worldw {
namespace {

// Passes "test.world" as the file name, so every DescriptionError from these tests begins with
// "test.world:<line>:", as MistakesNameTheirLine expects.
World Read(const std::string& text) {
  std::istringstream in(text);
  return ReadWorldText(in, "test.world");
}

// Packs the four letters big-endian into a ResType, so "CARD" becomes 'C'<<24 | 'A'<<16 | 'R'<<8 |
// 'D', then returns the first resource of that type and id across all archives, or nullptr.
const WorldResource* Find(const World& world, const std::string& type, std::uint16_t id) {
  ResType code = 0;
  for (char c : type) code = code << 8 | static_cast<unsigned char>(c);
  for (const WorldArchive& archive : world.archives)
    for (const WorldResource& r : archive.resources)
      if (r.type == code && r.id == id) return &r;
  return nullptr;
}

// The names of a NAME resource, in index order.
std::vector<std::string> Names(const WorldResource& r) {
  // A NAME resource starts with a big-endian count, then count two-byte offsets, then two more
  // bytes per name that are skipped, then the strings. With count 2, offsets sit at bytes 2 and 4
  // and the strings start at byte 10.
  const std::size_t count = platform::LoadBigEndianU16(&r.data[0]);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = platform::LoadBigEndianU16(&r.data[2 + 2 * i]);
    // Reads up to the terminating zero byte, so each name must end with one inside data.
    names.emplace_back(reinterpret_cast<const char*>(r.data.data() + 2 + 4 * count + offset));
  }
  return names;
}

// One stack with two archives: everything up to the second archive statement lands in data/i.vlk,
// and the tone lands in data/i_sounds.vlk. The closing contents line adds velmor.cfg to
// world.settings.
constexpr char kStack[] = R"(
stack isle
  archive data/i.vlk
  names variables first
  card 2 name shore id 7002
    picture 1 100
    script open
      set second 1
      external Puzzle 4 5
      gostack other 9
    end
    hotspot 3 name rock rect 0 0 10 10
      script mousedown
        case first
          when 0
            goto 2
        end
      end
    end
    water 1 300
  end
  bitmap 100 card 8 4
    fill 0x7FFF
  end
  archive data/i_sounds.vlk
  tone 200 440 50
end
contents velmor.cfg label ISLE1
)";

TEST(WorldTextTest, StatementsMakeTheirResources) {
  const World world = Read(kStack);
  ASSERT_EQ(world.archives.size(), 2u);
  // Card 2 yields these four lists under its own id, even though it has only one hotspot, one
  // picture and one water entry.
  for (const char* type : {"CARD", "HSPT", "PLST", "FLST"}) EXPECT_NE(Find(world, type, 2), nullptr) << type;
  // A list with no entries for the card is left out entirely. HSPT is the exception, as the next
  // test shows.
  EXPECT_EQ(Find(world, "MLST", 2), nullptr) << "no empty lists";
  EXPECT_NE(Find(world, "tBMP", 100), nullptr);
  // Five NAME resources exist even though the text never declares any; they are built from the
  // names the statements use.
  for (std::uint16_t id = 1; id <= 5; ++id) EXPECT_NE(Find(world, "NAME", id), nullptr) << id;
  const WorldResource* remap = Find(world, "RMAP", 1);
  ASSERT_NE(remap, nullptr);
  // A four-byte big-endian count of 2, then one four-byte entry per card: card 1 is 0, and card 2
  // is 0x1B5A = 7002.
  EXPECT_EQ(remap->data, (Bytes{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x1B, 0x5A})) << "card 1 unnamed, card 2 is 7002";
  ASSERT_EQ(world.archives[1].resources.size(), 1u);
  EXPECT_EQ(world.archives[1].resources[0].type, ResTypeFromText("tWAV"));
}

TEST(WorldTextTest, ACardWithoutHotspotsHasAnEmptyHotspotList) {
  // Unlike MLST, an HSPT is written for a card with no hotspots; its two bytes are a zero count.
  const World world = Read("stack isle\n  archive data/i.vlk\n  card 1 name passage\n  end\nend\n");
  const WorldResource* hotspots = Find(world, "HSPT", 1);
  ASSERT_NE(hotspots, nullptr);
  EXPECT_EQ(hotspots->data, (Bytes{0, 0}));
}

TEST(WorldTextTest, NamesAreIndexedInOrderOfFirstMention) {
  const World world = Read(kStack);
  // Each NAME id gathers one kind of name. Within a kind, order follows first mention, so "first"
  // from the names line comes before "second" from the later set.
  EXPECT_EQ(Names(*Find(world, "NAME", 1)), (std::vector<std::string>{"shore"}));
  EXPECT_EQ(Names(*Find(world, "NAME", 2)), (std::vector<std::string>{"rock"}));
  EXPECT_EQ(Names(*Find(world, "NAME", 3)), (std::vector<std::string>{"Puzzle"}));
  EXPECT_EQ(Names(*Find(world, "NAME", 4)), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Names(*Find(world, "NAME", 5)), (std::vector<std::string>{"isle", "other"}));
}

TEST(WorldTextTest, SettingsAndContentsFiles) {
  // The settings block comes first, so it is settings[0], and the contents file from kStack
  // follows it.
  const World world =
      Read(std::string("settings velmor.ini\n  [Misc]\n  MovieInterrupt = 2\n  Name = a b c\nend\n") + kStack);
  ASSERT_EQ(world.settings.size(), 2u);
  // Blanks around '=' are dropped but blanks inside a value are kept. Each line ends in CRLF.
  EXPECT_EQ(SettingsText(world.settings[0]), "[Misc]\r\nMovieInterrupt=2\r\nName=a b c\r\n");
  EXPECT_EQ(world.settings[1].fileName, "velmor.cfg");
  // The contents text has a Disc section and a label section for each disc, then one section per
  // stack giving its disc and its archives in declaration order.
  EXPECT_EQ(SettingsText(world.settings[1]),
            "[Disc1]\r\nName=ISLE1\r\n\r\n[ISLE1]\r\nDisc=1\r\n\r\n"
            "[isle]\r\nDisc=1\r\nFile_0=data/i.vlk\r\nFile_1=data/i_sounds.vlk\r\n");
}

// A stack's archive on a second disc is written into that disc's folder and
// listed from the disc's root; the set's disc is that disc, and every
// declared disc has its folder.
TEST(WorldTextTest, ArchivesOnADiscLieInItsFolderAndTheSetNamesThatDisc) {
  // Disc 3 declares no label and is given VELMOR3.
  const World world = Read(
      "contents velmor.cfg label ISLE1\ndisc 2 label ISLE2\ndisc 3\n"
      "stack far\n  archive data/f.vlk disc 2\n  archive data/f_sounds.vlk\n  tone 200 440 50\nend\n");
  ASSERT_EQ(world.archives.size(), 2u);
  // Only the archive marked disc 2 gets the discs/ISLE2/ prefix; the sound archive after it keeps
  // its plain path.
  EXPECT_EQ(world.archives[0].path, "discs/ISLE2/data/f.vlk");
  EXPECT_EQ(world.archives[1].path, "data/f_sounds.vlk");
  // One folder per disc, disc 1 included, named by each disc's label.
  EXPECT_EQ(world.folders, (std::vector<std::string>{"discs/ISLE1", "discs/ISLE2", "discs/VELMOR3"}));
  ASSERT_EQ(world.settings.size(), 1u);
  // The far section says Disc=2 and lists both archives without the discs/ prefix, even the one
  // that lies outside the disc folder.
  EXPECT_EQ(SettingsText(world.settings[0]),
            "[Disc1]\r\nName=ISLE1\r\n\r\n[ISLE1]\r\nDisc=1\r\n\r\n[Disc2]\r\nName=ISLE2\r\n\r\n"
            "[ISLE2]\r\nDisc=2\r\n\r\n[Disc3]\r\nName=VELMOR3\r\n\r\n[VELMOR3]\r\nDisc=3\r\n\r\n"
            "[far]\r\nDisc=2\r\nFile_0=data/f.vlk\r\nFile_1=data/f_sounds.vlk\r\n");
  // The first call declares disc 2 twice; the second call puts an archive on disc 4, which is
  // never declared.
  EXPECT_THROW(Read("disc 2 label A\ndisc 2 label B\n"), DescriptionError);
  EXPECT_THROW(Read("stack s\n  archive data/s.vlk disc 4\nend\n"), DescriptionError);
}

// An archive outside every stack is in no stack's set; it holds the bitmaps
// that follow it there, and nothing else.
TEST(WorldTextTest, AnArchiveOfItsOwnHoldsTheBitmapsAfterItAndIsInNoSet) {
  // kStack's two archives plus extras.vlk and empty.vlk make four.
  const World world = Read(std::string(kStack) + "archive extras.vlk\nbitmap 100 plain 4 2\n  fill 0x7C00\nend\n" +
                           "archive empty.vlk\n");
  ASSERT_EQ(world.archives.size(), 4u);
  EXPECT_EQ(world.archives[2].path, "extras.vlk");
  ASSERT_EQ(world.archives[2].resources.size(), 1u);
  EXPECT_EQ(world.archives[2].resources[0].id, 100);
  // The picture records the archive it went into by path, and its last pixel holds the fill
  // colour.
  EXPECT_EQ(world.pictures.back().archive, "extras.vlk");
  EXPECT_EQ(world.pictures.back().picture.pixels.back(), 0x7C00);
  EXPECT_TRUE(world.archives[3].resources.empty());
  // No stack section of the contents file lists extras.vlk.
  EXPECT_EQ(SettingsText(world.settings.back()).find("extras"), std::string::npos);
  // A bitmap with no archive before it is rejected.
  EXPECT_THROW(Read("bitmap 1 plain 2 2\nend\n"), DescriptionError) << "no archive to hold it";
}

TEST(WorldTextTest, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"stack s\n  card 1\n", "test.world:2:"},
      {"stack s\n  archive a.vlk\n  card 1\n    script open\n      jump\n", "test.world:5: unknown command"},
      {"stack s\n  archive a.vlk\n  card 1\n    picture 1 100\n", "test.world:4: card without end"},
      {"stack s\n  archive a.vlk\n  card 1\n  end\n  card 1\n  end\nend\n", "test.world:6: CARD 1 twice"},
      {"stack s\n  archive a.vlk\n  bitmap 5 jpeg 2 2\n  end\nend\n", "unknown bitmap coding"},
      {"stack s\n  archive a.vlk\n  card 1\n    script open\n      set v 99999\n",
       "test.world:5: \"99999\" does not fit"},
      {"nonsense\n", "test.world:1: unknown statement"},
      {"stack s\n  archive a.vlk\n  music 5\n    0 on 1 60 100\n", "test.world:4: a MIDI event before"},
      {"stack s\n  archive a.vlk\n  music 5\n    track\n      0 on 17 60 100\n  end\n", "line 1: bad channel"},
      {"stack s\n  archive a.vlk\n  music 5\n  end\n", "a MIDI sequence needs a track"},
  };
  // If Read throws anything other than DescriptionError, the exception escapes and fails the test.
  for (const Case& c : cases) {
    try {
      Read(c.text);
      ADD_FAILURE() << c.text;
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

// A music statement's tracks, in the sound writer's text form (a # in a
// marker's text included), become one MIDI sequence in the sound type.
TEST(WorldTextTest, MusicMakesAMidiSequence) {
  // The first track holds only a marker whose text contains '#'; the second track holds a note on
  // and off on channel 10.
  const World world = Read(
      "stack s\n  archive a.vlk\n  music 7 division 120\n    track\n      0 marker loop end #2\n      0 end\n"
      "    track\n      0 on 10 36 100\n      120 off 10 36\n      0 end\n  end\nend\n");
  const WorldResource* music = Find(world, "tWAV", 7);
  ASSERT_NE(music, nullptr);
  const Bytes& data = music->data;
  // 26 bytes covers the checks below: the tag at 0, "MIDIMThd" at 8, and the MThd fields at 20 to
  // 25.
  ASSERT_GE(data.size(), 26u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "VRLK");
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 16), "MIDIMThd");
  // Three big-endian 16-bit fields: format 1, 2 tracks, and the division of 120 given on the music
  // line.
  EXPECT_EQ((Bytes(data.begin() + 20, data.begin() + 26)), (Bytes{0, 1, 0, 2, 0, 120})) << "format 1, 2 tracks";
  const std::string text(data.begin(), data.end());
  // The '#' and the words after it reach the data, so '#' is not cut off as a comment there.
  EXPECT_NE(text.find("loop end #2"), std::string::npos);
}

// An MPEG sound is one of the streams the build encodes for the world, in
// a sound of encoding 2 whose length is every sample of its whole frames
// (Layer II: 1152 a frame) and whose loop, when asked, is all of it.
TEST(WorldTextTest, MpegSoundMakesASoundOfEncodingTwo) {
  const World world = Read("stack s\n  archive a.vlk\n  mpegsound 7 hum294.mp2 loop name hum\nend\n");
  const WorldResource* sound = Find(world, "tWAV", 7);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->name, "hum");
  const Bytes& data = sound->data;
  ASSERT_GT(data.size(), 44u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 4), "VRLK");
  EXPECT_EQ(std::string(data.begin() + 8, data.begin() + 16), "WAVEData");
  // The sound header starts at byte 20, and every field below is read relative to it.
  const std::uint8_t* header = data.data() + 20;
  EXPECT_EQ(platform::LoadBigEndianU16(header), 44100) << "rate";
  const std::uint32_t frames = platform::LoadBigEndianU32(header + 2);
  EXPECT_EQ(frames % 1152, 0u);
  // Four seconds is 176400 samples. Rounding up to whole 1152-sample frames gives at least 154
  // frames, which is 177408 samples.
  EXPECT_GE(frames, 4u * 44100) << "the four seconds encoded";
  EXPECT_EQ(header[6], 16) << "bits";
  EXPECT_EQ(header[7], 1) << "channels";
  EXPECT_EQ(platform::LoadBigEndianU16(header + 8), 2) << "encoding";
  // With loop asked for, the loop count is 0xFFFF and the loop spans sample 0 to the last sample.
  EXPECT_EQ(platform::LoadBigEndianU16(header + 10), 0xFFFF) << "loop count";
  EXPECT_EQ(platform::LoadBigEndianU32(header + 12), 0u);
  EXPECT_EQ(platform::LoadBigEndianU32(header + 16), frames);
  // The first frame's header: MPEG-1, Layer II.
  EXPECT_EQ(header[20], 0xFF);
  // 0xFF plus the top three bits of the next byte form the frame sync. The next bits, 11 then 10,
  // mean MPEG-1 Layer II; the mask ignores the protection bit.
  EXPECT_EQ(header[21] & 0xFE, 0xFC);

  // A file that does not exist and a path climbing out of the folder both throw.
  for (const char* wrong : {"mpegsound 8 none.mp2\n", "mpegsound 8 ../hum294.mp2\n"}) {
    EXPECT_THROW(Read(std::string("stack s\n  archive a.vlk\n  ") + wrong + "end\n"), DescriptionError) << wrong;
  }
}

// Included files are read in place of their lines, relative to the
// including file, anywhere in the description; resources may carry names;
// a quoted name keeps its blanks.
TEST(WorldTextTest, IncludesNamedResourcesAndQuotedNames) {
  const platform::test_hooks::TempFolder folder;
  // The included bitmap is indented as stack contents, while the include line itself starts at
  // column 0 in stack.world.
  folder.WriteHost("parts/pictures.world", "  bitmap 9 plain 2 2 name 1_knob.25\n    fill 7\n  end\n");
  // "include pictures.world" is resolved against parts/, the including file's folder, not against
  // top.world's folder.
  folder.WriteHost("parts/stack.world",
                   "stack s\n  archive a.vlk\ninclude pictures.world\n  tone 4 440 10 name 1_aBigTic_1\n"
                   "  card 1\n    script open\n      gostack \"STAK STARTER\" 3\n    end\n  end\nend\n");
  folder.WriteHost("top.world", "include parts/stack.world\narchive extras.vlk\n");
  std::ifstream in(folder.Host("top.world"));
  const World world = ReadWorldText(in, folder.Host("top.world"));
  ASSERT_EQ(world.archives.size(), 2u);
  ASSERT_NE(Find(world, "tBMP", 9), nullptr);
  EXPECT_EQ(Find(world, "tBMP", 9)->name, "1_knob.25");
  EXPECT_EQ(Find(world, "tWAV", 4)->name, "1_aBigTic_1");
  // The quoted stack name keeps its blank and follows "s", which was mentioned first.
  EXPECT_EQ(Names(*Find(world, "NAME", 5)), (std::vector<std::string>{"s", "STAK STARTER"}));
  EXPECT_EQ(world.archives[1].path, "extras.vlk");

  // An include naming a file that is not there throws.
  folder.WriteHost("broken.world", "include parts/missing.world\n");
  std::ifstream broken(folder.Host("broken.world"));
  EXPECT_THROW(ReadWorldText(broken, folder.Host("broken.world")), DescriptionError);
}

TEST(WorldTextTest, TheSampleWorldReadsWithItsEightStacks) {
  // The path comes from the VELMOR_SAMPLE_WORLD macro.
  std::ifstream in(VELMOR_SAMPLE_WORLD);
  ASSERT_TRUE(in) << VELMOR_SAMPLE_WORLD;
  const World world = ReadWorldText(in, VELMOR_SAMPLE_WORLD);
  std::vector<std::string> stacks;
  for (const WorldArchive& archive : world.archives) {
    // Each stack's data archive, "data/<letter>_data.vlk", in the program
    // folder or in a disc's folder ("discs/<label>/data/...").
    const std::string& path = archive.path;
    // "data/x_data.vlk" is 15 characters: "data/", one letter and "_data.vlk". So the last 15
    // characters hold the name, and substr(6) skips "data/" and the letter.
    const std::string name = path.size() >= 15 ? path.substr(path.size() - 15) : std::string();
    const bool onDisc = path.size() > 15 && path.rfind("discs/", 0) == 0;
    // Accepts a path of exactly 15 characters in the program folder, or a longer one under discs/,
    // such as "discs/ISLE2/data/f_data.vlk".
    if (name.rfind("data/", 0) == 0 && name.substr(6) == "_data.vlk" && (path.size() == 15 || onDisc))
      stacks.push_back(path);
  }
  EXPECT_EQ(stacks.size(), 8u);
  for (std::uint16_t card = 1; card <= 3; ++card) EXPECT_NE(Find(world, "CARD", card), nullptr) << card;
  EXPECT_NE(Find(world, "tWAV", 201), nullptr);
  EXPECT_NE(Find(world, "tWAV", 211), nullptr) << "the stack's tune";
  EXPECT_NE(Find(world, "SFXE", 301), nullptr);
}

}  // namespace
}  // namespace worldw

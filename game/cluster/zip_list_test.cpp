// The zip list: its order and lookup without regard to case, and its ZIPS
// record read and written through the open archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carddata/resource_bytes.h"
#include "cluster/zip_list.h"
#include "report/game_errors.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::EngineTest;

// The names in the list's order, which the tests compare with the expected sorted order.
std::vector<std::string> Names(const ZipList& list) {
  std::vector<std::string> names;
  for (const ZipEntry& entry : list.Entries()) names.push_back(entry.name);
  return names;
}

class ZipListTest : public EngineTest {};

TEST_F(ZipListTest, EntriesKeepTheOrderOfTheirNamesAndAreFoundWithoutRegardToCase) {
  ZipList list;
  // Find answers nothing until Init or Add has made the list.
  EXPECT_FALSE(list.Find("tower").has_value()) << "nothing before the list is made";
  ASSERT_EQ(list.Init(), 0);
  // The names are added out of order so the test shows the list sorting them by name without
  // regard to case.
  for (const auto& [name, card] : {std::pair{"tower", 3}, std::pair{"Entrance", 1}, std::pair{"hall", 2}})
    ASSERT_EQ(list.Add(name, static_cast<std::int16_t>(card)), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Entrance", "hall", "tower"}));
  EXPECT_EQ(list.Find("TOWER"), 3);
  EXPECT_EQ(list.Find("entrance"), 1);
  EXPECT_FALSE(list.Find("cellar").has_value());
  // Clear keeps the list made, so Find then searches an empty list rather than refusing.
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Find("hall").has_value());
}

TEST(ZipsRecordTest, DamagedRecordsAreRefusedWhole) {
  using Bytes = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
  };
  const Bytes longName = [] {
    // Count 1, a length of 64, 64 bytes of 'a' and index 1: one byte over kZipNameMax.
    Bytes bytes{0, 1, 0, 64};
    bytes.insert(bytes.end(), 64, 'a');
    bytes.insert(bytes.end(), {0, 1});
    return bytes;
  }();
  const Bytes longestName = [] {
    // The same record with 63 bytes, the longest name accepted.
    Bytes bytes{0, 1, 0, 63};
    bytes.insert(bytes.end(), 63, 'a');
    bytes.insert(bytes.end(), {0, 1});
    return bytes;
  }();
  // In "count past the entries" the count of 2 finds one entry "a" with index 1 and then no second
  // length. "name past the end" claims 9 bytes with only 2 left, "no card index" leaves one byte
  // where two are needed, and "bytes after the entries" has a 7 after a count of 0.
  for (const Case& c :
       {Case{"empty list", {0, 0}, true}, Case{"one entry", {0, 1, 0, 2, 'h', 'a', 0, 2}, true},
        Case{"no count", {0}, false}, Case{"count past the entries", {0, 2, 0, 1, 'a', 0, 1}, false},
        Case{"name past the end", {0, 1, 0, 9, 'a', 'b'}, false}, Case{"no card index", {0, 1, 0, 1, 'a', 0}, false},
        Case{"bytes after the entries", {0, 0, 7}, false}, Case{"a name of 64 bytes", longName, false},
        Case{"a name of 63 bytes", longestName, true}}) {
    // Prefilled so a refused record can be seen to leave the output as it was.
    std::vector<ZipEntry> entries{{"kept", 9}};
    EXPECT_EQ(DecodeZipsRecord(c.bytes, &entries).ok(), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(entries.size(), 1u) << c.what << ": nothing read is kept";
    }
  }
  std::vector<ZipEntry> entries;
  // 0xFF 0xFE is the unsigned 65534 and reads back as the index -2.
  ASSERT_TRUE(DecodeZipsRecord(Bytes{0, 1, 0, 2, 'h', 'a', 0xFF, 0xFE}, &entries).ok());
  EXPECT_EQ(entries.at(0).name, "ha");
  EXPECT_EQ(entries.at(0).value, -2);
}

TEST_F(ZipListTest, TheListGoesToZipsOneAndComesBackSorted) {
  // Writes go to the current archive, so a fresh archive is made current here and the earlier one
  // is restored at the end.
  const std::string path = folder_.Host("game.sav");
  ASSERT_EQ(resCreateArchive(FileSpec(path.c_str())), 0);
  const ResArchive archive = OpenArchive(path, 0);
  const ResArchive previous = resSetCurrentArchive(archive);

  ZipList empty;
  ASSERT_EQ(empty.Init(), 0);
  ASSERT_EQ(empty.Write(), 0);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(LoadResourceBytes(ResTypeFromText("ZIPS"), 1, &bytes), ResourceLookup::kFound);
  // An empty list writes only its count, 0 in two bytes.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0}));
  ZipList read;
  // Add makes the list itself; Read then clears "left over" before loading the empty record.
  ASSERT_EQ(read.Add("left over", 5), 0);
  ASSERT_EQ(read.Read(), 0);
  EXPECT_EQ(read.Count(), 0u) << "an empty list writes a count of 0 and reads back empty";

  // A record whose names are in any order reads back in the list's order.
  ASSERT_EQ(resRemove(resFindById(ResTypeFromText("ZIPS"), 1, archive)), 0);
  // The earlier record is removed first, and one is written with its names out of order, bypassing
  // ZipList.
  ASSERT_EQ(
      AddResourceBytes(ResTypeFromText("ZIPS"), 1, EncodeZipsRecord({{"tower", 3}, {"Entrance", 1}, {"hall", 2}})), 0);
  ASSERT_EQ(read.Read(), 0);
  EXPECT_EQ(Names(read), (std::vector<std::string>{"Entrance", "hall", "tower"}));
  EXPECT_EQ(read.Find("hall"), 2);
  resSetCurrentArchive(previous);
}

TEST_F(ZipListTest, WithoutAZipsRecordReadingAnswersTheResourceManagersErrorAndLeavesTheListEmpty) {
  ZipList list;
  ASSERT_EQ(list.Add("hall", 2), 0);
  // No archive here holds ZIPS 1, so Read answers the resource manager's nonzero error. The entry
  // added before is gone because Read clears first.
  EXPECT_NE(list.Read(), 0);
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
}  // namespace game

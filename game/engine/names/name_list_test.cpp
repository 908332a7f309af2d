// Name lists: finding, adding and indexing names without regard to case,
// NAME resources written by the sample world writer, saving again, and
// NAME data that does not hold together.
#include <gtest/gtest.h>

#include <cstring>

#include "card_records.h"
#include "names/name_compare.h"
#include "names/name_list.h"
#include "report/game_errors.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::OneArchive;
using test_support::ReportRecorder;
using test_support::Resource;

class NameListTest : public test_support::EngineTest {
 protected:
  // A list holding NAME data as given, read-only or writable.
  std::uint16_t LoadBytes(ANameList& list, const worldw::Bytes& bytes, bool readOnly = true) {
    // For empty bytes the handle has size 0 and is never locked, so LoadData refuses it as "no
    // data".
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) {
      std::memcpy(memLock(handle), bytes.data(), bytes.size());
      memUnlock(handle);
    }
    // LoadData owns the handle from here, on success or failure, so the helper never frees it.
    return list.LoadData(handle, readOnly);
  }
};

TEST(NameCompareTest, LettersFoldOtherBytesDoNot) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // '_' and '[' lie between 'Z' and 'a', so after folding they sort before letters: "Zeta"
  // compares as "zeta", and 'z' is above '_'. Bytes above 0x7F are not folded, so 0xE9 sorts after
  // 0xC9.
  const Case cases[] = {
      {"CurrentCardID", "currentcardid", 0}, {"abc", "ABD", -1}, {"b", "A", 1},       {"ab", "abc", -1},
      {"", "", 0},                           {"_x", "ax", -1},   {"Zeta", "_", 1},    {"\xE9", "\xC9", 1},
      {"a1", "A1", 0},                       {"[", "a", -1},
  };
  for (const Case& c : cases) {
    const int order = CompareNames(c.a, c.b);
    // Only the sign is checked, because the header promises only a negative, zero or positive
    // result.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(NameListAddTest, AddingKeepsTheSortIndexInOrder) {
  ANameList list;
  // Indexes follow insertion order and the sort index follows folded order: "A" before "b" before
  // "c" gives the sort index 1, 0, 2.
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("A"), 1);
  EXPECT_EQ(list.Add("c"), 2);
  EXPECT_EQ(list.SortedAt(0), 1);
  EXPECT_EQ(list.SortedAt(1), 0);
  EXPECT_EQ(list.SortedAt(2), 2);
  EXPECT_EQ(list.Find("a"), 1);
  EXPECT_EQ(list.Find("B"), 0);
  EXPECT_EQ(list.Find("d"), -1);
  EXPECT_STREQ(list.Index2Name(1), "A");
  EXPECT_EQ(list.Index2Name(3), nullptr);
  EXPECT_EQ(list.Index2Name(-1), nullptr);
  EXPECT_EQ(list.Name2Index("D"), 3) << "a writable list adds a missing name";
  EXPECT_EQ(list.Count(), 4);
  // The pool keeps insertion order with each name's NUL, which is 8 bytes for four one-letter
  // names.
  EXPECT_EQ(std::string(list.Pool().data(), list.Pool().size()), std::string("b\0A\0c\0D\0", 8));
}

TEST(NameListAddTest, EqualNamesInAnotherCaseGoAfterTheirEquals) {
  ANameList list;
  list.Add("door");
  list.Add("Door");
  list.Add("DOOR");
  // Add places a name after those equal to it once folded, so the sort index stays in insertion
  // order.
  EXPECT_EQ(list.SortedAt(0), 0);
  EXPECT_EQ(list.SortedAt(1), 1);
  EXPECT_EQ(list.SortedAt(2), 2);
  EXPECT_NE(list.Find("dOOr"), -1);
}

// Names with mixed case and the bytes that sort differently once letters
// fold, as the writer stores them.
const std::vector<std::string> kNames = {"CurrentCardID", "aUserVolume", "zip_Mode", "Zebra", "_hidden",
                                         "door2",         "Door10",      "[x]",      "lever", "LeverDown"};

TEST_F(NameListTest, WriterSortIndexFindsEveryNameInAnyCase) {
  ANameList list;
  ASSERT_EQ(LoadBytes(list, worldw::EncodeNames(kNames)), 0);
  EXPECT_TRUE(list.IsReadOnly());
  ASSERT_EQ(list.Count(), static_cast<std::int16_t>(kNames.size()));
  ANameList added;
  // A second list built by Add supplies the order that the writer's sort index is compared with.
  for (const std::string& name : kNames) added.Add(name.c_str());
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    std::string upper = kNames[i], lower = kNames[i];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(list.Find(kNames[i].c_str()), static_cast<std::int16_t>(i)) << kNames[i];
    EXPECT_EQ(list.Find(upper.c_str()), static_cast<std::int16_t>(i)) << upper;
    EXPECT_EQ(list.Find(lower.c_str()), static_cast<std::int16_t>(i)) << lower;
    EXPECT_STREQ(list.Index2Name(static_cast<std::int32_t>(i)), kNames[i].c_str());
    EXPECT_EQ(list.SortedAt(static_cast<std::int32_t>(i)), added.SortedAt(static_cast<std::int32_t>(i)))
        << "the writer and Add agree on the order at " << i;
  }
  // A prefix of a name is not that name: "Current" ends where "CurrentCardID" goes on.
  EXPECT_EQ(list.Find("Current"), -1);
  EXPECT_EQ(list.Name2Index("missing"), -1) << "a read-only list adds nothing";
  EXPECT_EQ(list.Count(), static_cast<std::int16_t>(kNames.size()));
  EXPECT_EQ(list.Add("missing"), -1);
}

TEST_F(NameListTest, LoadFromTheArchivesAndSaveAgainKeepsThePool) {
  OpenWorld(OneArchive({Resource("NAME", 4, worldw::EncodeNames(kNames))}));
  ANameList list;
  // A writable load copies the arrays to the heap, so Name2Index can add "newName" at index
  // kNames.size().
  ASSERT_EQ(list.Load(4, false), 0);
  EXPECT_FALSE(list.IsReadOnly());
  const std::string pool(list.Pool().data(), list.Pool().size());
  EXPECT_EQ(list.Name2Index("newName"), static_cast<std::int16_t>(kNames.size()));
  // The failed load still cleared the list first, so both the loaded names and the added one are
  // gone.
  EXPECT_EQ(list.Load(7, true), kResErrNotFound);
  EXPECT_EQ(list.Count(), 0);

  // Loading again drops "newName", so what is saved is exactly the writer's data.
  ASSERT_EQ(list.Load(4, false), 0);
  const std::string saved = folder_.Host("saved.vlk");
  ASSERT_EQ(resCreateArchive(FileSpec(saved.c_str())), 0);
  const ResArchive archive = OpenArchive(saved, 0);
  // Save adds to the current archive, so the new archive is made current for the call and the
  // previous one is restored afterwards.
  const ResArchive previous = resSetCurrentArchive(archive);
  ASSERT_EQ(list.Save(1), 0);
  resSetCurrentArchive(previous);
  ANameList again;
  const ResRef ref = resFindById(ResTypeFromText("NAME"), 1, archive);
  ASSERT_NE(ref, 0u);
  std::uint32_t size = 0;
  // Only the size is asked for, to size the buffer that resRead fills.
  ASSERT_EQ(resGetFileLocation(ref, nullptr, nullptr, &size), 0);
  worldw::Bytes bytes(size);
  ASSERT_EQ(resRead(ref, bytes.data(), &size, 0), 0);
  EXPECT_EQ(bytes, worldw::EncodeNames(kNames)) << "made writable and saved, the resource is as it was written";
  ASSERT_EQ(LoadBytes(again, bytes), 0);
  EXPECT_EQ(std::string(again.Pool().data(), again.Pool().size()), pool);
}

TEST_F(NameListTest, DataThatDoesNotHoldTogetherIsRefused) {
  const worldw::Bytes good = worldw::EncodeNames({"ab", "c"});  // 2, offsets 0 3, sort 0 1, "ab\0c\0"
  struct Case {
    const char* what;
    worldw::Bytes bytes;
  };
  // Changes one byte of a copy of good. The count is at bytes 0 and 1, the offsets start at byte
  // 2, the sort entries at byte 6 and the pool at byte 10.
  auto with = [&](std::size_t at, std::uint8_t value) {
    worldw::Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // with(1, 9) makes the count 9, which needs 36 bytes of arrays; with(5, 5) turns the second
  // offset from 3 into 5, the pool's end; with(9, 2) makes the second sort entry 2, equal to the
  // count; 0x8000 is above 0x7FFF; dropping the last NUL leaves "c" unended.
  const Case cases[] = {
      {"empty", {}},
      {"count cut short", {0}},
      {"count larger than the data", with(1, 9)},
      {"offset past the pool", with(5, 5)},
      {"offset into a name without its NUL", worldw::Bytes(good.begin(), good.end() - 1)},
      {"sort entry out of range", with(9, 2)},
      {"more names than an index numbers", worldw::Bytes{0x80, 0x00}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh recorder, so it must report its own refusal.
    ReportRecorder reports;
    ANameList list;
    EXPECT_EQ(LoadBytes(list, c.bytes), kGameErrDamaged) << c.what;
    // A refused load leaves the list empty and finds nothing.
    EXPECT_EQ(list.Count(), 0) << c.what;
    EXPECT_EQ(list.Find("ab"), -1) << c.what;
    EXPECT_TRUE(reports.Has("ANameList::Load", "refused")) << c.what;
  }
  ANameList list;
  EXPECT_EQ(LoadBytes(list, good), 0);
  // A count of 0 with no arrays and an empty pool passes every check.
  EXPECT_EQ(LoadBytes(list, worldw::EncodeNames({})), 0) << "an empty list is sound";
}

}  // namespace
}  // namespace game

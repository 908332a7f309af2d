// Adding and writing resources, detaching data, and what reaches the file.
#include <cstring>
#include <string>
#include <vector>

#include "res/res_test_support.h"

namespace vorlak::res::test_support {
namespace {

class ResWrite : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    WriteArchive("A.VLK", BuildArchive({{"tBMP", 1, "first", "1111"},
                                        {"tBMP", 2, "", "2222", kResFixed},
                                        {"tBMP", 3, "", "3333"},
                                        {"tWAV", 9, "", "locked", kResProtected}}));
    archive_ = Open("A.VLK");
    ASSERT_NE(archive_, 0);
  }
  // Closes and opens the archive again, to see what reached the file.
  void Reopen(int compact = 0) {
    ASSERT_EQ(resCloseArchive(archive_, compact, 0), 0);
    archive_ = Open("A.VLK");
    ASSERT_NE(archive_, 0);
  }
  ResRef Find(ResType type, std::uint16_t id) const { return resFindById(type, id, archive_); }

  ResArchive archive_ = 0;
};

TEST_F(ResWrite, AddedAndWrittenResourcesReadBackAfterReopening) {
  const ResRef added = resAdd(kCard, 500, "Hall");
  ASSERT_NE(added, 0u);
  EXPECT_EQ(ReadAll(added), "");
  ASSERT_EQ(resWrite(added, "hello", 5, 0), 0);
  ASSERT_EQ(resWrite(added, " world", 6, -1), 0);
  ASSERT_EQ(resWrite(added, "J", 1, 0), 0);
  EXPECT_EQ(ReadAll(added), "Jello world");
  ASSERT_EQ(resWrite(Find(kBmp, 1), "xy", 2, 1), 0);  // in place
  ASSERT_EQ(resWrite(Find(kBmp, 3), "!", 1, -1), 0);  // grows in the middle: moves
  const ResRef unnamed = resAdd(kCard, 7, nullptr);
  ASSERT_NE(unnamed, 0u);

  Reopen();
  EXPECT_EQ(ReadAll(resFindByName(kCard, "hall", archive_)), "Jello world");
  EXPECT_EQ(ReadAll(Find(kCard, 7)), "");
  EXPECT_EQ(ReadAll(Find(kBmp, 1)), "1xy1");
  EXPECT_EQ(ReadAll(Find(kBmp, 2)), "2222");
  EXPECT_EQ(ReadAll(Find(kBmp, 3)), "3333!");
  EXPECT_EQ(CompactionOf(FileBytes("A.VLK")), 1);
}

TEST_F(ResWrite, IdsAndNamesAreUniqueWithinAType) {
  EXPECT_EQ(resAdd(kBmp, 1, nullptr), 0u);
  EXPECT_EQ(resGetError(), kResErrExists);
  // The entry taken for it was freed and is the next one used.
  const ResRef reused = resAdd(kBmp, 10, nullptr);
  EXPECT_EQ(reused >> 16, 5u);
  EXPECT_EQ(resAdd(kBmp, 11, "FIRST"), 0u);
  EXPECT_EQ(resGetError(), kResErrExists);
  EXPECT_NE(resAdd(kWav, 1, "first"), 0u);  // another type

  const std::string longName(40, 'n');
  const ResRef named = resAdd(kBmp, 12, longName.c_str());
  ASSERT_NE(named, 0u);
  Reopen();
  char name[kResNameBufferSize];
  ASSERT_EQ(resGetInfo(Find(kBmp, 12), nullptr, nullptr, name), 0);
  EXPECT_EQ(std::string(name), longName.substr(0, 31));
  EXPECT_NE(resFindByName(kBmp, longName.substr(0, 31).c_str(), archive_), 0u);
}

TEST_F(ResWrite, RefusesFixedProtectedAndOversizedWrites) {
  EXPECT_EQ(resWrite(Find(kBmp, 2), "x", 1, 0), kResErrFixed);
  EXPECT_EQ(resWrite(Find(kWav, 9), "x", 1, 0), kResErrProtected);
  EXPECT_EQ(resDetachData(Find(kWav, 9), 0), 0xFFFF);
  EXPECT_EQ(resGetError(), kResErrProtected);
  EXPECT_EQ(resWrite(Find(kBmp, 1), "x", 1, 0x7FFFFFF), kResErrNoId);
  EXPECT_EQ(resWrite(Find(kBmp, 1), "x", 1, -2), kResErrPastEnd);
  EXPECT_EQ(ReadAll(Find(kBmp, 1)), "1111");
}

TEST_F(ResWrite, ReadsAfterAWriteSeeTheNewDataNotTheLoadedCopy) {
  const ResRef ref = Find(kBmp, 1);
  const MemHandle data = resLoad(ref, 1);
  ASSERT_EQ(Loaded(data), "1111");
  ASSERT_EQ(resWrite(ref, "abcdef", 6, 0), 0);
  EXPECT_EQ(ReadAll(ref), "abcdef");
  // The holder's handle is refilled, keeping its number.
  EXPECT_EQ(resLoad(ref, 0), data);
  EXPECT_EQ(Loaded(data), "abcdef");
  EXPECT_EQ(resRelease(ref, 1), 0);
}

// A write that starts past the resource's end leaves zeros in between, and
// the file grows to hold them, whether anything is written or not.
TEST_F(ResWrite, WritesPastTheEndFillTheGapWithZeros) {
  struct Case {
    const char* what;
    bool added;  // a new resource, which ends the file; else one in the middle
    const char* bytes;
    std::int32_t at;
    std::string expected;
  } cases[] = {
      {"in the middle", false, "xy", 6, std::string("3333\0\0xy", 8)},
      {"in the middle, nothing written", false, "", 6, std::string("3333\0\0", 6)},
      {"ending the file", true, "ab", 4, std::string("\0\0\0\0ab", 6)},
      {"ending the file, nothing written", true, "", 4, std::string(4, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
    WriteArchive("A.VLK", BuildArchive({{"tBMP", 3, "", "3333"}, {"tBMP", 4, "", "4444"}}));
    archive_ = Open("A.VLK");
    ASSERT_NE(archive_, 0);
    const std::uint16_t id = 100;
    ResRef ref = c.added ? resAdd(kCard, id, nullptr) : Find(kBmp, 3);
    ASSERT_NE(ref, 0u);
    ASSERT_EQ(resWrite(ref, c.bytes, static_cast<std::uint32_t>(std::strlen(c.bytes)), c.at), 0);
    EXPECT_EQ(ReadAll(ref), c.expected);
    Reopen();
    ref = c.added ? Find(kCard, id) : Find(kBmp, 3);
    EXPECT_EQ(ReadAll(ref), c.expected);
    const Bytes b = FileBytes("A.VLK");
    EXPECT_EQ(TotalSizeOf(b), b.size());
    EXPECT_EQ(ReadAll(Find(kBmp, 4)), "4444");
  }
}

// A holder may keep the resource's handle locked while the resource grows:
// loading still succeeds with the same handle, and once the holder lets go
// the next load brings the new bytes.
TEST_F(ResWrite, LoadingAfterAGrowingWriteSucceedsWhileTheHolderKeepsItLocked) {
  const ResRef ref = Find(kBmp, 1);
  const MemHandle data = resLoad(ref, 1);
  ASSERT_NE(data, 0);
  ASSERT_NE(memLock(data), nullptr);
  ASSERT_EQ(resWrite(ref, "abcdef", 6, 0), 0);
  EXPECT_EQ(resLoad(ref, 0), data);
  EXPECT_EQ(Loaded(data), "1111");  // what the holder locked stays as it was
  EXPECT_EQ(ReadAll(ref), "abcdef");
  memUnlock(data);
  EXPECT_EQ(resLoad(ref, 0), data);
  EXPECT_EQ(Loaded(data), "abcdef");
  EXPECT_EQ(resRelease(ref, 1), 0);
}

TEST_F(ResWrite, DetachingHandsTheDataOverAndAReplacementIsWhatReadsSee) {
  const ResRef ref = Find(kBmp, 3);
  ASSERT_NE(resLoad(ref, 1), 0);
  EXPECT_EQ(resDetachData(ref, 0), 0xFFFF);  // in use
  EXPECT_EQ(resGetError(), kResErrInUse);
  ASSERT_EQ(resRelease(ref, 1), 0);
  const MemHandle loaded = resLoad(ref, 0);

  const MemHandle replacement = memAllocHandle(2);
  std::memcpy(memGetPointer(replacement), "ab", 2);
  ASSERT_EQ(resDetachData(ref, replacement), loaded);
  EXPECT_EQ(Loaded(loaded), "3333");
  EXPECT_EQ(memFreeHandle(loaded), 0);  // the caller's now
  EXPECT_EQ(ReadAll(ref), "ab");        // not past the replacement's end
  EXPECT_EQ(resLoad(ref, 0), replacement);
  memPurge(0x100000, 0);
  EXPECT_EQ(ReadAll(ref), "ab");        // a replacement is never purged...
  ASSERT_EQ(resSetFlags(ref, kResPurgeable), 0);
  memPurge(0x100000, 0);
  EXPECT_EQ(ReadAll(ref), "ab");  // ...not even once the resource is flagged purgeable
  ASSERT_EQ(resSetFlags(ref, 0), 0);

  const MemHandle classed = resLoad(Find(kBmp, 1), 0);
  EXPECT_EQ(resDetachData(ref, classed), 0xFFFF);
  EXPECT_EQ(resGetError(), kResErrHasPurgeClass);
  ASSERT_EQ(resDetachData(ref, 0), replacement);
  EXPECT_EQ(ReadAll(ref), "3333");  // the file's data again
  memFreeHandle(replacement);
}

TEST_F(ResWrite, CompactionPacksTheDataFromTheHeaderOn) {
  ASSERT_EQ(resWrite(Find(kBmp, 1), "-grown", 6, -1), 0);  // moves to the end
  const ResRef extra = resAdd(kCard, 1, "x");
  ASSERT_EQ(resWrite(extra, "extra", 5, 0), 0);
  EXPECT_EQ(resAdd(kCard, 1, nullptr), 0u);  // leaves a free entry
  Reopen(1);

  const Bytes b = FileBytes("A.VLK");
  EXPECT_EQ(CompactionOf(b), 0);
  EXPECT_EQ(TotalSizeOf(b), b.size());
  EXPECT_EQ(Get16(b, FileTableAt(b)), 0);      // free list empty
  EXPECT_EQ(Get16(b, FileTableAt(b) + 2), 5);  // the free entry is gone
  // In data order: the fixed resource stays at 32, the others follow it.
  const std::uint32_t expected[] = {32, 36, 40, 46, 56};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(EntryOffsetOf(b, i), expected[i - 1]) << i;
  EXPECT_EQ(DirectoryOffsetOf(b), 61u);
  EXPECT_EQ(ReadAll(Find(kBmp, 1)), "1111-grown");
  EXPECT_EQ(ReadAll(Find(kBmp, 2)), "2222");
  EXPECT_EQ(ReadAll(Find(kBmp, 3)), "3333");
  EXPECT_EQ(ReadAll(Find(kWav, 9)), "locked");
  EXPECT_EQ(ReadAll(resFindByName(kCard, "X", archive_)), "extra");
}

TEST_F(ResWrite, RemovedResourcesLeaveTheTablesAndTheirEntryIsReused) {
  const ResRef first = Find(kBmp, 1);
  ASSERT_NE(resLoad(first, 1), 0);
  EXPECT_EQ(resRemove(first), kResErrInUse);
  ASSERT_EQ(resRelease(first, 1), 0);
  EXPECT_EQ(resRemove(Find(kBmp, 2)), kResErrFixed);
  EXPECT_EQ(resRemove(Find(kWav, 9)), kResErrProtected);
  ASSERT_EQ(resRemove(first), 0);
  EXPECT_EQ(ReadAll(first), "<10453>");  // a free entry now
  EXPECT_EQ(resFindByName(kBmp, "first", archive_), 0u);
  const ResRef added = resAdd(kBmp, 1, "first");
  EXPECT_EQ(added, first);
  EXPECT_EQ(ReadAll(added), "");
  ASSERT_EQ(resRemove(added), 0);
  Reopen(1);
  EXPECT_EQ(Find(kBmp, 1), 0u);
  EXPECT_EQ(ReadAll(Find(kBmp, 3)), "3333");
  const Bytes b = FileBytes("A.VLK");
  EXPECT_EQ(Get16(b, FileTableAt(b)), 0);
  EXPECT_EQ(Get16(b, FileTableAt(b) + 2), 3);
}

TEST_F(ResWrite, ADamagedFreeListIsNotFollowedIntoAResource) {
  Bytes damaged = BuildArchive({{"tBMP", 1, "", "keep"}});
  Set16(damaged, FileTableAt(damaged), 1);  // the free list starts at a used entry
  WriteArchive("D.VLK", damaged);
  const ResArchive d = Open("D.VLK");
  ASSERT_NE(d, 0);
  const ResRef added = resAdd(kBmp, 2, nullptr);
  EXPECT_EQ(added >> 16, 2u);
  ASSERT_EQ(resWrite(added, "new", 3, 0), 0);
  EXPECT_EQ(ReadAll(resFindById(kBmp, 1, d)), "keep");
}

// Every write-back leaves the tables it replaces behind as unused space;
// archives opened, changed and closed again and again must not grow without
// bound for it.
TEST_F(ResWrite, RepeatedWriteBacksKeepTheUnusedSpaceBounded) {
  ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
  std::vector<HandResource> start;
  for (std::uint16_t id = 1; id <= 50; ++id) start.push_back({"tBMP", id, "", std::string(128, 'a')});
  WriteArchive("G.VLK", BuildArchive(start));
  const std::string data(100, 'd');
  for (std::uint16_t id = 1; id <= 200; ++id) {
    archive_ = Open("G.VLK");
    ASSERT_NE(archive_, 0);
    const ResRef added = resAdd(kCard, id, ("card " + std::to_string(id)).c_str());
    ASSERT_EQ(resWrite(added, data.data(), static_cast<std::uint32_t>(data.size()), 0), 0);
    ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
  }
  const std::size_t grown = FileBytes("G.VLK").size();
  archive_ = Open("G.VLK");
  ASSERT_NE(archive_, 0);
  for (std::uint16_t id = 1; id <= 200; id += 37) EXPECT_EQ(ReadAll(Find(kCard, id)), data) << id;
  EXPECT_EQ(ReadAll(Find(kBmp, 50)), std::string(128, 'a'));
  ASSERT_EQ(resCloseArchive(archive_, 1, 0), 0);
  archive_ = 0;
  const std::size_t packed = FileBytes("G.VLK").size();
  EXPECT_LE(grown, 2 * packed + 20 * 1024) << "packed " << packed;
}

TEST_F(ResWrite, AfterCompactionTheFirstResourceStartsAt28) {
  ASSERT_EQ(resCloseArchive(archive_, 0, 0), 0);
  WriteArchive("B.VLK", BuildArchive({{"tBMP", 1, "", "aaaa"}, {"tBMP", 2, "", "bbbb"}}, 1));
  const ResArchive b = Open("B.VLK");
  ASSERT_EQ(resWrite(resFindById(kBmp, 1, b), "+", 1, -1), 0);
  ASSERT_EQ(resCloseArchive(b, 1, 0), 0);
  const Bytes bytes = FileBytes("B.VLK");
  EXPECT_EQ(Get16(bytes, FileTableAt(bytes)), 0);
  EXPECT_EQ(Get16(bytes, FileTableAt(bytes) + 2), 2);
  EXPECT_EQ(EntryOffsetOf(bytes, 1), 28u);
  EXPECT_EQ(EntryOffsetOf(bytes, 2), 32u);
  EXPECT_EQ(DirectoryOffsetOf(bytes), 37u);
  EXPECT_EQ(TotalSizeOf(bytes), bytes.size());
  archive_ = Open("B.VLK");
  EXPECT_EQ(ReadAll(Find(kBmp, 1)), "aaaa+");
  EXPECT_EQ(ReadAll(Find(kBmp, 2)), "bbbb");
}

}  // namespace
}  // namespace vorlak::res::test_support

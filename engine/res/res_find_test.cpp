// Finding, loading and reading resources of archives made byte by byte.
#include <stdexcept>

#include "res/res_test_support.h"

namespace vorlak::res::test_support {
namespace {

class ResFind : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    WriteArchive("OLD.VLK", BuildArchive({{"tBMP", 128, "Door", "old door"}, {"tWAV", 5, "", "ring"}}));
    WriteArchive("NEW.VLK", BuildArchive({{"tWAV", 7, "Bell", "ding"},
                                          {"tBMP", 128, "Door", "new door"},
                                          {"tBMP", 3, "window", "glass", kResPurgeable},
                                          {"CARD", 65535, "", ""}},
                                         2));
    older_ = Open("OLD.VLK");
    newer_ = Open("NEW.VLK");
    ASSERT_NE(older_, 0);
    ASSERT_NE(newer_, 0);
  }
  ResArchive older_ = 0;
  ResArchive newer_ = 0;
};

// With archive 0 the search begins at the current archive, which is the newer one here because it
// was opened last, so its copy of a duplicate type and id wins over the older archive's copy.
TEST_F(ResFind, FindsByIdAndNameNewestArchiveFirst) {
  EXPECT_EQ(ReadAll(resFindById(kBmp, 128, 0)), "new door");
  // Naming older_ finds the older archive's own copy, even though the newer archive has a resource
  // with the same type and id.
  EXPECT_EQ(ReadAll(resFindById(kBmp, 128, older_)), "old door");
  EXPECT_EQ(ReadAll(resFindById(kWav, 5, 0)), "ring");  // only in the older one
  // Name lookup ignores case: "WINDOW" finds the resource named "window".
  EXPECT_EQ(ReadAll(resFindByName(kBmp, "WINDOW", 0)), "glass");
  EXPECT_EQ(ReadAll(resFindByName(kBmp, "door", older_)), "old door");
  // The highest id, 65535, on a resource with zero-length data still resolves, and it reads back
  // as an empty string rather than an error.
  EXPECT_EQ(ReadAll(resFindById(kCard, 65535, 0)), "");

  // The current archive decides where a search with 0 starts.
  EXPECT_EQ(resSetCurrentArchive(older_), newer_);
  EXPECT_EQ(ReadAll(resFindById(kBmp, 128, 0)), "old door");
  EXPECT_EQ(resFindById(kWav, 7, 0), 0u);
  // Passing 0 makes the front of the chain (newer_) current again and returns the archive that was
  // current, older_.
  EXPECT_EQ(resSetCurrentArchive(0), older_);
  EXPECT_EQ(ReadAll(resFindById(kWav, 7, 0)), "ding");

  // Four misses: an id that is absent, a prefix of a name, a name longer than an existing one, and
  // a type no archive has.
  for (ResRef missing : {resFindById(kBmp, 129, 0), resFindByName(kBmp, "Doo", 0), resFindByName(kWav, "Bells", 0),
                         resFindById(ResTypeFromText("XXXX"), 1, 0)}) {
    EXPECT_EQ(missing, 0u);
  }
  EXPECT_EQ(resGetError(), kResErrNotFound);
}

TEST_F(ResFind, DescribesResources) {
  ResType type = 0;
  std::uint16_t id = 0;
  char name[kResNameBufferSize] = "x";
  ASSERT_EQ(resGetInfo(resFindByName(kBmp, "window", 0), &type, &id, name), 0);
  EXPECT_EQ(type, kBmp);
  EXPECT_EQ(id, 3);
  EXPECT_STREQ(name, "window");
  ASSERT_EQ(resGetInfo(resFindById(kCard, 65535, 0), &type, &id, name), 0);
  EXPECT_STREQ(name, "");
  // The flag bits given to the builder come back through the file table's flag byte.
  EXPECT_EQ(resGetFlags(resFindById(kBmp, 3, 0)), kResPurgeable);

  FileHandle* file = nullptr;
  std::uint32_t offset = 0, size = 0;
  ASSERT_EQ(resGetFileLocation(resFindById(kBmp, 128, newer_), &file, &offset, &size), 0);
  EXPECT_NE(file, nullptr);
  // NEW.VLK's data starts at 28, right after the header; the 4 bytes of "ding" come first, so "new
  // door" lies at 32 and is 8 bytes long.
  EXPECT_EQ(offset, 28u + 4);
  EXPECT_EQ(size, 8u);
}

// NEW.VLK has 4 resources and 2 free entries, so its file table holds indexes 1 to 6. Index 5 is
// the first free entry, and index 7 lies past the table. Every call must refuse each of these
// references without touching valid ones.
TEST_F(ResFind, RefusesBadReferences) {
  const ResRef door = resFindById(kBmp, 128, newer_);
  struct Case {
    const char* what;
    ResRef ref;
  } cases[] = {
      {"ResRef 0", 0},
      {"no such archive", ResRefOf(0x7777, 1)},
      {"file index 0", ResRefOf(newer_, 0)},
      {"file index past the table", ResRefOf(newer_, 7)},
      {"free entry", ResRefOf(newer_, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(resLoad(c.ref, 1), 0);
    EXPECT_EQ(resGetError(), kResErrBadRef);
    EXPECT_EQ(resRelease(c.ref, 0), kResErrBadRef);
    EXPECT_EQ(ReadAll(c.ref), "<10453>");
    EXPECT_EQ(resWrite(c.ref, "x", 1, 0), kResErrBadRef);
    EXPECT_EQ(resDetachData(c.ref, 0), 0xFFFF);
    EXPECT_EQ(resGetInfo(c.ref, nullptr, nullptr, nullptr), kResErrBadRef);
  }
  // The failed calls have left the valid resource in the same archive unchanged.
  EXPECT_EQ(ReadAll(door), "new door");
}

TEST_F(ResFind, ReadsPartsAndCutsReadsAtTheEnd) {
  const ResRef door = resFindById(kBmp, 128, 0);
  // The same reads run twice: first straight from the file, then after resLoad has put the data in
  // memory. Both paths must give the same results.
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "from memory" : "from the file");
    if (loaded) {
      ASSERT_NE(resLoad(door, 0), 0);
    }
    char buffer[100] = {};
    std::uint32_t length = 100;
    // Reading from offset 5 of the 8-byte "new door" with room for 100 bytes trims the length to
    // the 3 bytes that remain, returns them and also returns kResErrPastEnd.
    EXPECT_EQ(resRead(door, buffer, &length, 8 - 3), kResErrPastEnd);
    EXPECT_EQ(std::string(buffer, length), "oor");
    length = 3;
    EXPECT_EQ(resRead(door, buffer, &length, 0), 0);
    EXPECT_EQ(std::string(buffer, length), "new");
    length = 5;
    // When the offset lies past the end, the length comes back as 0 and the call reports
    // kResErrPastEnd.
    EXPECT_EQ(resRead(door, buffer, &length, 9), kResErrPastEnd);
    EXPECT_EQ(length, 0u);
  }
}

TEST_F(ResFind, LoadsCountsUsesAndReleases) {
  const ResRef door = resFindById(kBmp, 128, 0);
  const MemHandle data = resLoad(door, 1);
  ASSERT_NE(data, 0);
  EXPECT_EQ(Loaded(data), "new door");
  EXPECT_EQ(resLoad(door, 0), data);
  for (int i = 2; i <= 255; ++i) ASSERT_EQ(resLoad(door, 1), data);
  EXPECT_EQ(resLoad(door, 1), 0);
  EXPECT_EQ(resGetError(), kResErrInUse);
  EXPECT_EQ(memIsValidHandle(data), 1);
  // The 255th release frees the handle. Releasing once more finds no use to drop, and the resource
  // can still be read from the file.
  for (int i = 1; i <= 255; ++i) ASSERT_EQ(resRelease(door, 1), 0);
  EXPECT_EQ(memIsValidHandle(data), 0);  // freed with its last use
  EXPECT_EQ(resRelease(door, 1), kResErrInUse);
  EXPECT_EQ(ReadAll(door), "new door");
}

TEST_F(ResFind, APurgedResourceIsReadAgainIntoTheSameHandle) {
  const ResRef window = resFindByName(kBmp, "window", 0);
  const ResRef door = resFindById(kBmp, 128, 0);
  const MemHandle data = resLoad(window, 1);
  const MemHandle fixedData = resLoad(door, 1);
  ASSERT_NE(data, 0);
  // Only the purgeable window's handle is emptied. PurgeHook marks it not loaded but leaves it
  // owned, so the next resLoad refills the very same handle.
  memPurge(0x100000, 0);
  EXPECT_EQ(memGetHandleSize(data), 0);
  EXPECT_EQ(Loaded(fixedData), "new door");  // not purgeable
  EXPECT_EQ(ReadAll(window), "glass");       // from the file meanwhile
  EXPECT_EQ(resLoad(window, 0), data);
  EXPECT_EQ(Loaded(data), "glass");
}

TEST_F(ResFind, WalksTypesAndIdsInOrder) {
  std::vector<ResType> types;
  ASSERT_EQ(resEnumTypes(newer_,
                         [](ResArchive, const ResTypeEntry* e, void* out) {
                           static_cast<std::vector<ResType>*>(out)->push_back(e->type);
                           return 0;
                         },
                         &types),
            0);
  // Types are ordered as big-endian numbers: 'C' is 0x43 and sorts before 't', which is 0x74, and
  // within "t…" 'B' sorts before 'W'.
  EXPECT_EQ(types, (std::vector<ResType>{kCard, kBmp, kWav}));
  std::vector<std::uint16_t> ids;
  // Ids run in ascending order, 3 before 128. A callback that returns 1 stops the walk after the
  // first id, and the walk itself still returns 0.
  ASSERT_EQ(resEnumIds(newer_, kBmp,
                       [](ResArchive, const ResIdEntry* e, void* out) {
                         static_cast<std::vector<std::uint16_t>*>(out)->push_back(e->id);
                         return 1;  // stop after the first
                       },
                       &ids),
            0);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{3}));
  // An exception thrown by the callback is turned into kResErrCallbackRaised instead of escaping
  // the call.
  EXPECT_EQ(resEnumIds(newer_, kBmp, [](ResArchive, const ResIdEntry*, void*) -> int { throw std::runtime_error("x"); },
                       nullptr),
            kResErrCallbackRaised);
}

}  // namespace
}  // namespace vorlak::res::test_support

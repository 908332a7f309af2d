// Opening, sharing, closing and refusing archives.
#include "res/res_test_support.h"

namespace vorlak::res::test_support {
namespace {

using ResOpen = ResTest;

// The empty archive is 36 bytes: the 28-byte header gives a total of 36 and puts the directory at
// 28. The 4-byte directory holds a pool offset of 4 and zero types, and the 4-byte file table has
// no free head and zero entries.
TEST_F(ResOpen, CreatesTheEmptyArchiveAndOpensIt) {
  const Bytes empty = {'V', 'R', 'L', 'K', 0, 0, 0, 116, 'R', 'S', 'R', 'C', 1, 0, 0, 0, 0, 0,
                       0,   36,  0,   0,   0, 28, 0, 4, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(resCreateArchive(Spec("NEW.VLK")), 0);
  EXPECT_EQ(FileBytes("NEW.VLK"), empty);
  EXPECT_EQ(resCreateArchive(Spec("NEW.VLK")), kFileErrExists);

  const ResArchive archive = Open("NEW.VLK");
  ASSERT_NE(archive, 0);
  int types = 0;
  EXPECT_EQ(resEnumTypes(archive, [](ResArchive, const ResTypeEntry*, void* n) { return ++*static_cast<int*>(n), 0; },
                         &types),
            0);
  EXPECT_EQ(types, 0);
  EXPECT_EQ(resFindById(kBmp, 1, archive), 0u);
  EXPECT_EQ(resGetError(), kResErrNotFound);
  // Closing with 1 as the second argument leaves the file byte for byte as it was created, as the
  // next check confirms.
  EXPECT_EQ(resCloseArchive(archive, 1, 0), 0);
  // Nothing changed: the file is as it was made.
  EXPECT_EQ(FileBytes("NEW.VLK"), empty);
}

// Every case must give kResErrNotArchive and leave no file open.
TEST_F(ResOpen, RefusesWhatIsNoArchive) {
  const Bytes good = BuildArchive({{"tBMP", 128, "Door", "hello"}, {"tBMP", 129, "", "abc"}});
  const std::uint32_t dir = DirectoryOffsetOf(good);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"shorter than a header", Bytes(good.begin(), good.begin() + 27)},
      {"one byte shorter than its size", [&] { Bytes b = good; Set32(b, 16, static_cast<std::uint32_t>(b.size() + 1)); return b; }()},
      {"tables cut off", [&] { Bytes b(good.begin(), good.end() - 6); Set32(b, 16, static_cast<std::uint32_t>(b.size())); return b; }()},
      {"file index out of range", [&] { Bytes b = good; Set16(b, dir + 4 + 8 + 2 + 2, 9); return b; }()},
      {"directory offset in the header", [&] { Bytes b = good; Set32(b, 20, 10); return b; }()},
      {"id naming a free entry", [] {
         Bytes b = BuildArchive({{"tBMP", 1, "", "one"}}, 1);
         // The archive has one resource and one free entry; the first id's file index is pointed
         // at 2, which is the free entry.
         Set16(b, DirectoryOffsetOf(b) + 4 + 8 + 2 + 2, 2);
         return b;
       }()},
      {"resource data past the tables", [&] { Bytes b = good; Set32(b, FileTableAt(b) + 4, dir); return b; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteArchive("BAD.VLK", c.bytes);
    EXPECT_EQ(Open("BAD.VLK"), 0);
    EXPECT_EQ(resGetError(), kResErrNotArchive);
    // Nothing stays open: the file can be replaced.
    EXPECT_EQ(fileDelete(Spec("BAD.VLK")), 0);
  }
  // A missing file reports the file layer's error, not kResErrNotArchive.
  EXPECT_EQ(Open("MISSING.VLK"), 0);
  EXPECT_EQ(resGetError(), kFileErrNotFound);
}

// A writer stopped part-way may leave bytes past the length its header
// committed: the archive opens as the header describes it, and the next
// write-back cuts them off.
TEST_F(ResOpen, BytesPastTheCommittedLengthAreIgnoredAndCutByTheNextWrite) {
  Bytes bytes = BuildArchive({{"tBMP", 1, "", "one"}});
  const std::size_t committed = bytes.size();
  bytes.insert(bytes.end(), 100, 0xEE);
  WriteArchive("T.VLK", bytes);
  // Opened read-only or read-write, an archive that nothing changes is closed without a single
  // byte written or cut, so the 100 trailing bytes remain.
  for (int readOnly : {1, 0}) {
    SCOPED_TRACE(readOnly);
    const ResArchive archive = Open("T.VLK", readOnly);
    ASSERT_NE(archive, 0);
    EXPECT_EQ(ReadAll(resFindById(kBmp, 1, archive)), "one");
    EXPECT_EQ(resCloseArchive(archive, 1, 0), 0);
    EXPECT_EQ(FileBytes("T.VLK"), bytes);  // nothing written, nothing cut
  }

  ResArchive archive = Open("T.VLK");
  // resAdd goes to the archive that was just opened.
  const ResRef added = resAdd(kBmp, 2, nullptr);
  ASSERT_EQ(resWrite(added, "two", 3, 0), 0);
  ASSERT_EQ(resCloseArchive(archive, 0, 0), 0);
  const Bytes written = FileBytes("T.VLK");
  // After the write-back, the header's total size equals the file's length: the junk bytes are
  // gone, while the file is still longer than before because of the new resource.
  EXPECT_EQ(TotalSizeOf(written), written.size());
  EXPECT_GT(written.size(), committed);
  archive = Open("T.VLK");
  EXPECT_EQ(ReadAll(resFindById(kBmp, 1, archive)), "one");
  EXPECT_EQ(ReadAll(resFindById(kBmp, 2, archive)), "two");
}

TEST_F(ResOpen, SharesAnOpenArchiveUntilTheLastClose) {
  WriteArchive("A.VLK", BuildArchive({{"tBMP", 1, "", "one"}}));
  const ResArchive first = Open("A.VLK");
  ASSERT_NE(first, 0);
  // A second open of the same file returns the same handle. The first close only drops the count,
  // so the reference still works; the second close ends it, and a third close finds no archive.
  EXPECT_EQ(Open("A.VLK"), first);
  const ResRef ref = resFindById(kBmp, 1, 0);
  EXPECT_EQ(resCloseArchive(first, 0, 0), 0);
  EXPECT_EQ(ReadAll(ref), "one");  // still open
  EXPECT_EQ(resCloseArchive(first, 0, 0), 0);
  EXPECT_EQ(resCloseArchive(first, 0, 0), kResErrBadArchive);
}

TEST_F(ResOpen, RefusesToShareAReadOnlyOpenForWriting) {
  WriteArchive("A.VLK", BuildArchive({{"tBMP", 1, "", "one"}}));
  const ResArchive archive = Open("A.VLK", 1);
  ASSERT_NE(archive, 0);
  // A file that is open read-only cannot be shared by a read-write open, but a second read-only
  // open shares it. resAdd on the read-only current archive is refused.
  EXPECT_EQ(Open("A.VLK", 0), 0);
  EXPECT_EQ(resGetError(), kResErrReadOnly);
  EXPECT_EQ(Open("A.VLK", 1), archive);
  EXPECT_EQ(resAdd(kBmp, 2, nullptr), 0u);
  EXPECT_EQ(resGetError(), kResErrReadOnly);
}

TEST_F(ResOpen, AnArchiveOnACdRomIsReadOnly) {
  // In the test world drive D: is a CD-ROM backed by the host directory disc1, so the archive
  // opens read-only even though 0 was passed.
  WriteHost("disc1/GAME.VLK", [] { const Bytes b = BuildArchive({{"tBMP", 1, "", "one"}}); return std::string(b.begin(), b.end()); }());
  const ResArchive archive = resOpenArchive(FileSpec("D:\\GAME.VLK"), 0);
  ASSERT_NE(archive, 0);
  const ResRef ref = resFindById(kBmp, 1, archive);
  EXPECT_EQ(ReadAll(ref), "one");
  EXPECT_EQ(resAdd(kBmp, 2, nullptr), 0u);
  EXPECT_EQ(resGetError(), kResErrReadOnly);
  EXPECT_EQ(resWrite(ref, "x", 1, 0), kResErrReadOnly);
  EXPECT_EQ(resCloseArchive(archive, 1, 0), 0);
}

TEST_F(ResOpen, AResRefKeptPastItsArchiveFailsItsCheck) {
  const Bytes bytes = BuildArchive({{"tBMP", 1, "", "one"}});
  WriteArchive("A.VLK", bytes);
  WriteArchive("B.VLK", bytes);
  const ResArchive a = Open("A.VLK");
  const ResRef stale = resFindById(kBmp, 1, a);
  ASSERT_NE(stale, 0u);
  ASSERT_EQ(resCloseArchive(a, 0, 0), 0);

  const ResArchive b = Open("B.VLK");
  ASSERT_NE(b, 0);
  // Archive numbers keep counting and are not reused, so B gets a new number. The stale ResRef's
  // archive part then matches no open archive.
  EXPECT_NE(b, a);
  EXPECT_EQ(resLoad(stale, 0), 0);
  EXPECT_EQ(resGetError(), kResErrBadRef);
  EXPECT_EQ(ReadAll(stale), "<10453>");
  EXPECT_EQ(resCloseArchive(a, 0, 0), kResErrBadArchive);
  EXPECT_EQ(resFindById(kBmp, 1, a), 0u);
  EXPECT_EQ(resGetError(), kResErrBadArchive);
}

TEST_F(ResOpen, ClosingWithAResourceInUseLeavesTheArchiveOpen) {
  WriteArchive("A.VLK", BuildArchive({{"tBMP", 1, "", "one"}}));
  const ResArchive archive = Open("A.VLK");
  const ResRef ref = resFindById(kBmp, 1, archive);
  const MemHandle data = resLoad(ref, 1);
  ASSERT_NE(data, 0);
  // A counted use keeps the archive open.
  EXPECT_EQ(resCloseArchive(archive, 0, 0), kResErrInUse);
  EXPECT_EQ(ReadAll(ref), "one");
  // A client cannot free what the resource owns.
  EXPECT_NE(memFreeHandle(data), 0);
  ASSERT_NE(memLock(data), nullptr);
  // A locked handle makes both release and close fail with kMemErrLocked; only a close with force
  // (third argument 1) unlocks and frees it.
  EXPECT_EQ(resRelease(ref, 1), kMemErrLocked);
  EXPECT_EQ(resCloseArchive(archive, 0, 0), kMemErrLocked);
  EXPECT_EQ(resCloseArchive(archive, 0, 1), 0);
  EXPECT_EQ(memIsValidHandle(data), 0);
}

TEST_F(ResOpen, StartingOpensTheSystemArchive) {
  // With no system archive present, resGetSystemArchive returns 0 and no error.
  EXPECT_EQ(resGetSystemArchive(), 0);  // none there: no error
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  const FileSpec archive(system, "SYSTEM.VLK");
  ASSERT_EQ(resCreateArchive(archive), 0);
  // Restarting runs OpenSystemArchive, which now finds SYSTEM.VLK.
  resTerm();
  ASSERT_EQ(resInit(), 0);
  const ResArchive opened = resGetSystemArchive();
  ASSERT_NE(opened, 0);
  EXPECT_NE(resAdd(kBmp, 1, nullptr), 0u);  // read-write, and current
  // The archive is deleted and the manager restarted so that later steps and TearDown see the
  // state from before this test.
  resTerm();
  EXPECT_EQ(fileDelete(archive), 0);
  ASSERT_EQ(resInit(), 0);
}

}  // namespace
}  // namespace vorlak::res::test_support

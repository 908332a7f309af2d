// Writes that fail part-way (a file size limit the process may not pass):
// the archive in the file must stay readable, as it was before.
#include "common/file_size_limit_test_support.h"
#include "res/archive_format.h"
#include "res/res_test_support.h"

namespace vorlak::res::test_support {
namespace {

using vorlak::test_support::FileSizeLimit;

// The bytes are an archive a reader accepts.
bool Readable(const Bytes& b) {
  ArchiveHeader header;
  ArchiveTables tables;
  if (!ParseHeader(b, static_cast<std::uint32_t>(b.size()), header)) return false;
  const std::span<const std::uint8_t> all(b);
  return ParseTables(all.subspan(header.directoryOffset, header.directorySize),
                     all.subspan(header.directoryOffset + header.directorySize, header.fileTableSize),
                     header.directoryOffset, tables);
}

class ResFailure : public ResTest {
 protected:
  void SetUp() override {
    ResTest::SetUp();
    WriteArchive("SAVE.VLK", BuildArchive({{"VARS", 1, "", "state one"}, {"VARS", 2, "", "state two"}}));
    archive_ = Open("SAVE.VLK");
    ASSERT_NE(archive_, 0);
  }
  // What the archive holds once opened again with no limit.
  std::string ReopenedData(std::uint16_t id) {
    const ResArchive again = Open("SAVE.VLK");
    if (again == 0) return "<not an archive>";
    const ResRef ref = resFindById(ResTypeFromText("VARS"), id, again);
    const std::string data = ref != 0 ? ReadAll(ref) : "<missing>";
    resCloseArchive(again, 0, 1);
    return data;
  }
  ResRef Vars(std::uint16_t id) const { return resFindById(ResTypeFromText("VARS"), id, archive_); }

  ResArchive archive_ = 0;
};

TEST_F(ResFailure, AFailedTableWriteLeavesThePreviousArchive) {
  const ResRef added = resAdd(ResTypeFromText("VARS"), 3, nullptr);
  ASSERT_EQ(resWrite(added, "state three", 11, 0), 0);
  ASSERT_EQ(resWrite(Vars(1), "STATE", 5, 0), 0);  // in place: the previous tables still fit it
  {
    FileSizeLimit limit(FileBytes("SAVE.VLK").size() + 20);
    EXPECT_NE(resCloseArchive(archive_, 1, 0), 0);
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
    EXPECT_EQ(ReadAll(added), "state three");  // still open and usable
    // Forced, it closes, and says the changes did not reach the file.
    EXPECT_NE(resCloseArchive(archive_, 1, 1), 0);
  }
  EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
  EXPECT_EQ(ReopenedData(1), "STATE one");
  EXPECT_EQ(ReopenedData(2), "state two");
  EXPECT_EQ(ReopenedData(3), "<missing>");
}

TEST_F(ResFailure, AWriteThatFailsPartWayLeavesTheResourceAsItWas) {
  const std::string big(200, 'x');
  {
    FileSizeLimit limit(FileBytes("SAVE.VLK").size() + 100);
    EXPECT_NE(resWrite(Vars(2), big.data(), static_cast<std::uint32_t>(big.size()), -1), 0);
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
  }
  EXPECT_EQ(ReadAll(Vars(2)), "state two");
  ASSERT_EQ(resWrite(Vars(2), "!", 1, -1), 0);
  ASSERT_EQ(resCloseArchive(archive_, 1, 0), 0);
  EXPECT_EQ(ReopenedData(2), "state two!");
}

TEST_F(ResFailure, ACompactionThatFailsPartWayLeavesAReadableArchive) {
  ASSERT_EQ(resWrite(Vars(1), " and more", 9, -1), 0);  // moves: compaction is due
  const std::size_t length = FileBytes("SAVE.VLK").size();
  // Room for the tables, not for copying the data past them.
  for (std::uint64_t room : {std::uint64_t{60}, std::uint64_t{85}}) {
    SCOPED_TRACE(room);
    FileSizeLimit limit(length + room);
    EXPECT_NE(resCloseArchive(archive_, 1, 1), 0);
    limit.Lift();
    EXPECT_TRUE(Readable(FileBytes("SAVE.VLK")));
    EXPECT_EQ(ReopenedData(1), "state one and more");
    EXPECT_EQ(ReopenedData(2), "state two");
    archive_ = Open("SAVE.VLK");
  }
}

}  // namespace
}  // namespace vorlak::res::test_support

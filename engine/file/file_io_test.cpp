#include <string>

#include "file/file_test_fixture.h"

namespace vorlak::file::testing {
namespace {

class FileIoTest : public FileManagerTest {
 protected:
  void SetUp() override {
    FileManagerTest::SetUp();
    spec_ = FileSpec("R:\\data.bin");
  }
  FileSpec spec_;
};

TEST_F(FileIoTest, OpenModesCreateTruncateAndAppend) {
  EXPECT_EQ(fileOpen(spec_, kFileModeRead), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrNotFound);
  {
    ScopedFile created(fileOpen(spec_, kFileModeWrite | kFileModeOpenAlways));
    ASSERT_NE(created.get(), nullptr);
    EXPECT_EQ(WriteText(created.get(), "0123456789"), 0);
    EXPECT_EQ(created.Close(), 0);
  }
  EXPECT_EQ(ReadHost("ram/data.bin"), "0123456789");
  EXPECT_EQ(fileOpen(spec_, kFileModeWrite | kFileModeCreateNew), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrExists);
  EXPECT_EQ(fileOpen(spec_, kFileModeNotAllowed | kFileModeRead), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrModeNotAllowed);
  {
    ScopedFile appending(fileOpen(spec_, kFileModeWrite | kFileModeAppend));
    ASSERT_NE(appending.get(), nullptr);
    EXPECT_EQ(WriteText(appending.get(), "ab"), 0);
  }
  EXPECT_EQ(ReadHost("ram/data.bin"), "0123456789ab");
  {
    ScopedFile reading(fileOpen(spec_, 0));  // no access bits: read
    ASSERT_NE(reading.get(), nullptr);
    EXPECT_EQ(ReadText(reading.get(), 4), "0123");
    EXPECT_NE(WriteText(reading.get(), "x"), 0);
  }
  {
    ScopedFile truncated(fileOpen(spec_, kFileModeWrite | kFileModeTruncate));
    ASSERT_NE(truncated.get(), nullptr);
    EXPECT_EQ(fileGetSize(truncated.get()), 0);
  }
  EXPECT_EQ(ReadHost("ram/data.bin"), "");
  // The refused opens left no record behind: the file can go.
  EXPECT_EQ(fileDelete(spec_), 0);
}

TEST_F(FileIoTest, ReadWritePositionAndLengthRoundTrip) {
  WriteHost("ram/data.bin", std::string(100, 'x'));
  ScopedFile file(fileOpen(spec_, kFileModeRead | kFileModeWrite));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(fileGetSize(file.get()), 100);

  EXPECT_EQ(fileSetPosition(file.get(), 90, kFileOriginStart), 90);
  char buffer[100];
  std::uint32_t length = 100;
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrEndOfFile);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 100);

  EXPECT_EQ(fileSetPosition(file.get(), 1, kFileOriginEnd), -1);
  EXPECT_EQ(fileGetError(), kFileErrEndOfFile);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 100);
  EXPECT_EQ(fileSetPosition(file.get(), -100, kFileOriginCurrent), 0);
  EXPECT_EQ(fileSetPosition(file.get(), -1, kFileOriginStart), -1);
  EXPECT_EQ(fileSetPosition(file.get(), -10, kFileOriginEnd), 90);
  EXPECT_EQ(fileSetPosition(file.get(), 0, 3), -1);

  EXPECT_EQ(fileSetPosition(file.get(), 20, kFileOriginStart), 20);
  EXPECT_EQ(WriteText(file.get(), "HELLO"), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 25);

  // Longer: the position stays; shorter than the position: it ends up at the end.
  EXPECT_EQ(fileSetLength(file.get(), 200), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 25);
  EXPECT_EQ(fileGetSize(file.get()), 200);
  EXPECT_EQ(fileSetLength(file.get(), 22), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 22);
  EXPECT_EQ(fileGetSize(file.get()), 22);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadHost("ram/data.bin"), std::string(20, 'x') + "HE");
}

TEST_F(FileIoTest, BadAndBorrowedHandlesAreRefused) {
  WriteHost("ram/data.bin", "abc");
  FileHandle* closed = fileOpen(spec_, kFileModeRead);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(fileClose(closed, 0), 0);
  int foreignRecord = 0;
  FileHandle* const bad[] = {nullptr, reinterpret_cast<FileHandle*>(&foreignRecord), closed};
  for (FileHandle* file : bad) {
    char buffer[4];
    std::uint32_t length = 3;
    EXPECT_EQ(fileRead(file, buffer, &length), kFileErrBadHandle);
    EXPECT_EQ(length, 0u);
    length = 3;
    EXPECT_EQ(fileWrite(file, buffer, &length), kFileErrBadHandle);
    EXPECT_EQ(fileSetPosition(file, 1, kFileOriginStart), -1);
    EXPECT_EQ(fileGetError(), kFileErrBadHandle);
    EXPECT_EQ(fileGetSize(file), -1);
    EXPECT_EQ(fileSetLength(file, 0), kFileErrBadHandle);
    EXPECT_EQ(fileLock(file, 0), kFileErrBadHandle);
    EXPECT_EQ(fileClose(file, 1), kFileErrBadHandle);
    EXPECT_EQ(fileBorrowOSHandle(file), nullptr);
    EXPECT_EQ(fileReturnOSHandle(file), kFileErrBadHandle);
  }

  ScopedFile file(fileOpen(spec_, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(fileReturnOSHandle(file.get()), kFileErrBadHandle);
  HANDLE handle = fileBorrowOSHandle(file.get());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(fileBorrowOSHandle(file.get()), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrBadHandle);
  char buffer[4];
  std::uint32_t length = 3;
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrBadHandle);
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(handle, buffer, 3, &got, nullptr));  // the borrower uses it meanwhile
  EXPECT_EQ(fileReturnOSHandle(file.get()), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginStart), 0);
  EXPECT_EQ(ReadText(file.get(), 3), "abc");

  FileSpec back;
  ASSERT_EQ(fileGetSpec(file.get(), &back), 0);
  EXPECT_EQ(back.Equals(spec_), 0);

  length = 3;
  EXPECT_EQ(fileRead(file.get(), nullptr, &length), kFileErrWrongKind);
  EXPECT_EQ(fileRead(file.get(), buffer, nullptr), kFileErrWrongKind);
}

TEST_F(FileIoTest, StoppingClosesFilesStillOpenEvenWhenLentOut) {
  FileHandle* plain = fileOpen(spec_, kFileModeWrite | kFileModeOpenAlways);
  FileHandle* lent = fileOpen(FileSpec("R:\\other.bin"), kFileModeWrite | kFileModeOpenAlways);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(lent, nullptr);
  ASSERT_NE(fileBorrowOSHandle(lent), nullptr);
  fileTerm();
  EXPECT_EQ(fileRead(plain, nullptr, nullptr), kFileErrWrongKind);
  std::uint32_t length = 0;
  EXPECT_EQ(fileRead(plain, nullptr, &length), kFileErrBadHandle);
  EXPECT_EQ(fileReturnOSHandle(lent), kFileErrBadHandle);
  ASSERT_EQ(fileInit(), 0);
  EXPECT_EQ(fileDelete(spec_), kFileErrBadDrive);  // its volume went with the manager
  EXPECT_EQ(fileDelete(FileSpec("R:\\data.bin")), 0);
}

TEST_F(FileIoTest, ALockedFileWaitsForItsHolder) {
  WriteHost("ram/data.bin", "abc");
  ScopedFile file(fileOpen(spec_, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  struct Shared {
    FileHandle* file;
    OsEvent* release;
    FileErr locked = 1;
  } shared{file.get(), osCreateEvent(0)};
  OsThread* holder = osCreateThread(
      [](void* data) {
        auto* shared = static_cast<Shared*>(data);
        shared->locked = fileLock(shared->file, -1);
        osWaitForObject(shared->release, -1);
        fileUnlock(shared->file);
      },
      &shared, 0, 1);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(osResumeThread(holder), 0);
  while (shared.locked == 1) osSleep(0);
  ASSERT_EQ(shared.locked, 0);
  EXPECT_EQ(fileLock(file.get(), 0), kFileErrInUse);
  osSetEvent(shared.release);
  ASSERT_EQ(osWaitForObject(holder, -1), 0);
  EXPECT_EQ(fileLock(file.get(), 0), 0);
  EXPECT_EQ(ReadText(file.get(), 3), "abc");  // the holder may go on using it
  EXPECT_EQ(fileUnlock(file.get()), 0);
  osDeleteObject(holder);
  osDeleteObject(shared.release);
}

}  // namespace
}  // namespace vorlak::file::testing

/*
 * Exercises opening, closing, reading, writing, seeking, sizing, locking and handle lending
 * through the public file calls, each test on a fresh manager set up by FileManagerTest. Files on
 * R: are prepared and checked on the host under ram/, and D: files live under disc1/, where reads
 * run on a worker thread. Tests check both the return value and fileGetError after each call,
 * since most calls record their result there. The 4 GB cases use sparse host files to reach sizes
 * past what a 32-bit answer can tell, and the thread tests check the close recheck, the file mutex
 * and the wait for worker operations.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "file/file_test_hooks.h"
#include "file/file_test_support.h"

namespace vorlak::file::test_support {
namespace {

class FileIoTest : public FileManagerTest {
 protected:
  // spec_ is built after the base SetUp, once the manager it resolves against is running.
  void SetUp() override {
    FileManagerTest::SetUp();
    spec_ = FileSpec("R:\\data.bin");
  }
  FileSpec spec_;
};

TEST_F(FileIoTest, OpenModesCreateTruncateAndAppend) {
  // The file does not exist yet, and without OpenAlways or CreateNew the open uses OPEN_EXISTING,
  // so it fails.
  EXPECT_EQ(fileOpen(spec_, kFileModeRead), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrNotFound);
  {
    ScopedFile created(fileOpen(spec_, kFileModeWrite | kFileModeOpenAlways));
    ASSERT_NE(created.get(), nullptr);
    EXPECT_EQ(WriteText(created.get(), "0123456789"), 0);
    EXPECT_EQ(created.Close(), 0);
  }
  EXPECT_EQ(ReadHost("ram/data.bin"), "0123456789");
  // CreateNew on a file that now exists is refused.
  EXPECT_EQ(fileOpen(spec_, kFileModeWrite | kFileModeCreateNew), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrExists);
  // The not-allowed bit is refused even when combined with a valid read bit.
  EXPECT_EQ(fileOpen(spec_, kFileModeNotAllowed | kFileModeRead), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrModeNotAllowed);
  {
    // Without truncate, append keeps the ten bytes and writes after them, giving "0123456789ab".
    ScopedFile appending(fileOpen(spec_, kFileModeWrite | kFileModeAppend));
    ASSERT_NE(appending.get(), nullptr);
    EXPECT_EQ(WriteText(appending.get(), "ab"), 0);
  }
  EXPECT_EQ(ReadHost("ram/data.bin"), "0123456789ab");
  {
    ScopedFile reading(fileOpen(spec_, 0));  // no access bits: read
    ASSERT_NE(reading.get(), nullptr);
    EXPECT_EQ(ReadText(reading.get(), 4), "0123");
    // A handle opened without write access refuses the write.
    EXPECT_NE(WriteText(reading.get(), "x"), 0);
  }
  {
    // Truncate empties the file at open time, before anything is written.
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
  // From 90, asking for 100 bytes gets 10: a short read reports kFileErrEndOfFile with the bytes
  // actually moved, and leaves the position at 100.
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrEndOfFile);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 100);

  // Offset 1 from the end is past the end: it is refused, and the position goes to the end (100),
  // as the next check shows.
  EXPECT_EQ(fileSetPosition(file.get(), 1, kFileOriginEnd), -1);
  EXPECT_EQ(fileGetError(), kFileErrEndOfFile);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 100);
  // 100 - 100 = 0: the start itself can be reached.
  EXPECT_EQ(fileSetPosition(file.get(), -100, kFileOriginCurrent), 0);
  EXPECT_EQ(fileSetPosition(file.get(), -1, kFileOriginStart), -1);
  EXPECT_EQ(fileSetPosition(file.get(), -10, kFileOriginEnd), 90);
  // Origin 3 is past kFileOriginEnd, so it is refused before the file is entered.
  EXPECT_EQ(fileSetPosition(file.get(), 0, 3), -1);

  EXPECT_EQ(fileSetPosition(file.get(), 20, kFileOriginStart), 20);
  // The five bytes land at 20 to 24, leaving the position at 25.
  EXPECT_EQ(WriteText(file.get(), "HELLO"), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 25);

  // Longer: the position stays; shorter than the position: it ends up at the end.
  EXPECT_EQ(fileSetLength(file.get(), 200), 0);
  // The old position, 25, is below the new length, 200, so it is restored.
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 25);
  EXPECT_EQ(fileGetSize(file.get()), 200);
  EXPECT_EQ(fileSetLength(file.get(), 22), 0);
  // The old position, 25, is not below 22, so it stays where the cut moved it: the new end.
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 22);
  EXPECT_EQ(fileGetSize(file.get()), 22);
  EXPECT_EQ(file.Close(), 0);
  // Twenty x's remain, followed by "HE" from HELLO; the file was cut at 22.
  EXPECT_EQ(ReadHost("ram/data.bin"), std::string(20, 'x') + "HE");
}

TEST_F(FileIoTest, ASeekThatFailsMovesOnlyAsFarAsTheEnd) {
  WriteHost("ram/data.bin", std::string(100, 'x'));
  ScopedFile file(fileOpen(spec_, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  struct Case {
    std::int32_t offset;
    std::uint16_t origin;
    std::int32_t answer;
    FileErr error;
    std::int32_t positionAfter;  // starting from 50
  };
  const Case cases[] = {
      {0, 3, -1, kFileErrWrongKind, 50},
      {10, 0xFFFF, -1, kFileErrWrongKind, 50},
      // Before the start: refused where it stands.
      {-1, kFileOriginStart, -1, kFileErrEndOfFile, 50},
      {-51, kFileOriginCurrent, -1, kFileErrEndOfFile, 50},
      {-101, kFileOriginEnd, -1, kFileErrEndOfFile, 50},
      {INT32_MIN, kFileOriginCurrent, -1, kFileErrEndOfFile, 50},
      // Beyond the end: refused at the end.
      {101, kFileOriginStart, -1, kFileErrEndOfFile, 100},
      {51, kFileOriginCurrent, -1, kFileErrEndOfFile, 100},
      {1, kFileOriginEnd, -1, kFileErrEndOfFile, 100},
      {INT32_MAX, kFileOriginCurrent, -1, kFileErrEndOfFile, 100},
      // The end itself and the start are places like any other.
      {100, kFileOriginStart, 100, 0, 100},
      {50, kFileOriginCurrent, 100, 0, 100},
      {-50, kFileOriginCurrent, 0, 0, 0},
      {-100, kFileOriginEnd, 0, 0, 0},
  };
  // Each case starts again from position 50, so the position after a case shows only that case's
  // effect.
  for (const Case& c : cases) {
    ASSERT_EQ(fileSetPosition(file.get(), 50, kFileOriginStart), 50);
    // INT32_MIN from 50 is counted in 64 bits and stays negative, so it is refused rather than
    // wrapping round; INT32_MAX from 50 passes the end and lands at 100.
    EXPECT_EQ(fileSetPosition(file.get(), c.offset, c.origin), c.answer) << c.offset << " from " << c.origin;
    EXPECT_EQ(fileGetError(), c.error) << c.offset << " from " << c.origin;
    EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), c.positionAfter) << c.offset << " from " << c.origin;
  }
}

// Two files are tested, one with content and one empty, because position 0 and the end are the
// same place in an empty file.
TEST_F(FileIoTest, ReadsAtTheEndTransferNothing) {
  WriteHost("ram/data.bin", "abc");
  WriteHost("ram/empty.bin", "");
  for (const char* name : {"R:\\data.bin", "R:\\empty.bin"}) {
    ScopedFile file(fileOpen(FileSpec(name), kFileModeRead));
    ASSERT_NE(file.get(), nullptr);
    ASSERT_GE(fileSetPosition(file.get(), 0, kFileOriginEnd), 0);
    const std::pair<std::uint32_t, FileErr> cases[] = {{0, 0}, {1, kFileErrEndOfFile}, {4096, kFileErrEndOfFile}};
    // Asking for 0 bytes at the end succeeds; asking for 1 or 4096 moves nothing and reports end
    // of file, since 0 < wanted.
    for (const auto& [wanted, error] : cases) {
      char buffer[4096];
      std::uint32_t length = wanted;
      EXPECT_EQ(fileRead(file.get(), buffer, &length), error) << name << " " << wanted;
      EXPECT_EQ(length, 0u) << name << " " << wanted;
    }
    std::uint32_t length = 0;
    // With a length of 0 the null buffer passes the buffer check.
    EXPECT_EQ(fileRead(file.get(), nullptr, &length), 0);  // nothing asked, no buffer needed
  }
}

TEST_F(FileIoTest, SizesAndPositionsAnswerOnlyWhatFitsInThirtyTwoBits) {
  constexpr std::uint64_t kFourGb = 0x100000000ull;
  struct Case {
    std::uint64_t size;
    std::int32_t answer;  // -1: the size cannot be told
  };
  // 0xC0000000 fits and reads as a negative int32; 4 GB - 2 equals kLargestAnswer and reads as -2;
  // 4 GB - 1 and anything above it gives -1 with kFileErrEndOfFile.
  const Case cases[] = {
      {0xC0000000ull, static_cast<std::int32_t>(0xC0000000u)},
      {kFourGb - 2, -2},
      {kFourGb - 1, -1},
      {kFourGb + 7, -1},
      {5 * kFourGb, -1},
  };
  for (const Case& c : cases) {
    WriteSparseHost("ram/data.bin", c.size);
    ScopedFile file(fileOpen(spec_, kFileModeRead));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_EQ(fileGetSize(file.get()), c.answer) << c.size;
    EXPECT_EQ(fileGetError(), c.answer == -1 ? kFileErrEndOfFile : 0) << c.size;
    // Asking for the size never moves the position from 0.
    EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), 0) << c.size;  // asking moved nothing
  }

  // Beyond 2 GB a position reads as unsigned; beyond 4 GB it cannot be
  // reached, and a seek there must not wrap round to a small position.
  ScopedFile file(fileOpen(spec_, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  // This file is the last sparse one, 5 × 4 GB, so every target below stays inside its end.
  ASSERT_EQ(fileSetPosition(file.get(), INT32_MAX, kFileOriginStart), INT32_MAX);
  // 0x7FFFFFFF + 0x40000001 = 0xC0000000; the answer is negative as an int32 and is checked as
  // unsigned.
  EXPECT_EQ(static_cast<std::uint32_t>(fileSetPosition(file.get(), 0x40000001, kFileOriginCurrent)), 0xC0000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(fileSetPosition(file.get(), 0, kFileOriginCurrent)), 0xC0000000u);
  // 0xC0000000 + 0x40000000 = 0x100000000, which lies within the end but past kLargestAnswer, so
  // it is refused and nothing moves.
  EXPECT_EQ(fileSetPosition(file.get(), 0x40000000, kFileOriginCurrent), -1);
  EXPECT_EQ(fileGetError(), kFileErrEndOfFile);
  // The end minus 1 is far past 4 GB, so this is refused too and the position stays at 0xC0000000.
  EXPECT_EQ(fileSetPosition(file.get(), -1, kFileOriginEnd), -1);
  EXPECT_EQ(fileGetError(), kFileErrEndOfFile);
  EXPECT_EQ(static_cast<std::uint32_t>(fileSetPosition(file.get(), 0, kFileOriginCurrent)), 0xC0000000u);

  // A position reached by reading across 4 GB is not passed off as another.
  ASSERT_EQ(fileSetPosition(file.get(), -1, kFileOriginCurrent), static_cast<std::int32_t>(0xBFFFFFFFu));
  // 0xBFFFFFFF + 0x3FFFFFFF = 0xFFFFFFFE, the largest position that can be told; it reads as -2.
  ASSERT_EQ(fileSetPosition(file.get(), 0x3FFFFFFF, kFileOriginCurrent), -2);
  char buffer[8];
  std::uint32_t length = sizeof buffer;
  // Reading 8 bytes from 0xFFFFFFFE moves the position to 0x100000006, which is past what an
  // answer can tell.
  ASSERT_EQ(fileRead(file.get(), buffer, &length), 0);
  // The position is reported as failure instead of a wrapped small number.
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginCurrent), -1);
  EXPECT_EQ(fileGetError(), kFileErrEndOfFile);
  // Seeking from the start still works from a position that cannot be told.
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginStart), 0);
}

TEST_F(FileIoTest, BadAndBorrowedHandlesAreRefused) {
  WriteHost("ram/data.bin", "abc");
  FileHandle* closed = fileOpen(spec_, kFileModeRead);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(fileClose(closed, 0), 0);
  int foreignRecord = 0;
  // The list holds a null pointer, a pointer to something that was never a file, and a handle that
  // has already been closed; each one must fail the handle check.
  FileHandle* const bad[] = {nullptr, reinterpret_cast<FileHandle*>(&foreignRecord), closed};
  for (FileHandle* file : bad) {
    char buffer[4];
    std::uint32_t length = 3;
    EXPECT_EQ(fileRead(file, buffer, &length), kFileErrBadHandle);
    // TransferBytes clears the length before it checks the handle, so even a refused read reports
    // 0 bytes.
    EXPECT_EQ(length, 0u);
    length = 3;
    EXPECT_EQ(fileWrite(file, buffer, &length), kFileErrBadHandle);
    EXPECT_EQ(fileSetPosition(file, 1, kFileOriginStart), -1);
    EXPECT_EQ(fileGetError(), kFileErrBadHandle);
    EXPECT_EQ(fileGetSize(file), -1);
    EXPECT_EQ(fileSetLength(file, 0), kFileErrBadHandle);
    EXPECT_EQ(fileLock(file, 0), kFileErrBadHandle);
    // Even a forced close refuses a handle it does not know.
    EXPECT_EQ(fileClose(file, 1), kFileErrBadHandle);
    EXPECT_EQ(fileBorrowOSHandle(file), nullptr);
    EXPECT_EQ(fileReturnOSHandle(file), kFileErrBadHandle);
  }

  ScopedFile file(fileOpen(spec_, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  // Returning a handle that was never lent is refused.
  EXPECT_EQ(fileReturnOSHandle(file.get()), kFileErrBadHandle);
  HANDLE handle = fileBorrowOSHandle(file.get());
  ASSERT_NE(handle, nullptr);
  // While lent out, the record is hidden from CheckFile, so a second borrow fails.
  EXPECT_EQ(fileBorrowOSHandle(file.get()), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrBadHandle);
  char buffer[4];
  std::uint32_t length = 3;
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrBadHandle);
  DWORD got = 0;
  // The borrower's read moves the shared position to 3, which is why the test seeks back to 0
  // after the return.
  EXPECT_TRUE(ReadFile(handle, buffer, 3, &got, nullptr));  // the borrower uses it meanwhile
  EXPECT_EQ(fileReturnOSHandle(file.get()), 0);
  EXPECT_EQ(fileSetPosition(file.get(), 0, kFileOriginStart), 0);
  EXPECT_EQ(ReadText(file.get(), 3), "abc");

  FileSpec back;
  ASSERT_EQ(fileGetSpec(file.get(), &back), 0);
  // The spec rebuilt from the volume and the path after its root compares equal to the one opened,
  // with Equals answering 0.
  EXPECT_EQ(back.Equals(spec_), 0);

  length = 3;
  // A null buffer with a nonzero length is refused; a null length is refused before the handle is
  // even looked at.
  EXPECT_EQ(fileRead(file.get(), nullptr, &length), kFileErrWrongKind);
  EXPECT_EQ(fileRead(file.get(), buffer, nullptr), kFileErrWrongKind);
}

TEST_F(FileIoTest, StoppingClosesFilesStillOpenEvenWhenLentOut) {
  FileHandle* plain = fileOpen(spec_, kFileModeWrite | kFileModeOpenAlways);
  FileHandle* lent = fileOpen(FileSpec("R:\\other.bin"), kFileModeWrite | kFileModeOpenAlways);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(lent, nullptr);
  ASSERT_NE(fileBorrowOSHandle(lent), nullptr);
  // The manager stops while both files are still open, one of them lent out.
  fileTerm();
  // The null length is checked before the handle, so even now the answer is kFileErrWrongKind.
  EXPECT_EQ(fileRead(plain, nullptr, nullptr), kFileErrWrongKind);
  std::uint32_t length = 0;
  EXPECT_EQ(fileRead(plain, nullptr, &length), kFileErrBadHandle);
  // The lent-out record went with the manager too, so there is nothing left to return.
  EXPECT_EQ(fileReturnOSHandle(lent), kFileErrBadHandle);
  ASSERT_EQ(fileInit(), 0);
  EXPECT_EQ(fileDelete(spec_), kFileErrBadDrive);  // its volume went with the manager
  // A spec built anew after fileInit resolves against the new manager, and the delete succeeds.
  EXPECT_EQ(fileDelete(FileSpec("R:\\data.bin")), 0);
}

TEST_F(FileIoTest, TwoThreadsClosingOneFileCloseItOnce) {
  // On a disc the close waits for a worker, and the other thread runs meanwhile.
  FileHandle* file = fileOpen(FileSpec("D:\\DATA.VLK"), kFileModeRead);
  ASSERT_NE(file, nullptr);
  struct Closer {
    FileHandle* file;
    FileErr result = 1;
  } other{file};
  OsThread* thread = osCreateThread(
      [](void* data) {
        auto* closer = static_cast<Closer*>(data);
        closer->result = fileClose(closer->file, 0);
      },
      &other, 0, 1);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(osResumeThread(thread), 0);
  // Both threads pass the first check; the one that gets the manager mutex second finds the record
  // gone on the recheck.
  const FileErr mine = fileClose(file, 0);
  ASSERT_EQ(osWaitForObject(thread, -1), 0);
  osDeleteObject(thread);
  // min and max are used because which thread wins is not fixed; exactly one close succeeds.
  EXPECT_EQ(std::min(mine, other.result), 0);
  EXPECT_EQ(std::max(mine, other.result), kFileErrBadHandle);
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
        // A timeout of -1 waits until the lock is taken.
        shared->locked = fileLock(shared->file, -1);
        osWaitForObject(shared->release, -1);
        fileUnlock(shared->file);
      },
      &shared, 0, 1);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(osResumeThread(holder), 0);
  while (shared.locked == 1) osSleep(0);
  ASSERT_EQ(shared.locked, 0);
  // With a zero timeout on a held lock, the timeout is reported as kFileErrInUse.
  EXPECT_EQ(fileLock(file.get(), 0), kFileErrInUse);
  osSetEvent(shared.release);
  ASSERT_EQ(osWaitForObject(holder, -1), 0);
  // Once the holder has unlocked and finished, a zero-timeout lock succeeds.
  EXPECT_EQ(fileLock(file.get(), 0), 0);
  // ReadText's FileEntry takes the file mutex that this thread already holds through fileLock, and
  // the read still goes through.
  EXPECT_EQ(ReadText(file.get(), 3), "abc");  // the holder may go on using it
  EXPECT_EQ(fileUnlock(file.get()), 0);
  osDeleteObject(holder);
  osDeleteObject(shared.release);
}

// A read from a disc runs on a worker thread while the reading thread
// waits. Here the worker's read waits for a writer to fill the pipe the
// file is, as a loaded machine may keep a worker from running: the wait for
// the worker operations returns only once the read is over and its end is
// posted, so the reader has its bytes at its next turn, the clock never
// having moved.
TEST_F(FileIoTest, WaitingForTheWorkerOperationsSeesADiscReadThroughBeforeTheClockMoves) {
  const std::string pipePath = Host("disc1/SLOW.PIP");
  // The pipe made in the host's disc1 folder is opened below as D:\SLOW.PIP.
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  // Held open for writing, so that opening the pipe for reading goes on.
  const int pipeWriter = open(pipePath.c_str(), O_RDWR);
  ASSERT_GE(pipeWriter, 0);
  struct SlowReader {
    FileHandle* file = nullptr;
    bool reading = false;
    std::string text;
  } reader;
  reader.file = fileOpen(FileSpec("D:\\SLOW.PIP"), kFileModeRead);
  ASSERT_NE(reader.file, nullptr);
  OsThread* thread = osCreateThread(
      [](void* data) {
        auto& slow = *static_cast<SlowReader*>(data);
        slow.reading = true;
        // The read of 5 bytes blocks in the worker until the writer fills the pipe.
        slow.text = ReadText(slow.file, 5);
      },
      &reader, 0, 1);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(osResumeThread(thread), 0);
  while (!reader.reading) osSleep(0);
  // The clock is taken before any waiting; at the end it must not have moved.
  const std::uint32_t clock = osGetTime();
  // The bytes come only once the test is about to go on: without the wait
  // its next turns would find the reader still waiting.
  std::atomic<bool> goingOn{false};
  std::thread writer([&goingOn, pipeWriter] {
    while (!goingOn.load()) std::this_thread::yield();
    EXPECT_EQ(write(pipeWriter, "late!", 5), 5);
  });
  // The writer is released only now, just before the wait for the worker operations.
  goingOn = true;
  test_hooks::WaitForWorkerOperations();
  // At most three turns are given for the bytes to arrive, which is too few without the wait
  // above.
  for (int turn = 0; turn < 3 && reader.text.empty(); ++turn) osSleep(0);
  writer.join();
  EXPECT_EQ(reader.text, "late!");
  // The whole read went through while the engine clock stood still.
  EXPECT_EQ(osGetTime(), clock);
  ASSERT_EQ(osWaitForObject(thread, -1), 0);
  osDeleteObject(thread);
  // The reading thread has finished, so the file can be closed normally.
  EXPECT_EQ(fileClose(reader.file, 0), 0);
  close(pipeWriter);
}

}  // namespace
}  // namespace vorlak::file::test_support

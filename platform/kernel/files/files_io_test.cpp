// Opening, reading, writing, positioning and closing files.
#include <string>

#include "kernel/files/files_test_support.h"

namespace platform::kernel::test {
namespace {

using FilesIo = FileWorld;

// Exercises one handle end to end: write, seek, read to the end, truncate, seek from the end and
// from the current position, flush, then close.
TEST_F(FilesIo, WriteSeekReadAndTruncateRoundTrip) {
  ScopedHandle file(OpenForReadWrite("C:\\notes.txt", CREATE_NEW));
  ASSERT_TRUE(file.valid()) << GetLastError();
  ASSERT_TRUE(WriteText(file.get(), "hello world"));
  // "hello world" is 11 bytes. With a null high-word pointer only the low word comes back.
  EXPECT_EQ(GetFileSize(file.get(), nullptr), 11u);

  // Position 6 is the "w". The 100-byte read below returns just the 5 remaining bytes, because the
  // transfer stops at end of file.
  EXPECT_EQ(SetFilePointer(file.get(), 6, nullptr, FILE_BEGIN), 6u);
  char buffer[100] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "world");
  // The position is now at the end, so a second read succeeds with zero bytes.
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u) << "a read at the end succeeds with nothing";

  EXPECT_EQ(SetFilePointer(file.get(), 5, nullptr, FILE_BEGIN), 5u);
  // The file is cut at position 5, leaving "hello".
  ASSERT_TRUE(SetEndOfFile(file.get()));
  EXPECT_EQ(GetFileSize(file.get(), nullptr), 5u);
  // Moving -2 from the end of the 5-byte file gives 3.
  EXPECT_EQ(SetFilePointer(file.get(), -2, nullptr, FILE_END), 3u);
  // A zero move from FILE_CURRENT reports the position without changing it.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), 3u);
  ASSERT_TRUE(ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr));
  // Bytes 3 and 4 of "hello" are "lo".
  EXPECT_EQ(std::string(buffer, got), "lo");
  EXPECT_TRUE(FlushFileBuffers(file.get()));

  // Closing releases the handle: it no longer names the file.
  HANDLE closed = file.release();
  EXPECT_TRUE(CloseHandle(closed));
  EXPECT_FALSE(ReadFile(closed, buffer, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A second close of the same handle fails.
  EXPECT_FALSE(CloseHandle(closed));
  // Drive C is backed by the host folder "c", which now holds the truncated contents.
  EXPECT_EQ(ReadHost("c/notes.txt"), "hello");
}

TEST_F(FilesIo, PositionsPastFourGigabytesNeedTheHighWord) {
  ScopedHandle file(OpenForReadWrite("C:\\big.bin", CREATE_NEW));
  ASSERT_TRUE(file.valid());
  // A high word of 1 with a distance of 16 forms 2^32 + 16.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(file.get(), 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  // Writing one byte at 2^32 + 16 makes the file 2^32 + 17 bytes long.
  ASSERT_TRUE(WriteText(file.get(), "x"));  // the file becomes 4 GB + 17 bytes, sparse
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(file.get(), &sizeHigh), 17u);
  EXPECT_EQ(sizeHigh, 1u);

  // Without the high word a position past 4 GB cannot be reported.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A negative high word moves backwards.
  high = -1;
  // A high word of -1 with a low word of 0 is -2^32. From 2^32 + 17 that lands on 17, with high
  // word 0.
  EXPECT_EQ(SetFilePointer(file.get(), 0, &high, FILE_CURRENT), 17u);
  EXPECT_EQ(high, 0);
  // Moving -100 from the start is negative and is refused before any lseek.
  EXPECT_EQ(SetFilePointer(file.get(), -100, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // None of the refused moves reached lseek, so the position is still 17.
  EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), 17u) << "a failed move leaves the position";
}

// Each row gives a disposition, whether the file exists beforehand, whether the open should
// succeed, the expected last error, and the expected contents afterwards.
struct DispositionCase {
  DWORD disposition;
  bool exists;
  bool opens;
  DWORD lastError;
  const char* contentAfter;  // nullptr: the file does not exist
};

TEST_F(FilesIo, DispositionsCreateOpenAndTruncateAsOnTheOriginal) {
  // The table covers all five dispositions against both an existing and a missing file, plus an
  // unknown disposition of 0.
  const DispositionCase cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {0, true, false, ERROR_INVALID_PARAMETER, "old"},
  };
  for (const DispositionCase& test : cases) {
    SCOPED_TRACE(::testing::Message() << "disposition " << test.disposition << (test.exists ? " existing" : " missing"));
    // The file is removed each round so that every row starts from its own state.
    std::filesystem::remove(Host("c/file.dat"));
    if (test.exists) WriteHost("c/file.dat", "old");
    // A known nonzero value is set first, so a path that forgets to set the last error fails the
    // expectation, including on success.
    SetLastError(0xDEAD);
    ScopedHandle file(OpenForReadWrite("C:\\file.dat", test.disposition));
    const DWORD error = GetLastError();
    EXPECT_EQ(file.valid(), test.opens);
    EXPECT_EQ(error, test.lastError);
    // The file should exist afterwards exactly when the row gives expected contents.
    EXPECT_EQ(HostExists("c/file.dat"), test.contentAfter != nullptr);
    if (test.contentAfter != nullptr) {
      EXPECT_EQ(ReadHost("c/file.dat"), test.contentAfter);
    }
  }
}

TEST_F(FilesIo, RefusedOpensReportWhy) {
  // locked.txt is left readable by the owner only. disc1 backs D:, which the rows expect to refuse
  // writes.
  WriteHost("c/data/locked.txt", "keep");
  std::filesystem::permissions(Host("c/data/locked.txt"), std::filesystem::perms::owner_read);
  WriteHost("disc1/movie.dat", "disc");
  struct Case {
    const char* path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {"C:\\missing\\file.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"C:\\data", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\data\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"C:\\data\\locked.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"D:\\movie.dat", GENERIC_WRITE, OPEN_EXISTING, ERROR_WRITE_PROTECT},
      {"D:\\new.dat", GENERIC_WRITE, CREATE_NEW, ERROR_WRITE_PROTECT},
      {"Q:\\file.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"C:\\bad<name>.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
      {"\\\\server\\share\\file.txt", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_NETPATH},
      {"\\\\.\\VORLAK95.VXD", 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
  };
  // Every row must fail with INVALID_HANDLE_VALUE and its own error.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    HANDLE file = CreateFileA(test.path, test.access, 0, nullptr, test.disposition, 0, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), test.error);
  }
  // Refused opens must not have changed either file.
  EXPECT_EQ(ReadHost("c/data/locked.txt"), "keep");
  EXPECT_EQ(ReadHost("disc1/movie.dat"), "disc");
}

// Both handles share reading and writing, so both opens succeed and only their own access limits
// them.
TEST_F(FilesIo, AHandleOnlyDoesWhatItsAccessAllows) {
  WriteHost("c/text.txt", "abc");
  ScopedHandle reader(CreateFileA("C:\\text.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ScopedHandle writer(CreateFileA("C:\\text.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(reader.valid() && writer.valid());
  // WriteFile stops at the handle's CanWrite check.
  EXPECT_FALSE(WriteText(reader.get(), "x"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(reader.get()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  char byte;
  DWORD got;
  // A write-only handle fails the CanRead check in ReadFile.
  EXPECT_FALSE(ReadFile(writer.get(), &byte, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesIo, ShareModesRefuseConflictingOpensWithoutTouchingTheFile) {
  WriteHost("c/shared.txt", "contents");
  ScopedHandle first(CreateFileA("C:\\shared.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(first.valid());

  // Writing is not shared: a truncating open is refused before it truncates.
  HANDLE writer = OpenForReadWrite("C:\\shared.txt", CREATE_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE);
  // The first handle shares only reading, so a second handle that wants write access conflicts
  // with it.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // The contents are intact because the share claim is taken before any truncation.
  EXPECT_EQ(ReadHost("c/shared.txt"), "contents");

  // A reader that does not share reading with the first is refused too.
  EXPECT_EQ(CreateFileA("C:\\shared.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A different case names the same file. This reader and the first share reading, so both can be
  // open.
  ScopedHandle second(CreateFileA("C:\\Shared.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(second.valid());

  // Deleting the file is refused while the handles hold it.
  EXPECT_FALSE(DeleteFileA("C:\\shared.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  CloseHandle(first.release());
  CloseHandle(second.release());
  // With both handles closed, a read-write open succeeds again.
  ScopedHandle afterwards(OpenForReadWrite("C:\\shared.txt", OPEN_EXISTING));
  EXPECT_TRUE(afterwards.valid()) << "closing the handles ends their claims";
}

TEST_F(FilesIo, DeleteOnCloseRemovesTheFileWhenItsHandleCloses) {
  // Share mode 0 together with delete-on-close.
  HANDLE file = CreateFileA("C:\\scratch.tmp", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteText(file, "temporary"));
  EXPECT_EQ(ReadAll(file), "temporary");
  // The host file exists while the handle is open.
  EXPECT_TRUE(HostExists("c/scratch.tmp"));
  // The FileObject destructor closes the descriptor and then unlinks the host path.
  CloseHandle(file);
  EXPECT_FALSE(HostExists("c/scratch.tmp"));
}

TEST_F(FilesIo, PathsIgnoreCaseAndTakeEitherSeparator) {
  WriteHost("c/Data/Maps/Town.VLK", "town");
  // The forms tried are: lower case, forward slashes and mixed case, "." and ".." parts, no drive
  // letter, and doubled separators.
  for (const char* path : {"C:\\data\\maps\\town.vlk", "c:/DATA/Maps/TOWN.vlk", "C:\\Data\\.\\Other\\..\\Maps\\Town.VLK",
                           "\\data\\maps\\town.vlk", "C:\\\\data\\\\maps\\town.vlk"}) {
    SCOPED_TRACE(path);
    ScopedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid()) << GetLastError();
    EXPECT_EQ(ReadAll(file.get()), "town");
  }
  // A new file in a folder named in another case lands in that folder.
  ScopedHandle created(OpenForReadWrite("C:\\DATA\\MAPS\\new.vlk", CREATE_NEW));
  ASSERT_TRUE(created.valid());
  EXPECT_TRUE(HostExists("c/Data/Maps/new.vlk"));
}

}  // namespace
}  // namespace platform::kernel::test

// The descriptor behind a file handle: positioned reads through it, its life
// apart from the handle's, and handles that are no files.
#include <unistd.h>

#include "kernel/files/files_test_support.h"
#include "platform/file_descriptors.h"

namespace platform::kernel::test {
namespace {

using FileDescriptors = FileWorld;

TEST_F(FileDescriptors, ADuplicateReadsAtOffsetsAndOutlivesTheHandle) {
  WriteHost("c/Movies/Intro.MOV", "0123456789");
  // The path is found as every path is: without regard to case.
  HANDLE file = CreateFileA("C:\\MOVIES\\intro.mov", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  const int fd = platformDuplicateFileDescriptor(file);
  ASSERT_GE(fd, 0);
  char first[3] = {};
  ASSERT_EQ(pread(fd, first, 3, 7), 3);
  EXPECT_EQ(std::string(first, 3), "789");

  // The handle's own position is not moved by the descriptor's reads.
  char byte = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, &byte, 1, &got, nullptr));
  EXPECT_EQ(byte, '0');

  ASSERT_TRUE(CloseHandle(file));
  ASSERT_EQ(pread(fd, first, 2, 0), 2);
  EXPECT_EQ(std::string(first, 2), "01");
  close(fd);
}

TEST_F(FileDescriptors, HandlesThatAreNoFilesGiveNone) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (HANDLE handle : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, event}) {
    SetLastError(0);
    EXPECT_EQ(platformDuplicateFileDescriptor(handle), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  CloseHandle(event);
}

}  // namespace
}  // namespace platform::kernel::test

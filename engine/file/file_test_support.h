// A running file manager over a temporary world: drive C: on "/" (so the
// program's folder and the temporary folder have Windows paths), a CD-ROM
// D: holding the disc VELMOR_1, an empty CD-ROM E:, and a RAM disk R:
// without a label on a folder of its own, where the tests make their files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file/file.h"
#include "os/os_test_support.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"

namespace vorlak::file::test_support {

inline constexpr std::uint32_t kDisc1Serial = 0x11111111;
inline constexpr std::uint32_t kDisc2Serial = 0x22222222;

class FileManagerTest : public vorlak::test_support::OsManagerTest, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    OsManagerTest::SetUp();
    for (const char* folder : {"ram", "disc1", "disc2"}) std::filesystem::create_directories(Host(folder));
    WriteHost("disc1/DATA.VLK", "first disc");
    WriteHost("disc2/DATA.VLK", "second disc");
    WriteHost("volumes.ini", "[C]\nFolder=/\nLabel=SYSTEM\nSerial=1234-ABCD\nKind=fixed\n"
                             "[D]\nKind=cdrom\nFolder=" + Host("disc1") + "\nLabel=VELMOR_1\nSerial=11111111\n"
                             "[E]\nKind=cdrom\n"
                             "[R]\nKind=ramdisk\nFolder=" + Host("ram") + "\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    ASSERT_EQ(fileInit(), 0);
  }

  void TearDown() override {
    fileTerm();
    platform::test_hooks::UseVolumeTable("");
    OsManagerTest::TearDown();
  }

  // A file of the given size that takes no room: its bytes are a hole.
  void WriteSparseHost(const std::string& relative, std::uint64_t size) const {
    WriteHost(relative, "");
    std::filesystem::resize_file(Host(relative), size);
  }

  static std::string FullPath(const FileSpec& spec) {
    char path[kFilePathBufferSize] = "";
    if (spec.GetFullPath(path) != 0) return "<" + std::to_string(fileGetError()) + ">";
    return path;
  }

};

inline FileErr WriteText(FileHandle* file, const std::string& text) {
  std::uint32_t length = static_cast<std::uint32_t>(text.size());
  return fileWrite(file, text.data(), &length);
}

inline std::string ReadText(FileHandle* file, std::uint32_t count) {
  std::string text(count, '\0');
  fileRead(file, text.data(), &count);
  text.resize(count);
  return text;
}

}  // namespace vorlak::file::test_support

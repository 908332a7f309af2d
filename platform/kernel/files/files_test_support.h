// A temporary world for the file and volume tests: drive C: on a folder
// holding the "program" folder app\, a CD-ROM D: holding a disc, a RAM disk
// R:, and the overlay for app\ in a folder of its own. Everything goes when
// the test ends, and the layer returns to its own table and overlay.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "win/kernel.h"

namespace platform::kernel::test {

class FileWorld : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    for (const char* folder : {"c/app", "overlay", "disc1", "disc2", "ram"}) {
      std::filesystem::create_directories(Host(folder));
    }
    WriteHost("volumes.ini",
              "; drives for the tests\n"
              "[C]\nFolder=c\nLabel=SYSTEM\nSerial=1234-ABCD\nKind=fixed\n"
              "[d:]\nKind=cdrom\nFolder=disc1\nLabel=VELMOR_1\nSerial=11111111\n"
              "[R]\nKind=ramdisk\nFolder=ram\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    platform::test_hooks::UseFileOverlay(Host("c/app"), Host("overlay"));
  }

  void TearDown() override {
    platform::test_hooks::UseFileOverlay("", "");
    platform::test_hooks::UseVolumeTable("");
  }

};

// Reads a whole open file from its start.
inline std::string ReadAll(HANDLE file) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::string text(256, '\0');
  DWORD got = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
  text.resize(got);
  return text;
}

inline bool WriteText(HANDLE file, const std::string& text) {
  DWORD put = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) && put == text.size();
}

// Closes a handle at the end of a scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

inline HANDLE OpenForReadWrite(const char* path, DWORD disposition, DWORD share = 0) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace platform::kernel::test

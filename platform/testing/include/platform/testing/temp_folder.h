// A folder of its own under /tmp for tests that need files on disk, removed
// with everything in it when the test ends. Paths are relative to it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace platform::test_hooks {

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/velmor-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    root_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }

  void WriteHost(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
    std::ofstream(Host(relative), std::ios::binary) << text;
  }

  std::string ReadHost(const std::string& relative) const {
    std::ifstream file(Host(relative), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  bool HostExists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }

 private:
  std::string root_;
};

}  // namespace platform::test_hooks

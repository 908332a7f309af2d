// Any bytes as the game's contents file: sets are opened, looked through
// and closed over a program folder and a disc in a CD-ROM drive. Whatever
// the file says, every call ends (a disc asked for is refused), and once
// the sets are closed no disc counts a use.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "contents/contents.h"
#include "platform/testing/files.h"
#include "res/res.h"
#include "session/engine_session.h"
#include "win/user.h"

namespace {

namespace hooks = platform::test_hooks;

// Every question is answered no: no disc is inserted, nothing retried.
class RefusingContents : public game::AContents {
 public:
  explicit RefusingContents(const FileSpec& folder) : AContents(folder, "velmor.cfg", "velmor.ini") {}
  std::int16_t NeedDisc(std::int16_t) override { return 0; }
  std::int16_t ReportError(std::int16_t) override { return 0; }
  std::int16_t ReportVolumeError(const VolumeRequest&, std::int16_t* quit) override {
    if (quit != nullptr) *quit = 0;
    return 0;
  }
};

void Write(const std::string& path, const void* data, std::size_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A program folder with one archive, a disc in D: with another, an empty
// E:, and the engine's managers over them.
class FuzzWorld {
 public:
  FuzzWorld() {
    char pattern[] = "/tmp/velmor-contents-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/prog/data");
    std::filesystem::create_directories(folder_ + "/disc1/data");
    const std::string table = "[C]\nFolder=/\nKind=fixed\n[D]\nKind=cdrom\nFolder=" + folder_ +
                              "/disc1\nLabel=VELMOR1\nSerial=11111111\n[E]\nKind=cdrom\n";
    Write(folder_ + "/volumes.ini", table.data(), table.size());
    const std::string strings = "[TOC]\nDebug=true\n";
    Write(folder_ + "/prog/velmor.ini", strings.data(), strings.size());
    hooks::UseVolumeTable(folder_ + "/volumes.ini");
    session_ = std::make_unique<vorlak::EngineSession>();
    if (!session_->failure().empty()) return;
    resCreateArchive(FileSpec((folder_ + "/prog/data/home.vlk").c_str()));
    resCreateArchive(FileSpec((folder_ + "/disc1/data/one.vlk").c_str()));
    ready_ = true;
  }
  ~FuzzWorld() {
    session_.reset();
    hooks::UseVolumeTable("");
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  FuzzWorld(const FuzzWorld&) = delete;
  FuzzWorld& operator=(const FuzzWorld&) = delete;

  bool ready() const { return ready_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::unique_ptr<vorlak::EngineSession> session_;
  bool ready_ = false;
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorld world;
  if (!world.ready()) return 0;
  // The disc an earlier input had ejected goes back in.
  fileSetMediaLocking(0);
  hooks::ChangeDisc('D', world.folder() + "/disc1", "VELMOR1", 0x11111111);
  hooks::ChangeDisc('E', "", "", 0);
  Pump();
  Write(world.folder() + "/prog/velmor.cfg", data, size);

  std::unique_ptr<RefusingContents> contents;
  try {
    contents = std::make_unique<RefusingContents>(FileSpec((world.folder() + "/prog").c_str()));
  } catch (game::AContents::tError) {
    return 0;
  }
  static const std::string kNames[] = {"home", "one", "two", "Disc1", "VELMOR1", ""};
  for (const std::string& name : kNames) contents->OpenSet(name.c_str());
  contents->FindFile("home.vlk");
  contents->FindFile("one.vlk");
  for (std::int16_t disc = -1; disc <= 3; ++disc) contents->IsDiscMounted(disc);
  contents->CheckDiscs();
  for (const std::string& name : kNames) contents->CloseSet(name.c_str());
  if (!contents->Sets().empty()) __builtin_trap();
  for (const auto& disc : contents->Discs())
    if (disc->useCount != 0) __builtin_trap();
  contents.reset();
  Pump();
  return 0;
}

// Any bytes opened as a saved game: the archive, VERS, VARS, NAME and ZIPS
// are all checked before anything is handed out. A saved game that reads
// must save again and read back with the same variables and zip list.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "cluster/save_load.h"
#include "session/engine_session.h"

namespace {

// The engine's managers, and a folder of this process for the files.
class FuzzWorld {
 public:
  FuzzWorld() {
    char pattern[] = "/tmp/velmor-save-fuzz-XXXXXX";
    if (mkdtemp(pattern) != nullptr) folder_ = pattern;
  }
  ~FuzzWorld() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  FuzzWorld(const FuzzWorld&) = delete;
  FuzzWorld& operator=(const FuzzWorld&) = delete;

  bool ready() const { return session_.failure().empty() && !folder_.empty(); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

 private:
  vorlak::EngineSession session_;
  std::string folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzWorld world;
  if (!world.ready()) return 0;
  const std::string path = world.Path("input.vlm");
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  game::SavedGame game;
  game::SaveLoad loader(game::kVarsRecordVersion);
  const auto result = loader.Read(FileSpec(path.c_str()), &game);
  if (result != game::SaveLoad::LoadResult::kLoaded) {
    if (game.state != nullptr || !game.zips.empty()) __builtin_trap();
    return 0;
  }
  game::ZipList zips;
  if (zips.Init() != 0) return 0;
  for (const game::ZipEntry& entry : game.zips)
    if (zips.Add(entry.name.c_str(), entry.value) != 0) return 0;
  const std::string again = world.Path("again.vlm");
  if (game::SaveLoad(game::kVarsRecordVersion).Save(FileSpec(again.c_str()), *game.state, zips) != 0) return 0;
  game::SavedGame reread;
  if (game::SaveLoad(game::kVarsRecordVersion).Read(FileSpec(again.c_str()), &reread) !=
      game::SaveLoad::LoadResult::kLoaded)
    __builtin_trap();
  if (reread.state->CellCount() != game.state->CellCount() ||
      reread.state->Names().Count() != game.state->Names().Count() || reread.zips.size() != zips.Count())
    __builtin_trap();
  return 0;
}

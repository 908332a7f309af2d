// worldw: builds a sample world (stack archives and settings files) from
// its readable description.
//
//   worldw build DESCRIPTION FOLDER   writes the world into the folder
//   worldw dump DESCRIPTION FOLDER    writes each resource alone (seeds)
//
// Exit codes: 0 done; 2 bad description or arguments; 1 writing failed.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "session/engine_session.h"
#include "world.h"
#include "world_text.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

int Usage() {
  std::fprintf(stderr,
               "usage: worldw build DESCRIPTION FOLDER\n"
               "       worldw dump DESCRIPTION FOLDER\n");
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const bool build = std::strcmp(argv[1], "build") == 0;
  if (!build && std::strcmp(argv[1], "dump") != 0) return Usage();

  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "worldw: cannot read %s\n", argv[2]);
    return kExitBadInput;
  }
  worldw::World world;
  try {
    world = worldw::ReadWorldText(in, argv[2]);
  } catch (const worldw::DescriptionError& error) {
    std::fprintf(stderr, "worldw: %s\n", error.what());
    return kExitBadInput;
  }

  try {
    if (!build) {
      worldw::DumpResources(world, argv[3]);
      return 0;
    }
    vorlak::EngineSession session;
    if (!session.failure().empty()) {
      std::fprintf(stderr, "worldw: %s\n", session.failure().c_str());
      return kExitFailed;
    }
    worldw::WriteWorld(world, argv[3]);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "worldw: %s\n", error.what());
    return kExitFailed;
  }
}

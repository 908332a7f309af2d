/*
 * Writes a world's archives and settings files below a folder, or dumps each resource and script
 * as a loose file. WriteWorld first writes each archive in full with every resource's data as
 * built for offset 0. PlaceResources then reopens that archive, finds where each placed resource
 * landed, rebuilds its data for that offset and overwrites it in place before committing. Errors
 * from the archive layer become std::runtime_error prefixed with the archive's path. Settings
 * files are written last, as plain host files.
 */
#include "world.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "archive_writer.h"
#include "arguments.h"
#include "commands.h"

namespace worldw {
namespace {

// Parent folders are made first and an existing file is truncated; a failed write makes the stream
// test false and throws.
void WriteHostFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(text.data(), static_cast<std::streamsize>(text.size())))
    throw std::runtime_error("cannot write " + path.string());
}

// Writes the placed resources of an archive again for where they lie now
// that it is written. Writing the same length over a resource leaves it in
// place.
void PlaceResources(const std::string& path, const WorldArchive& archive) {
  // Returns before opening the archive again when no resource needs placing.
  const auto placed = [](const WorldResource& r) { return static_cast<bool>(r.placed); };
  if (std::none_of(archive.resources.begin(), archive.resources.end(), placed)) return;
  vlk::StagedArchive staged(path, false);
  for (const WorldResource& r : archive.resources) {
    if (!r.placed) continue;
    const std::string what = archive.path + ": " + vlk::TypeText(r.type) + " " + std::to_string(r.id);
    // The resource is looked up in the staged archive by type and id; a zero reference means it is
    // not there.
    const ResRef ref = resFindById(r.type, r.id, staged.get());
    FileHandle* file = nullptr;
    std::uint32_t offset = 0, size = 0;
    if (ref == 0 || resGetFileLocation(ref, &file, &offset, &size) != 0)
      throw std::runtime_error(what + ": not found again (error " + std::to_string(resGetError()) + ")");
    // The data is rebuilt for the offset just found, so a movie-atom file lying at offset 300
    // names its chunks from 300 on.
    const Bytes data = r.placed(offset);
    // Only the same length can be written over the resource, because that keeps it where it lies;
    // a different length would move it and make the offsets it names wrong.
    if (data.size() != size) throw std::runtime_error(what + ": its length depends on its place");
    // Empty data is not written again.
    if (!data.empty() && resWrite(ref, data.data(), size, 0) != 0)
      throw std::runtime_error(what + ": cannot write (error " + std::to_string(resGetError()) + ")");
  }
  // Reached only when every placed resource was rewritten; a throw inside the loop skips this
  // commit.
  staged.Commit(false);
}

}  // namespace

void WriteWorld(const World& world, const std::string& folder) {
  const std::filesystem::path root(folder);
  // Listed folders (the discs') are made even if nothing is written into them.
  for (const std::string& made : world.folders) std::filesystem::create_directories(root / made);
  for (const WorldArchive& archive : world.archives) {
    const std::filesystem::path path = root / archive.path;
    std::filesystem::create_directories(path.parent_path());
    std::vector<vlk::ResourceData> resources;
    for (const WorldResource& r : archive.resources) resources.push_back({r.type, r.id, r.name, r.data, 0});
    try {
      vlk::WriteArchive(path.string(), resources);
      // Placing needs the archive already written, since only then do the resources have offsets.
      PlaceResources(path.string(), archive);
    } catch (const vlk::BadInput& bad) {
      throw std::runtime_error(archive.path + ": " + bad.message);
    } catch (const vlk::EngineFailure& failure) {
      throw std::runtime_error(archive.path + ": " + failure.message + " (error " + std::to_string(failure.code) + ")");
    }
  }
  for (const SettingsFile& file : world.settings) WriteHostFile(root / file.fileName, SettingsText(file));
}

void DumpResources(const World& world, const std::string& folder) {
  for (const WorldArchive& archive : world.archives) {
    // The archive's file name without folder or extension, so "data/s.vlk" gives names such as
    // "s_<type>_100.bin".
    const std::string stem = std::filesystem::path(archive.path).stem().string();
    for (const WorldResource& r : archive.resources) {
      const std::string name = stem + "_" + vlk::TypeText(r.type) + "_" + std::to_string(r.id) + ".bin";
      WriteHostFile(std::filesystem::path(folder) / name, std::string(r.data.begin(), r.data.end()));
    }
  }
  // Scripts are numbered by their position in world.scripts, which is the order they were read.
  for (std::size_t i = 0; i < world.scripts.size(); ++i) {
    const Bytes& script = world.scripts[i];
    WriteHostFile(std::filesystem::path(folder) / ("script_" + std::to_string(i) + ".bin"),
                  std::string(script.begin(), script.end()));
  }
}

}  // namespace worldw

// A sample world as files: resource archives (each a list of resources) and
// settings files, all relative to the world's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "card_picture.h"
#include "res/res.h"
#include "settings_file.h"
#include "word_writer.h"
#include "world_movie.h"

namespace worldw {

struct WorldResource {
  ResType type = 0;
  std::uint16_t id = 0;
  std::string name;
  Bytes data;
  // For data that names places in the archive file it lies in (a movie-atom
  // file's chunk offsets): the data for a resource starting at that offset,
  // the same length wherever it lies. `data` is the data at offset 0.
  std::function<Bytes(std::uint32_t offset)> placed = {};
};

struct WorldArchive {
  std::string path;  // relative, with "/" separators
  std::vector<WorldResource> resources;
};

// A picture as drawn, before its coding: what the game must show for it.
struct WorldPicture {
  std::string archive;  // as in WorldArchive::path
  std::uint16_t id = 0;
  Picture16 picture;
};

// A movie as described, before the movie writer wrote it.
struct WorldMovie {
  std::string archive;  // as in WorldArchive::path
  std::uint16_t id = 0;
  MovieSpec movie;
};

struct World {
  std::vector<WorldArchive> archives;
  std::vector<WorldPicture> pictures;
  std::vector<WorldMovie> movies;
  std::vector<SettingsFile> settings;
  // Folders made even when nothing is written into them (the discs').
  std::vector<std::string> folders;
  // Every script of every card and hotspot alone, in the command-list
  // encoding (dumped as fuzz seeds; the archives hold them in their records).
  std::vector<Bytes> scripts;
};

// Writes every archive (through the engine's resource manager) and every
// settings file below the folder, making folders as needed. Placed
// resources are written again where they came to lie. The engine's
// managers must be running. Throws std::runtime_error on failure.
void WriteWorld(const World& world, const std::string& folder);

// Writes each resource's data alone as "<archive>_<TYPE>_<id>.bin" and each
// script as "script_<n>.bin" into the folder (seed corpora for the readers'
// fuzz targets).
void DumpResources(const World& world, const std::string& folder);

}  // namespace worldw

// What the contents object keeps: the disc volumes it has seen and the
// archive sets it has opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/file.h"
#include "res/res.h"

namespace game {

// One disc volume seen in a drive, kept from its first sighting until it is
// ejected or its drive shows another medium.
struct ContentsDisc {
  FileVolume* volume = nullptr;
  std::int32_t drive = 0;
  std::string label;
  // [label] Disc of the contents file; 0 for a volume that is no game disc.
  std::int16_t discNumber = 0;
  // osGetTime when it was tracked or last found in use.
  std::uint32_t lastUse = 0;
  // Open sets whose files lie on it.
  std::int16_t useCount = 0;
};

// One open archive set. Its archives close, and its disc counts one use
// less, when it goes.
class ContentsSet {
 public:
  // name: the text the set was opened with, matched by identity on close.
  ContentsSet(const char* name, ContentsDisc* disc);
  ~ContentsSet();
  ContentsSet(const ContentsSet&) = delete;
  ContentsSet& operator=(const ContentsSet&) = delete;

  // Opens the archive read-only; false (nothing kept) when it does not open.
  bool AddArchive(const FileSpec& file);

  // The set opened with this very text (not merely one spelled the same).
  bool IsNamed(const char* name) const;
  const std::string& Name() const { return nameText_; }
  ContentsDisc* Disc() const { return disc_; }
  const std::vector<ResArchive>& Archives() const { return archives_; }
  const std::vector<FileSpec>& Folders() const { return folders_; }

 private:
  const char* nameKey_;
  std::string nameText_;
  ContentsDisc* disc_;
  std::vector<ResArchive> archives_;
  std::vector<FileSpec> folders_;
};

}  // namespace game

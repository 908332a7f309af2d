// Writes a whole resource archive through the engine's resource manager:
// the writer behind "vlk add", for tools that make many resources at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/res.h"

namespace vlk {

struct ResourceData {
  ResType type = 0;
  std::uint16_t id = 0;
  std::string name;  // "" for none; at most 31 characters
  std::vector<std::uint8_t> data;
  std::uint8_t flags = 0;
};

// Changes to an archive made on a copy beside it, open as the current
// archive: Commit puts the copy in the archive's place in one step. Until
// then, and whenever anything fails, the archive stays exactly as it was.
class StagedArchive {
 public:
  // A copy of the archive at the Linux path, or, when `fresh`, a new empty
  // archive that will take its place (whether one is there or not). Throws
  // EngineFailure when the copy cannot be made or opened.
  StagedArchive(const std::string& path, bool fresh);
  ~StagedArchive();
  StagedArchive(const StagedArchive&) = delete;
  StagedArchive& operator=(const StagedArchive&) = delete;

  ResArchive get() const { return archive_; }
  // Closes the copy (compacting it when asked) and puts it in the
  // archive's place. Throws EngineFailure when that fails.
  void Commit(bool compact);

 private:
  std::string path_;
  std::string staging_;
  ResArchive archive_ = 0;
  ResArchive previous_ = 0;
};

// Replaces the file at the Linux path with a new archive holding the
// resources; a failure leaves what was there. Throws BadInput for a bad
// path or resource, EngineFailure when the engine refuses.
void WriteArchive(const std::string& path, const std::vector<ResourceData>& resources);

}  // namespace vlk

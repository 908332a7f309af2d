#include "contents/archive_sets.h"

namespace game {
namespace {
ArchiveSetOpener* gOpener = nullptr;
}  // namespace

ArchiveSetOpener* SetArchiveSetOpener(ArchiveSetOpener* opener) {
  ArchiveSetOpener* previous = gOpener;
  gOpener = opener;
  return previous;
}

std::int16_t OpenArchiveSet(const char* name) { return gOpener != nullptr ? gOpener->OpenSet(name) : kNoContents; }

std::int16_t CloseArchiveSet(const char* name) { return gOpener != nullptr ? gOpener->CloseSet(name) : kNoContents; }

}  // namespace game

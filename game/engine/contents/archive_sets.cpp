/*
 * Forwards each call to the one contents object that AContents::Get returns, or answers the
 * fallback of archive_sets.h when there is none, so callers need no check of their own.
 */
#include "contents/archive_sets.h"

#include "contents/contents.h"

namespace game {

std::int16_t OpenArchiveSet(const char* name) {
  AContents* contents = AContents::Get();
  return contents != nullptr ? contents->OpenSet(name) : kNoContents;
}

std::int16_t CloseArchiveSet(const char* name) {
  AContents* contents = AContents::Get();
  return contents != nullptr ? contents->CloseSet(name) : kNoContents;
}

FileSpec FindContentsFile(const char* name) {
  AContents* contents = AContents::Get();
  return contents != nullptr ? contents->FindFile(name) : FileSpec();
}

std::int16_t CheckContentsMedia() {
  AContents* contents = AContents::Get();
  return contents != nullptr ? contents->CheckDiscs() : 1;
}

std::int16_t IsDiscMounted(std::int16_t disc) {
  AContents* contents = AContents::Get();
  return contents != nullptr ? contents->IsDiscMounted(disc) : 0;
}

// Without a contents object the two drive calls do nothing.
void RescanDiscs() {
  if (AContents* contents = AContents::Get()) contents->RescanDrives();
}

void ResetContentsDrives() {
  if (AContents* contents = AContents::Get()) contents->ResetDrives();
}

}  // namespace game

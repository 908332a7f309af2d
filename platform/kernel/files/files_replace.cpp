// Moving a file over an existing one in a single step, for writers that build
// the new contents beside a file and then put them in its place: at every
// moment the name holds either the whole old file or the whole new one.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_copy.h"
#include "kernel/files/file_sharing.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/overlay_removals.h"

using platform::kernel::FailWith;
using platform::kernel::FailWithErrno;
using platform::kernel::HostLocation;

namespace {

bool IsRegularFile(const HostLocation& location, struct stat& info) {
  return !location.isRoot && stat(location.ReadPath().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A copy replaces the target in one step: it is made beside the target
// first, so the replacing step stays a rename.
bool ReplaceWithCopy(const std::string& from, const std::string& to) {
  const std::string staging = to + ".~moving";
  unlink(staging.c_str());
  if (!platform::kernel::CopyHostFile(from, staging)) return false;
  if (rename(staging.c_str(), to.c_str()) != 0) {
    const int error = errno;
    unlink(staging.c_str());
    errno = error;
    return false;
  }
  return true;
}

// rename(2) replaces in one step on one file system; across file systems a
// copy does, and the source goes after.
bool ReplaceHostFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV || !ReplaceWithCopy(from, to)) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) return MoveFileA(existingFileName, newFileName);
  const std::optional<HostLocation> source = platform::kernel::LocatePath(existingFileName);
  const std::optional<HostLocation> target = platform::kernel::LocatePath(newFileName);
  if (!source || !target) return FALSE;
  if (!source->Exists()) return FailWith(source->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  // Nothing to replace, or the same file under another case: a plain move.
  if (!target->Exists() || target->ReadPath() == source->ReadPath()) return MoveFileA(existingFileName, newFileName);

  struct stat sourceInfo {};
  struct stat targetInfo {};
  if (!IsRegularFile(*source, sourceInfo) || !IsRegularFile(*target, targetInfo)) {
    return FailWith(ERROR_ACCESS_DENIED);
  }
  if ((targetInfo.st_mode & S_IWUSR) == 0) return FailWith(ERROR_ACCESS_DENIED);
  if (!platform::kernel::PrepareChange(*source) || !platform::kernel::PrepareChange(*target)) return FALSE;
  const auto shareIdentity = [](const HostLocation& location, const struct stat& info) {
    return platform::kernel::ShareIdentityOf(location).value_or(platform::kernel::FileIdentity{info.st_dev, info.st_ino});
  };
  if (!platform::kernel::AllowsDelete(shareIdentity(*source, sourceInfo)) ||
      !platform::kernel::AllowsDelete(shareIdentity(*target, targetInfo))) {
    return FailWith(ERROR_SHARING_VIOLATION);
  }
  // A target only in the program's folder is replaced in the overlay, whose
  // copy hides the original from then on. A source of the program's folder
  // is copied there: the folder keeps its own file, which the overlay hides.
  const bool keepOriginal = source->Overlaid() && source->inOriginal;
  const bool moved = keepOriginal && !source->inOverlay ? ReplaceWithCopy(source->ReadPath(), target->WritePath())
                                                        : ReplaceHostFile(source->ReadPath(), target->WritePath());
  if (!moved) return FailWithErrno();
  if (keepOriginal && !platform::kernel::NoteRemovedOriginal(platform::kernel::CurrentOverlay(), source->originalPath))
    return FailWithErrno();
  return TRUE;
}

/*
 * Stages archive changes in a sibling file named after the path plus ".new". The constructor
 * creates or copies that file, opens it and makes it the engine's current archive, and remembers
 * the archive it displaced. Commit restores the previous current archive, closes the copy, checks
 * the close result and renames the copy over the original. The destructor acts only while archive_
 * is still set: it restores the previous archive, closes the copy and deletes it. WriteArchive
 * checks every name first, then adds, writes and flags each resource in a fresh copy, and commits
 * with compaction.
 */
#include "archive_writer.h"

#include <filesystem>

#include "arguments.h"
#include "commands.h"

namespace vlk {
namespace {

// The error_code overload keeps failures from throwing, so removing a file that is not there is no
// error.
void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

StagedArchive::StagedArchive(const std::string& path, bool fresh) : path_(path), staging_(path + ".new") {
  // Left by a run that was stopped: it never replaced anything.
  RemoveQuietly(staging_);
  if (fresh) {
    if (resCreateArchive(ArchiveSpec(staging_)) != 0) throw EngineFailure{"cannot create archive " + path, resGetError()};
  } else {
    std::error_code error;
    // Without copy options, copy_file fails when the target exists, which is why any stale copy is
    // removed first.
    std::filesystem::copy_file(path, staging_, error);
    if (error) {
      RemoveQuietly(staging_);
      // Only a missing source becomes not-found; every other copy failure is reported as access
      // denied.
      const bool missing = !std::filesystem::exists(path);
      throw EngineFailure{"cannot open archive " + path, missing ? kFileErrNotFound : kFileErrAccessDenied};
    }
  }
  archive_ = resOpenArchive(ArchiveSpec(staging_), 0);
  if (archive_ == 0) {
    // Read before the cleanup, so the code thrown is the one from the failed open.
    const ResErr error = resGetError();
    RemoveQuietly(staging_);
    throw EngineFailure{"cannot open archive " + path, error};
  }
  // Engine calls that name no archive, such as resAdd, act on this copy until Commit or the
  // destructor restores previous_.
  previous_ = resSetCurrentArchive(archive_);
}

StagedArchive::~StagedArchive() {
  // A committed archive has nothing left to close or delete.
  if (archive_ == 0) return;
  resSetCurrentArchive(previous_);
  resCloseArchive(archive_, 0, 1);
  RemoveQuietly(staging_);
}

void StagedArchive::Commit(bool compact) {
  resSetCurrentArchive(previous_);
  const ResErr closeError = resCloseArchive(archive_, compact ? 1 : 0, 0);
  if (closeError != 0) throw EngineFailure{"could not write archive " + path_, closeError};
  // Cleared before the rename, so the destructor does not close the archive again even when the
  // rename throws.
  archive_ = 0;
  std::error_code error;
  std::filesystem::rename(staging_, path_, error);
  if (error) {
    RemoveQuietly(staging_);
    throw EngineFailure{"could not replace archive " + path_, kFileErrAccessDenied};
  }
}

void WriteArchive(const std::string& path, const std::vector<ResourceData>& resources) {
  // Checked before anything is made: nothing is left half-written for it.
  for (const ResourceData& resource : resources) {
    if (resource.name.size() > 31)
      throw BadInput{TypeText(resource.type) + " " + std::to_string(resource.id) + ": a name has at most 31 characters"};
  }
  StagedArchive archive(path, true);
  for (const ResourceData& resource : resources) {
    const std::string what = TypeText(resource.type) + " " + std::to_string(resource.id);
    // An empty name is passed as nullptr, so the resource gets no name.
    const ResRef ref = resAdd(resource.type, resource.id, resource.name.empty() ? nullptr : resource.name.c_str());
    if (ref == 0) throw EngineFailure{"cannot add " + what, resGetError()};
    // Empty data skips resWrite altogether.
    if (!resource.data.empty() &&
        resWrite(ref, resource.data.data(), static_cast<std::uint32_t>(resource.data.size()), 0) != 0)
      throw EngineFailure{"cannot write " + what, resGetError()};
    if (resource.flags != 0 && resSetFlags(ref, resource.flags) != 0)
      throw EngineFailure{"cannot set the flags of " + what, resGetError()};
  }
  // Any exception above leaves the staging file to the destructor, and the original is untouched.
  archive.Commit(true);
}

}  // namespace vlk

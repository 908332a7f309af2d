/*
 * Applies and undoes a change to the movie library's settings across game runs, keeping its state
 * in the player's file. Fix reads Status: unless it is Deactivated, Fix either saves the Optimize
 * value and blanks it, or, when an earlier run left Completed, puts the saved value back and
 * writes Deactivated. Restore undoes a Completed fix-up and writes Not Completed. Both end by
 * renaming the component file, whatever happened before.
 */
#include "moviefix/movie_settings_fixup.h"

#include <strings.h>

#include <vector>

#include "win/kernel.h"

namespace game {
namespace {

constexpr char kRecordSection[] = "CVW INI Info";
constexpr char kStatusKey[] = "Status";
constexpr char kSavedValueKey[] = "SavedValue";
constexpr char kVideoSection[] = "Video 32";
constexpr char kOptimizeKey[] = "Optimize";
constexpr char kCompleted[] = "Completed";
constexpr char kNotCompleted[] = "Not Completed";
constexpr char kDeactivated[] = "Deactivated";
constexpr char kHardware[] = "Hardware";
constexpr char kBlank[] = " ";

bool Is(const tString& text, const char* word) { return strcasecmp(text.GetText(), word) == 0; }

}  // namespace

FileSpec WindowsDirectory() {
  char path[MAX_PATH + 1] = "";
  const UINT length = GetWindowsDirectoryA(path, sizeof path);
  // A length of 0 is a failure, and one at or above the buffer size means the path did not fit;
  // both give an empty spec.
  if (length == 0 || length >= sizeof path) return FileSpec();
  return FileSpec(path);
}

bool BackupMovieSettings(const FileSpec& settings, const FileSpec& backup) {
  ScopedFile out(fileOpen(backup, kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate));
  ScopedFile in(fileOpen(settings, kFileModeRead | kFileModeShareRead));
  if (out.get() == nullptr || in.get() == nullptr) return false;
  const std::int32_t size = fileGetSize(in.get());
  if (size < 0) return false;
  // The file is copied in one block of its size; an empty file skips the read and write, leaving
  // an empty backup.
  std::vector<char> block(static_cast<std::size_t>(size));
  std::uint32_t length = static_cast<std::uint32_t>(size);
  if (size > 0 && fileRead(in.get(), block.data(), &length) != 0) return false;
  // length is reset to the full size before the write, since the read takes it by pointer and may
  // change it.
  length = static_cast<std::uint32_t>(size);
  if (size > 0 && fileWrite(out.get(), block.data(), &length) != 0) return false;
  // The close result is checked, so a failed close counts as a failed backup.
  return out.Close() == 0;
}

void RenameComponentFile(const FileSpec& folder, const char* oldName, const char* newName) {
  const FileSpec file(folder, oldName);
  // The file must exist (fileCheckPath 0); the rename's result is dropped.
  if (!file.IsEmpty() && fileCheckPath(file) == 0) fileRename(file, newName);
}

MovieSettingsFixUp::MovieSettingsFixUp(const AIniFile& userFile, const FileSpec& windowsFolder,
                                       const FileSpec& programFolder)
    : userFile_(userFile), windowsFolder_(windowsFolder), programFolder_(programFolder) {}

FileSpec MovieSettingsFixUp::SettingsPath() const {
  if (windowsFolder_.IsEmpty()) return FileSpec();
  return FileSpec(windowsFolder_, kMovieSettingsFile);
}

void MovieSettingsFixUp::Fix(bool backupAllowed) {
  tString status;
  const ConfigErr statusRead = userFile_.ReadString(kRecordSection, kStatusKey, &status);
  const FileSpec settingsPath = SettingsPath();
  AIniFile settings;
  // A missing Status counts as unset, so a first run goes on; any other read error, Deactivated,
  // an unnamed path or an unopenable settings file skips straight to the rename.
  if ((statusRead == 0 || statusRead == kConfigErrNoEntry) && !Is(status, kDeactivated) && !settingsPath.IsEmpty() &&
      settings.SetPath(settingsPath) == 0) {
    if (!Is(status, kCompleted)) {
      tString optimize;
      // Only a non-empty Optimize other than Hardware, in any case, is changed; a missing key or
      // empty value leaves the file alone.
      if (settings.ReadString(kVideoSection, kOptimizeKey, &optimize) == 0 && optimize.GetLength() != 0 &&
          !Is(optimize, kHardware)) {
        // The backup's result is ignored; the fix-up goes on without it.
        if (backupAllowed) BackupMovieSettings(settingsPath, FileSpec(windowsFolder_, kMovieSettingsBackup));
        // The record says the fix-up is in force only once it is.
        if (userFile_.WriteString(kRecordSection, kSavedValueKey, optimize) == 0 &&
            settings.WriteString(kVideoSection, kOptimizeKey, kBlank) == 0)
          userFile_.WriteString(kRecordSection, kStatusKey, kCompleted);
      }
    } else {
      // Completed at start means the last run never ran Restore: Deactivated is written first,
      // then the saved value goes back.
      userFile_.WriteString(kRecordSection, kStatusKey, kDeactivated);
      settings.WriteString(kVideoSection, kOptimizeKey, userFile_.GetString(kRecordSection, kSavedValueKey));
    }
  }
  RenameComponentFile(programFolder_, kIdleComponentName, kRunningComponentName);
}

void MovieSettingsFixUp::Restore() {
  tString status;
  const FileSpec settingsPath = SettingsPath();
  AIniFile settings;
  if (userFile_.ReadString(kRecordSection, kStatusKey, &status) == 0 && Is(status, kCompleted) &&
      !settingsPath.IsEmpty() && settings.SetPath(settingsPath) == 0) {
    // Not Completed is written only when the value went back, so a failed write leaves Completed
    // for the next start to repair.
    const tString saved = userFile_.GetString(kRecordSection, kSavedValueKey);
    if (settings.WriteString(kVideoSection, kOptimizeKey, saved) == 0)
      userFile_.WriteString(kRecordSection, kStatusKey, kNotCompleted);
  }
  // The rename back runs even when the settings were never touched.
  RenameComponentFile(programFolder_, kRunningComponentName, kIdleComponentName);
}

}  // namespace game

#include "cluster/auto_save.h"

#include "cluster/save_load.h"
#include "file/file.h"
#include "report/game_report.h"

namespace game {
namespace {

constexpr char kSavePlace[] = "SaveAutomatically";

}  // namespace

int SaveAutomatically() {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) {
    ReportError(kSavePlace, 0, "the automatic save has no place to go");
    return 1;
  }
  SaveLoad save;
  if (save.Save(file, 0) == SaveLoad::kSaved) return 0;
  // The earlier save is as it was: Save replaces it only with a whole one.
  ReportError(kSavePlace, save.GetStatus(), "the automatic save failed");
  return 1;
}

int LoadAutomaticSave() {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) return 1;
  return SaveLoad().Load(file);
}

}  // namespace game

#include "cluster/auto_save.h"

#include "cluster/save_load.h"
#include "file/file.h"
#include "report/game_report.h"

namespace game {
namespace {

constexpr char kSavePlace[] = "SaveAutomatically";

}  // namespace

int SaveAutomatically(EarlierSave earlier) {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) {
    ReportError(kSavePlace, 0, "the automatic save has no place to go");
    return 1;
  }
  SaveLoad save;
  if (save.Save(file, 0) == SaveLoad::kSaved) return 0;
  ReportError(kSavePlace, save.GetStatus(), "the automatic save failed");
  // The save left from an earlier card is not this game: "undo" must find
  // nothing rather than take it for the game as it stood.
  if (earlier == EarlierSave::kRemovedOnFailure) fileDelete(file);
  return 1;
}

int LoadAutomaticSave() {
  const FileSpec file(kAutoSaveName);
  if (file.IsEmpty()) return 1;
  return SaveLoad().Load(file);
}

}  // namespace game

/*
 * Saves the variables and the controller's zip list through SaveLoad to the fixed automatic-save
 * file, stamped with the program version parsed from the game strings.
 */
#include "autosave.h"

#include "cluster/main_controller.h"
#include "cluster/save_load.h"
#include "file/file.h"
#include "report/game_report.h"
#include "settings/game_strings.h"

namespace game {

bool SaveAutomatically(const AStateMgr& variables) {
  AMainController* controller = AMainController::Get();
  const FileSpec file(kAutoSaveFileName);
  // Both checks come before SaveLoad is built, since the controller supplies the zip list.
  if (controller == nullptr || file.IsEmpty()) {
    ReportError("VelmorStack::LoadCard", 0, "the automatic save has no place to go");
    return false;
  }
  SaveLoad save(ParseProgramVersion(GetGameString("GeneralStrings", "Version").GetText()));
  if (save.Save(file, variables, controller->GetZipList()) == 0) return true;
  ReportError("VelmorStack::LoadCard", save.GetStatus(), "the automatic save failed");
  fileDelete(file);
  return false;
}

}  // namespace game

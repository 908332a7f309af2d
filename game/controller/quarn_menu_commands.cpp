// The menu commands, the menu's state at a new game and after a loaded one.
#include "app/application.h"
#include "card/card.h"
#include "cluster/cluster.h"
#include "cluster/credits.h"
#include "cluster/game_file_dialog.h"
#include "cluster/inventory.h"
#include "cluster/save_load.h"
#include "cluster/saved_game_prompts.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "parser/command_parser.h"
#include "quarn_controller.h"
#include "script/commands.h"
#include "settings/game_strings.h"
#include "sound/sound_manager.h"
#include "stack/stack.h"
#include "stack_table.h"
#include "utilities/game_message_box.h"
#include "win/user.h"

namespace game {
namespace {

// Names of state variables that mirror the menu's choices; they live with the game's state, so
// DoAfterLoadGame can set the checks again from a loaded game.
constexpr char kTransitionsEnabled[] = "transitionsEnabled";
// Holds the chosen menu command id itself (5000 to 5003), not a speed.
constexpr char kTransitionMode[] = "transitionMode";
constexpr char kWaterEnabled[] = "waterEnabled";
constexpr char kAmbients[] = "VelmorAmbients";
constexpr char kZip[] = "aZip";
// Set to 1 while the setup screens run; StartSetupScreens does nothing while it is 1.
constexpr char kDoingSetup[] = "DoingSetupScreens";
// Where the setup screens are: a card of the starter stack.
constexpr std::int32_t kSetupCardId = 3042;


}  // namespace

// Without a menu bar, nothing is reset: neither the display nor the variables.
void QuarnController::InitMenuState() {
  const TApplication* application = TApplication::Get();
  if (application == nullptr || application->GetMenuBar() == nullptr) return;
  ACluster* cluster = GetCluster();
  ADisplay* display = cluster != nullptr ? cluster->GetDisplay() : nullptr;
  if (display != nullptr) display->SetTransitionsEnabled(1);
  SetVariable(kTransitionsEnabled, 1);
  // Of the four transition items, only speed 0 ends up checked.
  for (std::int16_t id : {kMenuTransitionsOff, kMenuTransitionsSpeed1, kMenuTransitionsSpeed2}) CheckItem(id, false);
  CheckItem(kMenuTransitionsSpeed0, true);
  if (display != nullptr) display->SetTransitionSpeed(0);
  SetVariable(kTransitionMode, kMenuTransitionsSpeed0);
  CheckItem(kMenuWater, true);
  if (display != nullptr) display->SetWaterEnabled(1);
  SetVariable(kWaterEnabled, 1);
  CheckItem(kMenuAmbients, true);
  SetVariable(kAmbients, 1);
  SetAmbientsHeard(true);
  CheckItem(kMenuZip, false);
  SetVariable(kZip, 0);
  // Checked means the fixed 640 by 480, the opposite of fKeepUserRes.
  CheckItem(kMenuScreenSize, !userFile_.GetBool("ScreenInfo", "fKeepUserRes"));
}

void QuarnController::DoAfterLoadGame() {
  ACluster* cluster = GetCluster();
  ADisplay* display = cluster != nullptr ? cluster->GetDisplay() : nullptr;
  // -1 stands for a variable the loaded game does not set; that setting is then left as it is.
  if (const std::int32_t mode = GetVariable(kTransitionMode, -1); mode != -1) {
    // All four transition items are cleared before the stored one is checked.
    for (std::int16_t id = kMenuTransitionsOff; id <= kMenuTransitionsSpeed2; ++id) CheckItem(id, false);
    CheckItem(static_cast<std::int16_t>(mode), true);
    if (display != nullptr) {
      // For example, 5001 gives speed 0, 5002 gives 1 and 5003 gives 2; 5000 sets speed 2 but
      // turns transitions off.
      display->SetTransitionSpeed(mode == kMenuTransitionsSpeed0 ? 0 : mode == kMenuTransitionsSpeed1 ? 1 : 2);
      display->SetTransitionsEnabled(mode != kMenuTransitionsOff ? 1 : 0);
    }
  }
  if (const std::int32_t water = GetVariable(kWaterEnabled, -1); water != -1) {
    if (display != nullptr) display->SetWaterEnabled(static_cast<std::int16_t>(water));
    CheckItem(kMenuWater, water != 0);
  }
  if (const std::int32_t ambients = GetVariable(kAmbients, -1); ambients != -1) {
    CheckItem(kMenuAmbients, ambients != 0);
    SetAmbientsHeard(ambients != 0);
  }
  // Only the check is set here; the card's zip mode is not applied.
  if (const std::int32_t zip = GetVariable(kZip, -1); zip != -1) CheckItem(kMenuZip, zip != 0);
}

void QuarnController::SetAmbientsHeard(bool heard) {
  ACluster* cluster = GetCluster();
  ASoundManager* sounds = cluster != nullptr ? cluster->GetSounds().GetManager() : nullptr;
  // The manager nests suspensions: the menu's choice holds at most one, so
  // that choosing "on" always undoes it, however often "off" was chosen
  // or loaded.
  if (sounds == nullptr || heard != ambientsSuspended_) return;
  if (heard) sounds->Resume();
  else sounds->Suspend();
  ambientsSuspended_ = !heard;
}

void QuarnController::StartSetupScreens() {
  // A second request while the setup screens run does nothing.
  if (GetVariable(kDoingSetup, 0) == 1) return;
  ACluster* cluster = GetCluster();
  if (cluster == nullptr) return;
  SetVariable(kDoingSetup, 1);
  // The strip stays out of the setup screens; the starting stack's setup
  // cards switch it on again when they end.
  if (AInventory* inventory = cluster->GetItemInventory()) inventory->SetActive(0);
  // The current stack and card are kept so the setup cards can return there; the card index is
  // turned into its ID first.
  SetVariable("setupReturnStackID", GetVariable("CurrentStackID", 0));
  const AStack* stack = cluster->GetStack();
  SetVariable("setupReturnCardID", stack != nullptr ? stack->RemapIndexToID(GetVariable("CurrentCardID", 0)) : 0);
  PostCommand(GoStackCommand::ByNumber(kStarterStackNumber, kSetupCardId));
}

void QuarnController::OpenChosenGame() {
  ACluster* cluster = GetCluster();
  // Refused while the parser has commands pending, and when the player cancels the offer to save.
  if (cluster == nullptr || cluster->Parser().GetPendingCount() != 0) return;
  if (IsGameChanged() != 0 && SaveChangesIfNeeded(1) == kSaveCancelled) return;
  GameFileDialog dialog;
  if (!dialog.ChooseOpen()) return;
  CursorWait();
  const FileSpec file = dialog.GetPath();
  // An empty path counts as a failed load; gameFile_ then keeps the running game's file.
  if (file.IsEmpty() || LoadWithoutDiscPrompts(file) != 0) {
    // The game the player was playing goes on.
    ShowMessage("FileStrings", "LoadFailPrompt", MB_OK | MB_ICONERROR);
    return;
  }
  gameFile_ = file;
  // Queued after the load so the game counts as unchanged once its card's scripts have run.
  PostCommand(std::make_unique<CleanGameCommand>());
}

void QuarnController::SaveGame() {
  // With no file yet, Save behaves as Save As.
  if (!gameFile_) {
    SaveGameAs();
    return;
  }
  CursorWait();
  SaveLoad saver;
  saver.Save(*gameFile_, 0);
  // On a failed save the status is reported and the game stays changed.
  if (saver.GetStatus() != SaveLoad::kStatusNone) ReportSaveError(saver.GetStatus());
  else SetGameChanged(0);
}

void QuarnController::SaveGameAs() {
  GameFileDialog dialog;
  if (!dialog.ChooseSave()) return;
  CursorWait();
  const FileSpec file = dialog.GetPath();
  SaveLoad saver;
  // An empty path is treated as a failed save without calling Save.
  const int result = file.IsEmpty() ? static_cast<int>(SaveLoad::kSaveFailed) : saver.Save(file, 1);
  if (result == SaveLoad::kSaved) {
    gameFile_ = file;
    SetGameChanged(0);
  } else if (result == SaveLoad::kSaveFailed) {
    // When the saver reports no status of its own, a write failure is reported instead.
    ReportSaveError(saver.GetStatus() != SaveLoad::kStatusNone ? saver.GetStatus() : SaveLoad::kStatusWriteFailed);
  }
  // Declined to replace: nothing was saved and the game stays changed.
}

std::int16_t QuarnController::OfferToSaveChanges(std::int16_t ask) {
  // Passes the game's file, or null when it has none, to the shared prompt.
  return game::OfferToSaveChanges(GetGameFile(), ask);
}

std::int16_t QuarnController::DoMenuCommand(std::int16_t command) {
  ACluster* cluster = GetCluster();
  ADisplay* display = cluster != nullptr ? cluster->GetDisplay() : nullptr;
  switch (command) {
    case kMenuAbout:
      ShowMessage("GeneralStrings", "AppCopyright", MB_OK);
      return 0;
    case kMenuQuit:
      Quit();
      return 0;
    case kMenuOpen:
      OpenChosenGame();
      return 0;
    case kMenuSave:
      SaveGame();
      return 0;
    case kMenuSaveAs:
      SaveGameAs();
      return 0;
    case kMenuNewGame:
      // A cancelled offer keeps the running game; otherwise the file is forgotten, so the next
      // Save asks for a name.
      if (IsGameChanged() != 0 && SaveChangesIfNeeded(1) == kSaveCancelled) return 0;
      gameFile_.reset();
      NewGame();
      return 0;
    case kMenuTransitionsOff:
    case kMenuTransitionsSpeed0:
    case kMenuTransitionsSpeed1:
    case kMenuTransitionsSpeed2: {
      if (display != nullptr) {
        // Unchecks the item the display currently reflects: enabled at speed 1 unchecks 5002,
        // disabled unchecks 5000.
        CheckItem(display->GetTransitionsEnabled() != 0
                      ? static_cast<std::int16_t>(kMenuTransitionsSpeed0 + display->GetTransitionSpeed())
                      : static_cast<std::int16_t>(kMenuTransitionsOff),
                  false);
        if (command == kMenuTransitionsOff) {
          display->SetTransitionsEnabled(0);
        } else {
          // The speed is the offset from 5001: 5003 gives speed 2.
          display->SetTransitionSpeed(static_cast<std::int16_t>(command - kMenuTransitionsSpeed0));
          display->SetTransitionsEnabled(1);
        }
      }
      // The item is checked and the variable set even without a display.
      CheckItem(command, true);
      SetVariable(kTransitionMode, command);
      return 0;
    }
    case kMenuWater: {
      // Toggles the display's water; without a display, water always becomes 1.
      const std::int16_t water = display != nullptr && display->IsWaterEnabled() != 0 ? 0 : 1;
      if (display != nullptr) display->SetWaterEnabled(water);
      CheckItem(kMenuWater, water != 0);
      SetVariable(kWaterEnabled, water);
      return 0;
    }
    case kMenuScreenSize: {
      // Only flips the flag in the user file, updates the check and tells the player; the screen
      // size itself is set at construction.
      const bool keep = !userFile_.GetBool("ScreenInfo", "fKeepUserRes");
      userFile_.WriteString("ScreenInfo", "fKeepUserRes", keep ? "true" : "false");
      CheckItem(kMenuScreenSize, !keep);
      ShowMessage("GeneralStrings", keep ? "UserRes" : "640x480", MB_OK);
      return 0;
    }
    case kMenuZip: {
      // An unset variable counts as 0, so the first toggle turns zip on; the current card applies
      // the new mode at once.
      const std::int32_t zip = GetVariable(kZip, 0) != 0 ? 0 : 1;
      SetVariable(kZip, zip);
      CheckItem(kMenuZip, zip != 0);
      AStack* stack = cluster != nullptr ? cluster->GetStack() : nullptr;
      if (ACard* card = stack != nullptr ? stack->GetCard() : nullptr) card->ApplyZipMode();
      return 0;
    }
    case kMenuAmbients: {
      // An unset variable counts as 0, so the first toggle turns the ambient sounds on.
      const std::int32_t ambients = GetVariable(kAmbients, 0) != 0 ? 0 : 1;
      SetVariable(kAmbients, ambients);
      SetAmbientsHeard(ambients != 0);
      CheckItem(kMenuAmbients, ambients != 0);
      return 0;
    }
    case kMenuSetupScreens:
      StartSetupScreens();
      return 0;
    case kMenuCredits:
      // The credits run as a command on the parser, like the other posted commands.
      PostCommand(std::make_unique<CreditsIdleCommand>());
      return 0;
    default:
      // 1 tells HandleMessage to pass the message to the base controller.
      return 1;
  }
}

}  // namespace game

// New games, the start-up game and the game's variables the controller
// keeps.
#include "app/application.h"
#include "app/event_codes.h"
#include "cluster/cluster.h"
#include "cluster/save_load.h"
#include "cursors/cursor_manager.h"
#include "messages/message_queue.h"
#include "os/os.h"
#include "parser/command_parser.h"
#include "quarn_controller.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "settings/game_strings.h"
#include "stack/stack.h"
#include "stack_table.h"
#include "startup_game_path.h"
#include "state/state_mgr.h"
#include "utilities/game_message_box.h"
#include "win/user.h"

namespace game {

void QuarnController::PostCommand(std::unique_ptr<ACommand> command) {
  if (ACluster* cluster = GetCluster()) cluster->Parser().Run(ACommandList(std::move(command)), true);
}

void QuarnController::SetVariable(const char* name, std::int32_t value) {
  if (ACluster* cluster = GetCluster(); cluster != nullptr && cluster->GetStateMgr() != nullptr)
    cluster->GetStateMgr()->GetValue(name).Set(value);
}

std::int32_t QuarnController::GetVariable(const char* name, std::int32_t unset) {
  ACluster* cluster = GetCluster();
  if (cluster == nullptr || cluster->GetStateMgr() == nullptr) return unset;
  const StateValue value = cluster->GetStateMgr()->GetValue(name);
  return value.IsUnset() ? unset : value.Get();
}

std::int16_t QuarnController::NewGame() {
  ACluster* cluster = GetCluster();
  if (cluster == nullptr) return 1;
  // A new game replaces the stack and the variables a running command may
  // be using: on the parser's own thread it waits for the main thread.
  if (osGetCurrentThread() != osGetMainThread()) {
    if (gMessageQueue != nullptr)
      gMessageQueue->Post(this, this, kEventNewGame, 0, 0, Point{0, 0}, 0, 0, kPriorityRequest, 0, 0, 0);
    return 0;
  }
  CursorWait();
  // The running script goes before the variables it may hold; a movie it
  // plays to its end, paused by the menu command, is closed first.
  cluster->AbortScripts();
  cluster->ReplaceStateMgr(std::make_unique<AStateMgr>());
  ClearZipList();
  InitMenuState();
  // Nothing of the new game was played yet: there is nothing to offer to
  // save, even when its stack does not open and the game ends.
  SetGameChanged(0);
  if (cluster->LoadStack(kStarterStackName, true) != 0) {
    ShowMessage("FileStrings", "LoadFailQuit", MB_OK);
    ShutDown();
    return 1;
  }
  const char* name = cluster->GetStack()->GetName();
  std::int32_t entry = 0;
  if (settings_.ReadInt("StackEntry", name, &entry) != 0) {
    ReportError("NewGame", 0, "Couldn't read Stack Entry point from \"velmor.ini\".");
    return 0;
  }
  ExpectCleanGame();
  PostCommand(std::make_unique<GotoCommand>(static_cast<std::int16_t>(entry)));
  PostCommand(std::make_unique<CleanGameCommand>());
  return 0;
}

std::int16_t QuarnController::PostStartupGame() {
  startupGame_.reset();
  std::int32_t carried = 0;
  if (const std::string path = StartupGamePath(gCommandLine); !path.empty()) {
    FileSpec file(path.c_str());
    if (file.IsEmpty()) {
      // The player still hears that the game could not be opened, and
      // plays a new one.
      ReportError("OpenGameFile", fileGetError(), "Couldn't open specified game file.");
      carried = -1;
    } else {
      startupGame_ = file;
      carried = 1;
    }
  }
  if (gMessageQueue == nullptr ||
      gMessageQueue->Post(this, this, kEventStartupGame, carried, 0, Point{0, 0}, 0, 0, kPriorityRequest, 0, 0, 0) != 0)
    return 1;
  return 0;
}

void QuarnController::OpenGame(std::optional<FileSpec> file, bool rejected) {
  gameFile_.reset();
  if (rejected) {
    LoadFailed();
    return;
  }
  if (!file) {
    NewGame();
    return;
  }
  CursorWait();
  if (LoadWithoutDiscPrompts(*file) != 0) {
    LoadFailed();
    return;
  }
  gameFile_ = *file;
  // The loaded game starts unchanged once its card's scripts have run.
  PostCommand(std::make_unique<CleanGameCommand>());
}

int QuarnController::LoadWithoutDiscPrompts(const FileSpec& file) {
  const std::int16_t prompts = contents_->PromptsEnabled();
  contents_->SetPromptsEnabled(0);
  const int result = SaveLoad().Load(file);
  contents_->SetPromptsEnabled(prompts);
  return result;
}

void QuarnController::LoadFailed() {
  GameMessageBox(GetGameString("FileStrings", "LoadFailPrompt").GetText(), appName_.GetText(), MB_OK | MB_ICONERROR);
  gameFile_.reset();
  NewGame();
}

}  // namespace game

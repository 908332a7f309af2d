// Saved games and the running game: saving its variables and zip list, and
// loading one in its place only once the whole file has been read and
// checked and its stack made.
#include <memory>
#include <utility>

#include "cluster/cluster.h"
#include "cluster/main_controller.h"
#include "cluster/save_load.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "settings/game_strings.h"
#include "stack/stack.h"
#include "state/game_clock.h"
#include "utilities/game_message_box.h"
#include "win/user.h"

namespace game {
namespace {

constexpr char kLoadPlace[] = "SaveLoad::Load";

int ShowFileMessage(const char* key, UINT type) {
  return GameMessageBox(GetGameString("FileStrings", key).GetText(),
                        GetGameString("GeneralStrings", "AppName").GetText(), type);
}

std::int32_t ValueOf(AStateMgr& state, const char* name) {
  const StateValue value = state.GetValue(name);
  return value.IsUnset() ? 0 : value.Get();
}

void PostGoto(ACluster& cluster, std::int16_t cardIndex) {
  cluster.Parser().Run(ACommandList(std::make_unique<GotoCommand>(cardIndex)), true);
}

// Where the running game is, to go back to when a load cannot be finished.
struct GamePlace {
  std::int16_t stack = 0;
  std::int16_t card = 0;
};

GamePlace PlaceOf(ACluster& cluster, AMainController& controller) {
  GamePlace place;
  if (const AStack* stack = cluster.GetStack()) {
    place.stack = controller.StackID(stack->GetName());
    if (const ACard* card = stack->GetCard()) place.card = card->GetIndex();
  }
  return place;
}

}  // namespace

std::uint32_t GameProgramVersion() {
  return ParseProgramVersion(GetGameString("GeneralStrings", "Version").GetText());
}

int SaveLoad::AskReplaceFile() { return ShowFileMessage("ReplaceFilePrompt", MB_YESNO | MB_ICONQUESTION); }

int SaveLoad::Save(const FileSpec& file, std::int16_t ask) {
  status_ = kStatusNone;
  ACluster* cluster = ACluster::Get();
  AMainController* controller = AMainController::Get();
  if (cluster == nullptr || controller == nullptr || cluster->GetStateMgr() == nullptr) {
    status_ = kStatusWriteFailed;
    return kSaveFailed;
  }
  if (ask != 0 && fileCheckPath(file) == 0 && AskReplaceFile() != IDYES) return kReplaceDeclined;
  // The game's clock as it stands now, not as a timer last looked at it.
  GameClockNow(*cluster->GetStateMgr());
  return Save(file, *cluster->GetStateMgr(), controller->GetZipList());
}

int SaveLoad::Load(const FileSpec& file) {
  status_ = kStatusNone;
  ACluster* cluster = ACluster::Get();
  AMainController* controller = AMainController::Get();
  if (cluster == nullptr || controller == nullptr) return 1;
  SavedGame game;
  switch (Read(file, &game)) {
    case LoadResult::kLoaded:
      break;
    case LoadResult::kWrongVersion:
      ShowFileMessage("WrongGameFileVersion", MB_OK);
      return 1;
    case LoadResult::kFailed:
      return 1;
  }
  const auto stackNumber = static_cast<std::int16_t>(ValueOf(*game.state, "CurrentStackID"));
  const auto cardIndex = static_cast<std::int16_t>(ValueOf(*game.state, "CurrentCardID"));
  if (controller->StackName(stackNumber) == nullptr || cardIndex <= 0) {
    ReportError(kLoadPlace, 0, "the saved game names no card of the game's stacks");
    return 1;
  }

  // The old stack goes while the old variables are in place: its card's
  // close scripts write into the game that is left, never into the loaded
  // one.
  const GamePlace before = PlaceOf(*cluster, *controller);
  const std::int16_t changedBefore = controller->IsGameChanged();
  // The game left takes its time along, should it come back.
  GameClockNow(*cluster->GetStateMgr());
  cluster->AbortScripts();
  cluster->UnloadStack(false);
  std::unique_ptr<AStateMgr> oldState = cluster->ExchangeStateMgr(std::move(game.state));
  std::vector<ZipEntry> oldZips = controller->GetZipList().Entries();
  if (controller->GetZipList().Assign(game.zips) != 0 || cluster->LoadStack(stackNumber, true) != 0) {
    // Back to the game as it was, at its card.
    ReportError(kLoadPlace, stackNumber, "the saved game's stack did not open; the game goes on as it was");
    cluster->UnloadStack(true);
    cluster->ReplaceStateMgr(std::move(oldState));
    controller->GetZipList().Assign(oldZips);
    if (before.stack != 0 && cluster->LoadStack(before.stack, true) == 0 && before.card > 0)
      PostGoto(*cluster, before.card);
    controller->SetGameChanged(changedBefore);
    return 1;
  }
  PostGoto(*cluster, cardIndex);
  controller->DoAfterLoadGame();
  return 0;
}

}  // namespace game

// What the console's words do.
#include <cstdio>
#include <string>

#include "card/card.h"
#include "card/hotspot.h"
#include "cluster/cluster.h"
#include "cluster/console.h"
#include "cluster/console_words.h"
#include "cluster/main_controller.h"
#include "cluster/screen_dump.h"
#include "file/file.h"
#include "mem/mem.h"
#include "parser/command_parser.h"
#include "report/game_report.h"
#include "script/commands.h"
#include "settings/ini_file.h"
#include "stack/stack.h"
#include "state/state_mgr.h"

namespace game {
namespace {

// GoToStack reads the stack numbers and entry cards from this settings file.
constexpr char kSettingsFile[] = "Velmor.ini";
// The width of the dashed rule that heads each zip list.
constexpr std::size_t kZipRuleLength = 41;

// Wraps one command in a list and hands it to the parser; with no parser the command is dropped.
void Post(ACluster& cluster, std::unique_ptr<ACommand> command) {
  if (ACommandParser* parser = cluster.GetParser()) parser->Run(ACommandList(std::move(command)), true);
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

}  // namespace

// Dispatches on code_ using the first number and the first text argument. Codes without a case
// fall to the default, where only the picture range does anything.
void AConsole::Execute() {
  const std::int32_t number = numbers_[0];
  const char* text = texts_[0].c_str();
  AStack* stack = cluster_.GetStack();
  switch (code_) {
    case kConsoleGoto:
      Post(cluster_, std::make_unique<GotoCommand>(static_cast<std::int16_t>(number)));
      break;
    case kConsoleGotoId:
      // The number is a card id, turned into the stack's card index before the goto. With no stack
      // loaded nothing is posted.
      if (stack != nullptr)
        Post(cluster_, std::make_unique<GotoCommand>(static_cast<std::int16_t>(stack->RemapIDToIndex(number))));
      break;
    case kConsoleGoStack:
      GoToStack(text, numbers_[0]);
      break;
    case kConsoleGet:
      ShowVariable(text);
      break;
    case kConsoleSet:
      SetVariable(text, number);
      break;
    case kConsoleUndo:
      // Loading a saved game is the saved games' part; until the automatic
      // save can be loaded the word does nothing.
      break;
    case kConsoleEnable:
    case kConsoleDisable:
      EnableHotspots(number, code_ == kConsoleEnable);
      break;
    case kConsoleUnvisit:
      if (AStateMgr* state = cluster_.GetStateMgr()) state->GetValue("stackVarsInitialized").Set(0);
      break;
    case kConsolePurge:
    case kConsolePurgeCompact:
      ShowMessage(Decimal(memPurge(memPurge(0, 0), 0)).c_str(), highlight_, -1);
      break;
    case kConsoleCompact:
      break;
    case kConsoleMemory:
      ShowMessage(Decimal(memGetFreeSpace()).c_str(), highlight_, -1);
      break;
    case kConsoleFree: {
      MemStatus status{};
      memGetStatus(&status);
      ShowMessage(Decimal(status.availPhysical).c_str(), highlight_, -1);
      break;
    }
    case kConsoleDebug: {
      // The message is chosen from the old value: when debug info was on, it reports turning off.
      const bool on = GetDebugInfoEnabled();
      SetDebugInfoEnabled(!on);
      ShowMessage(on ? "Turning off debug info." : "Turning on debug info.", highlight_, -1);
      break;
    }
    case kConsoleHotspots:
      ToggleHotspots();
      break;
    case kConsoleAutosave: {
      const bool on = GetAutoSaveEnabled();
      SetAutoSaveEnabled(!on);
      ShowMessage(on ? "Turning off autosave." : "Turning on autosave.", highlight_, -1);
      break;
    }
    case kConsoleDump:
      DumpScreenToBitmap(cluster_);
      ShowMessage("Dumping current screen to a bitmap file.", highlight_, -1);
      break;
    case kConsoleImpatient:
      // The message follows the value ToggleImpatientMode returns, nonzero meaning the mode is now
      // on.
      ShowMessage(cluster_.ToggleImpatientMode() != 0 ? "Turning on impatient PM mode."
                                                       : "Turning off impatient PM mode.",
                  highlight_, -1);
      break;
    case kConsoleZip:
      DumpZipList(number);
      break;
    case kConsoleHelp:
      ShowHelp();
      break;
    default:
      // Picture words carry codes from kConsoleFirstPicture through kConsoleAllPictures; any other
      // unmatched code does nothing.
      if (code_ >= kConsoleFirstPicture && code_ <= kConsoleAllPictures) ShowPictureWord(code_);
      break;
  }
}

// The stack's number is read under the name from the StackNumber section. If it cannot be read, an
// error is reported and nothing loads. If the stack fails to load, an error message is shown and
// no goto is posted.
void AConsole::GoToStack(const char* name, std::int32_t card) {
  const AIniFile settings(kSettingsFile);
  std::int32_t number = 0;
  if (settings.ReadInt("StackNumber", name, &number) != 0) {
    ReportError("GoStackCommand", 0, "Couldn't read Stack Entry point from \"velmor.ini\".");
    return;
  }
  if (cluster_.LoadStack(static_cast<std::int16_t>(number), false) != 0) {
    ShowMessage("Unkown stack", error_, -1);
    return;
  }
  // A card of -1 takes the StackEntry value for the name instead of a given card.
  const std::int32_t index = card != -1 ? card : settings.GetInt("StackEntry", name);
  Post(cluster_, std::make_unique<GotoCommand>(static_cast<std::int16_t>(index)));
}

void AConsole::ShowVariable(const char* name) {
  AStateMgr* state = cluster_.GetStateMgr();
  // An unknown name, or no state manager, gives an error message; no variable is created.
  if (state == nullptr || !state->HasVariable(name)) {
    ShowMessage("Unkown variable", error_, -1);
    return;
  }
  ShowMessage(Decimal(state->GetValue(name).Get()).c_str(), highlight_, -1);
}

void AConsole::SetVariable(const char* name, std::int32_t value) {
  AStateMgr* state = cluster_.GetStateMgr();
  // As in ShowVariable, only an existing variable is ever set.
  if (state == nullptr || !state->HasVariable(name)) {
    ShowMessage("Unkown variable", error_, -1);
    return;
  }
  state->GetValue(name).Set(value);
}

void AConsole::EnableHotspots(std::int32_t id, bool enable) {
  const AStack* stack = cluster_.GetStack();
  const ACard* card = stack != nullptr ? stack->GetCard() : nullptr;
  if (card == nullptr) return;
  // Every hotspot on the current card with this id is changed, not just the first; with no card,
  // nothing changes.
  for (const auto& hotspot : card->GetHotspotList()) {
    if (hotspot->GetId() != id) continue;
    if (enable) hotspot->Enable();
    else hotspot->Disable();
  }
}

void AConsole::ToggleHotspots() {
  // Only switching hotspots off opens the current card again, after the flag is cleared; switching
  // on just sets the flag and reports it.
  if (GetShowHotspots()) {
    SetShowHotspots(false);
    ShowMessage("Turning off hotspots.", highlight_, -1);
    AStack* stack = cluster_.GetStack();
    if (ACard* card = stack != nullptr ? stack->GetCard() : nullptr) card->Open(false);
  } else {
    SetShowHotspots(true);
    ShowMessage("Turning on hotspots.", highlight_, -1);
  }
}

// The file is "zipN.txt" for a single digit N; any other number would name
// a file after whatever character it reaches, so it is refused.
void AConsole::DumpZipList(std::int32_t digit) {
  AMainController* controller = AMainController::Get();
  // The controller is checked before the digit, so with no controller even a bad digit gets no
  // message.
  if (controller == nullptr) return;
  if (digit < 0 || digit > 9) {
    ShowMessage("Zip files are numbered 0 to 9.", error_, -1);
    return;
  }
  ShowMessage("Dumping zip list to zip.txt.", highlight_, -1);
  std::string text(kZipRuleLength, '-');
  text += '\n';
  // Each entry becomes its name, a tab, its value in decimal and a newline, all under the 41-dash
  // rule.
  for (const ZipEntry& entry : controller->GetZipList().Entries())
    text += entry.name + '\t' + Decimal(entry.value) + '\n';
  FileSpec folder;
  if (fileGetAppDirectory(&folder) != 0) return;
  // Digit 3 gives zip3.txt in the application's folder. The file is created if absent and
  // truncated if present.
  const std::string name = "zip" + std::string(1, static_cast<char>('0' + digit)) + ".txt";
  const FileSpec file(folder, name.c_str());
  ScopedFile out(fileOpen(file, kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate));
  if (out.get() == nullptr) return;
  auto length = static_cast<std::uint32_t>(text.size());
  // The result of the write is not checked, so a failed or short write goes unreported.
  fileWrite(out.get(), text.data(), &length);
  out.Close();
}

void AConsole::ShowHelp() {
  // Each help line goes out as its own message, in table order.
  for (const char* line : ConsoleHelpLines()) ShowMessage(line, highlight_, -1);
}

}  // namespace game

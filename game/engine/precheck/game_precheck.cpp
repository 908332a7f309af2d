/*
 * Checks the program folder for each required file and stops at the first missing one, with an
 * error report and a message box built from the program's own string resources. GameStart then
 * makes the controller and refuses a machine without a wave output. GameStart runs the file check
 * first, so no controller is made while a file is missing.
 */
#include "precheck/game_precheck.h"

#include <strings.h>

#include <string>

#include "file/file.h"
#include "os/os.h"
#include "report/game_report.h"
#include "settings/game_strings.h"
#include "utilities/game_message_box.h"
#include "win/kernel.h"
#include "win/user.h"

namespace game {
namespace {

constexpr int kTitleRoom = 32;
constexpr int kTextRoom = 256;
constexpr char kLibrarySuffix[] = ".dll";
constexpr char kModuleSuffix[] = ".so";

// The file a library name stands for: the layer loads "X.dll" from "X.so".
std::string FileOf(const char* name) {
  std::string file = name;
  // sizeof counts the terminator, so the suffix is 4 characters; the size must exceed it, so
  // "x.dll" becomes "x.so" but a bare ".dll" is left as is, and the match ignores case.
  const std::size_t suffix = sizeof kLibrarySuffix - 1;
  if (file.size() > suffix && strcasecmp(file.c_str() + file.size() - suffix, kLibrarySuffix) == 0)
    file.replace(file.size() - suffix, suffix, kModuleSuffix);
  return file;
}

bool IsPresent(const FileSpec& folder, const char* name) {
  const FileSpec file(folder, FileOf(name).c_str());
  // An empty spec counts as missing; the file is present only when fileCheckPath gives 0.
  return !file.IsEmpty() && fileCheckPath(file) == 0;
}

void ShowMissingFiles() {
  const HINSTANCE program = GetModuleHandleA(nullptr);
  char title[kTitleRoom] = "";
  char text[kTextRoom] = "";
  LoadStringA(program, kMissingFilesTitleString, title, sizeof title);
  LoadStringA(program, kMissingFilesTextString, text, sizeof text);
  MessageBoxA(osGetMainWindow(), text, title, MB_OK | MB_ICONERROR);
}

}  // namespace

std::int16_t CheckGameFiles() {
  FileSpec folder;
  fileGetAppDirectory(&folder);
  for (const char* name : kRequiredGameFiles) {
    if (!IsPresent(folder, name)) {
      ReportError("CheckGameFiles", 0, name);
      ShowMissingFiles();
      return 1;
    }
  }
  return 0;
}

std::int16_t GameStart(TMController** slot, const GameStartSteps& steps) {
  *slot = nullptr;
  if (CheckGameFiles() != 0) return 1;
  try {
    *slot = steps.makeController();
  } catch (...) {
    ReportError("GameStart", 0, "the game controller could not be made");
  }
  // A throw never reaches the assignment, so *slot keeps the null set above and both failures end
  // here.
  if (*slot == nullptr) return 1;
  const tString caption = GetGameString("GeneralStrings", "AppName");
  if (steps.hasWaveOut()) return 0;
  GameMessageBox(GetGameString("HardwareStrings", "NoAudioDevices").GetText(), caption.GetText(), MB_OK);
  return 1;
}

}  // namespace game

/*
 * Implements the game's contents callbacks. NeedDisc shows a disc message; on OK it rescans the
 * drives and, if the disc is still absent, shows a cancel-only searching message that times out
 * after kSearchTimeoutMs. ReportError and ReportVolumeError show ContentStrings texts under the
 * app name and, for some codes, save through the owner and shut the game down. promptsEnabled_
 * decides whether a refused disc is questioned and whether an unopened set ends the game.
 */
#include "contents/velmor_file_mgr.h"

#include <cstdio>

#include "contents/disc_message.h"
#include "cursors/cursor_manager.h"
#include "settings/game_strings.h"
#include "utilities/game_message_box.h"
#include "utilities/main_stack_call.h"
#include "win/user.h"

namespace game {
namespace {

constexpr char kContentStrings[] = "ContentStrings";
// The message dialogs: text and Cancel; text, OK and Cancel.
constexpr int kCancelOnly = 1;
constexpr int kOkCancel = 2;
constexpr std::int16_t kSaveCancelled = 2;

tString AppName() { return GetGameString("GeneralStrings", "AppName"); }

}  // namespace

VelmorFileMgr::VelmorFileMgr(ContentsOwner* owner) : AContents("velmor.cfg", "velmor.ini"), owner_(owner) {}

VelmorFileMgr::VelmorFileMgr(const FileSpec& folder, ContentsOwner* owner)
    : AContents(folder, "velmor.cfg", "velmor.ini"), owner_(owner) {}

int VelmorFileMgr::Show(const char* key, unsigned type) const {
  return GameMessageBox(GetGameString(kContentStrings, key).GetText(), AppName().GetText(), type);
}

void VelmorFileMgr::SaveAndShutDown(std::int16_t ask) {
  if (owner_ == nullptr) return;
  owner_->SaveChangesIfNeeded(ask);
  owner_->ShutDown();
}

std::int16_t VelmorFileMgr::NeedDisc(std::int16_t disc) {
  char key[32];
  // Disc 2 gives the key InsertVelmorDisc2; 32 bytes hold the longest int16 value.
  std::snprintf(key, sizeof key, "InsertVelmorDisc%d", disc);
  const tString insertText = GetGameString(kContentStrings, key);
  const tString searchText = GetGameString(kContentStrings, "SearchingForDisc");
  const tString caption = AppName();
  INT_PTR result = IDCANCEL;
  // The texts are fetched before the switch to the main stack; result is written inside it and
  // read after it.
  RunOnMainStack([&] {
    CursorArrow();
    // This first message has no time-out (0), so only the player or a mounted disc closes it.
    result = DiscMessage(FrameWindow(), disc, 0).DoModal(insertText.GetText(), caption.GetText(), kOkCancel);
    if (result == IDOK) {
      RescanDrives();
      if (IsDiscMounted(disc) == 0) {
        CursorArrow();
        result = DiscMessage(FrameWindow(), disc, kSearchTimeoutMs)
                     .DoModal(searchText.GetText(), caption.GetText(), kCancelOnly);
      }
    }
    // The hourglass comes back after either dialog, whatever its result.
    CursorWait();
  });
  // A message that could not be shown asks nobody: as if cancelled, rather
  // than asking again and again.
  return result == IDCANCEL || result < 0 ? 0 : 1;
}

std::int16_t VelmorFileMgr::ReportError(std::int16_t code) {
  switch (code) {
    case kEjectOtherDiscs:
      return Show("EjectNonVelmorCDs", MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
    case kDiscRefused:
      if (promptsEnabled_ == 0) return 0;
      // Declining to quit returns 1, as does cancelling the save; only a confirmed quit with the
      // save done shuts down and returns 0.
      if (Show("AreYouSureQuit", MB_YESNO | MB_ICONERROR) == IDNO) return 1;
      if (owner_ != nullptr && owner_->SaveChangesIfNeeded(1) == kSaveCancelled) return 1;
      if (owner_ != nullptr) owner_->ShutDown();
      return 0;
    case kNoDiscEntry:
    // Both codes show the same text and shut down without asking to save (ask 0).
    case kMissingVitalFiles:
      Show("MissingVitalFiles", MB_OK | MB_ICONERROR);
      SaveAndShutDown(0);
      return 0;
    case kArchiveNotOpened:
      if (promptsEnabled_ == 0) {
        Show("NoDataOnly", MB_OK | MB_ICONERROR);
        return 0;
      }
      Show("NoDataMustQuit", MB_OK | MB_ICONERROR);
      SaveAndShutDown(0);
      return 0;
    default:
      return 0;
  }
}

std::int16_t VelmorFileMgr::ReportVolumeError(const VolumeRequest& request, std::int16_t* quit) {
  std::int16_t ignored = 0;
  // A null quit is written to a local, so callers may pass none.
  if (quit == nullptr) quit = &ignored;
  *quit = 0;
  switch (request.kind) {
    // Kind 0 is the only one that sets *quit; the return value is 0 in every case.
    case 0:
      Show("fatal", MB_OK | MB_ICONERROR);
      *quit = 1;
      break;
    case kVolumeRequestDriveLocked:
      Show("volLocked", MB_OK | MB_ICONERROR);
      break;
    case kVolumeRequestWriteProtected:
      Show("volWriteProtect", MB_OK | MB_ICONERROR);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace game
